// tutorial_screen: see the header.
#include "game/scene/tutorial_screen.h"

#include <toml++/toml.h>

#include <cstddef>
#include <utility>

#include "engine/collider.h"
#include "engine/rigidbody.h"
#include "engine/widgets.h"
#include "game/run/random_fizik.h"
#include "game/scene/ui_parts.h"

namespace game {
namespace {

using ui_parts::Place;

constexpr engine::Color kPanelColor{0.08f, 0.1f, 0.16f, 0.92f};
constexpr engine::Color kNextColor{0.95f, 0.75f, 0.2f, 1.0f};
constexpr engine::Color kHighlightColor{1.0f, 0.9f, 0.2f, 0.25f};
constexpr engine::Color kHighlightEdge{1.0f, 0.85f, 0.1f, 1.0f};
constexpr engine::Color kHintColor{0.1f, 0.3f, 0.45f, 0.9f};
constexpr engine::Vec2 kFallbackHighlightSize{900.0f, 140.0f};
constexpr engine::Vec3 kMeteorDropOffset{0.0f, 30.0f, 40.0f};  // above the road, ahead of the car
constexpr float kMeteorRadius = 2.0f;

// ---- content

// A non-empty list of texts under `key`, or an error.
std::string ReadTexts(const toml::table& table, std::string_view key, const std::string& path,
                      std::vector<std::string>& out) {
    const toml::array* list = table[key].as_array();
    if (list == nullptr || list->empty())
        return path + ": '" + std::string(key) + "' must be a non-empty list of texts";
    for (const toml::node& item : *list) {
        if (!item.is_string()) return path + ": '" + std::string(key) + "' must hold texts";
        out.push_back(*item.value<std::string>());
    }
    return {};
}

// ---- pieces

void BuildPanel(engine::Scene& scene, engine::GameObject& canvas, Rehber& rehber) {
    engine::GameObject& panel =
        ui_parts::Panel(scene, canvas, "Tutorial",
                        {{0.0f, -300.0f}, {1000.0f, 480.0f}, {0.5f, 1.0f}, {0.5f, 1.0f}}, kPanelColor)
            .gameObject();
    rehber.rehber_text = &ui_parts::Label(scene, panel, "Text", "",
                                          {{40.0f, 30.0f}, {920.0f, 300.0f}, {0.0f, 0.0f}, {0.0f, 0.0f}}, 40,
                                          engine::TextAnchor::UpperLeft);
    engine::Button& next = ui_parts::Button(scene, panel, "Next", "Next",
                                            {{-30.0f, -30.0f}, {280.0f, 110.0f}, {1.0f, 1.0f}, {1.0f, 1.0f}},
                                            kNextColor, &rehber, "RehberArttirma");
    rehber.nextbutton = &next.gameObject();
    rehber.rehberobjeler = {&panel};
}

// A translucent frame over the host; hidden until its step.
engine::GameObject& BuildHighlight(engine::Scene& scene, engine::GameObject& host, std::size_t index) {
    const engine::Widget* hostWidget = host.GetComponent<engine::Widget>();
    const engine::Vec2 size = hostWidget != nullptr ? hostWidget->rect.size : kFallbackHighlightSize;
    engine::GameObject& highlight = ui_parts::Panel(scene, host, "TutorialHighlight" + std::to_string(index),
                                                    {{0.0f, 0.0f}, size}, kHighlightColor)
                                        .gameObject();
    auto& edge = highlight.AddComponent<engine::Outline>();
    edge.effectColor = kHighlightEdge;
    edge.effectDistance = {8.0f, -8.0f};
    highlight.SetActive(false);
    return highlight;
}

void BuildHighlights(engine::Scene& scene, Rehber& rehber, const TutorialParts& parts) {
    engine::GameObject* fallback = nullptr;
    rehber.karakterozellikbutton.clear();
    for (std::size_t i = 0; i < kTutorialHighlightedPaths.size(); ++i) {
        engine::GameObject* host = i < parts.highlighted.size() ? parts.highlighted[i] : nullptr;
        if (host == nullptr) {
            if (fallback == nullptr)
                fallback = &ui_parts::Group(scene, *rehber.rehberobjeler[0], "Highlights",
                                            {{0.0f, 0.0f}, {1000.0f, 480.0f}});
            host = fallback;
        }
        rehber.karakterozellikbutton.emplace_back(&BuildHighlight(scene, *host, i));
    }
}

engine::GameObject& BuildMeteorTemplate(engine::Scene& scene) {
    engine::GameObject& meteor = scene.CreateTemplate("Meteor");
    meteor.SetTag("meteor");
    auto& volume = meteor.AddComponent<engine::SphereCollider>();
    volume.isTrigger = true;
    volume.radius = kMeteorRadius;
    meteor.AddComponent<engine::Rigidbody>();
    meteor.AddComponent<RandomFizik>();
    meteor.AddComponent<RehberMeteor>();
    return meteor;
}

void BuildMeteor(engine::Scene& scene, Rehber& rehber, const TutorialParts& parts) {
    rehber.meteor = parts.meteor != nullptr ? parts.meteor : &BuildMeteorTemplate(scene);
    engine::GameObject& drop = scene.CreateGameObject("MeteorPos", parts.car);
    drop.transform().SetLocalPosition(kMeteorDropOffset);
    rehber.meteor_Pos = &drop;
}

void BuildHintBox(engine::Scene& scene, engine::GameObject& canvas, Hint_Manager& hints) {
    engine::GameObject& box =
        ui_parts::Panel(scene, canvas, "Hint", {{0.0f, 420.0f}, {980.0f, 150.0f}, {0.5f, 0.0f}, {0.5f, 0.0f}},
                        kHintColor)
            .gameObject();
    hints.hint_text = &ui_parts::Label(scene, box, "Text", "", {{0.0f, 0.0f}, {940.0f, 140.0f}}, 36);
    hints.hint_arka = &box;
}

}  // namespace

TutorialContentResult LoadTutorialContent(const std::string& path) {
    TutorialContentResult result;
    toml::table table;
    try {
        table = toml::parse_file(path);
    } catch (const toml::parse_error& e) {
        result.error = path + ": " + std::string(e.description());
        return result;
    }
    result.error = ReadTexts(table, "steps", path, result.content.steps);
    if (result.error.empty()) result.error = ReadTexts(table, "hints", path, result.content.hints);
    result.ok = result.error.empty();
    return result;
}

std::string DefaultTutorialContentPath() {
    return std::string(ZEDROAD_CONTENT_DIR) + "/tutorial.toml";
}

TutorialParts FindTutorialParts(const engine::Scene& scene) {
    TutorialParts parts;
    for (std::string_view path : kTutorialRevealedPaths) parts.revealed.push_back(scene.Find(path));
    for (std::string_view path : kTutorialHighlightedPaths) parts.highlighted.push_back(scene.Find(path));
    parts.nameEntry = scene.Find(kTutorialNameEntryPath);
    return parts;
}

void BuildTutorialInterface(engine::Scene& scene, engine::GameObject& canvas, Rehber& rehber,
                            Hint_Manager& hints, const TutorialContent& content, const TutorialParts& parts) {
    rehber.fullText = content.steps;
    rehber.rehbermax = static_cast<int>(content.steps.size());
    rehber.rehber_oncesi.clear();
    for (engine::GameObject* part : parts.revealed) rehber.rehber_oncesi.emplace_back(part);
    rehber.name_girme = parts.nameEntry;
    BuildPanel(scene, canvas, rehber);
    BuildHighlights(scene, rehber, parts);
    BuildMeteor(scene, rehber, parts);

    hints.hints = content.hints;
    BuildHintBox(scene, canvas, hints);
}

}  // namespace game
