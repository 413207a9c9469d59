// tutorial_screen: see the header.
#include "game/scene/tutorial_screen.h"

#include <toml++/toml.h>

#include <cstddef>
#include <utility>

#include "engine/collider.h"
#include "engine/widgets.h"
#include "game/config/content_dir.h"
#include "game/config/toml_file.h"
#include "game/run/ozellik_click.h"
#include "game/scene/screen_bands.h"
#include "game/scene/shape.h"
#include "game/scene/ui_parts.h"

namespace game {
namespace {

using ui_parts::Place;

constexpr engine::Vec2 kFallbackHighlightSize{900.0f, 140.0f};
// The meteor drops beside the car, in the world band below the tour's panel, and falls slowly
// enough to be still in the air through the whole slow motion (2 s at full speed, then 5 slowed).
constexpr engine::Vec3 kMeteorDropOffset{3.0f, 2.5f, 1.0f};
constexpr float kMeteorFallSpeed = 0.33f;  // units per game second: lands after 7.5 s
constexpr float kMeteorRadius = 2.0f;      // the tap volume, a little larger than the drawn rock
constexpr float kMeteorSize = 1.8f;
constexpr engine::Color kMeteorColor{1.0f, 0.45f, 0.1f, 1.0f};

// The tutorial panel sits at the top of the world band, under the side menu, so it never
// covers the upgrade rows it points at; the car and the meteor stay in view below it.
constexpr float kPanelGap = 10.0f;
constexpr float kPanelHeight = 400.0f;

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
    engine::GameObject& panel = ui_parts::Panel(scene, canvas, "Tutorial",
                                                ui_parts::Top({0.0f, screen_bands::kWorldBandTop + kPanelGap},
                                                              {1040.0f, kPanelHeight}),
                                                Look().tutorialPanel)
                                    .gameObject();
    engine::Text& text = ui_parts::Label(scene, panel, "Text", "",
                                         {{30.0f, 20.0f}, {980.0f, 250.0f}, {0.0f, 0.0f}, {0.0f, 0.0f}},
                                         Look().captionSize, engine::TextAnchor::UpperLeft);
    text.wrap = true;
    rehber.rehber_text = &text;
    engine::Button& next = ui_parts::Button(scene, panel, "Next", "Next",
                                            {{-30.0f, -20.0f}, {280.0f, 100.0f}, {1.0f, 1.0f}, {1.0f, 1.0f}},
                                            Look().button, &rehber, "RehberArttirma");
    rehber.nextbutton = &next.gameObject();
    rehber.rehberobjeler = {&panel};
    // Shown by Kontrol once the record says the tour is pending.
    panel.SetActive(false);
    next.gameObject().SetActive(false);
}

// A translucent frame over the host; hidden until its step.
engine::GameObject& BuildHighlight(engine::Scene& scene, engine::GameObject& host, std::size_t index) {
    const engine::Widget* hostWidget = host.GetComponent<engine::Widget>();
    const engine::Vec2 size = hostWidget != nullptr ? hostWidget->rect.size : kFallbackHighlightSize;
    engine::GameObject& highlight = ui_parts::Panel(scene, host, "TutorialHighlight" + std::to_string(index),
                                                    {{0.0f, 0.0f}, size}, Look().highlight)
                                        .gameObject();
    auto& edge = highlight.AddComponent<engine::Outline>();
    edge.effectColor = Look().highlightEdge;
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

// The meteor carries the tutorial pickup: a tap pays +50 coins per kill, announces it and ends
// the slow motion.
engine::GameObject& BuildMeteorTemplate(engine::Scene& scene, engine::GameObject* car) {
    engine::GameObject& meteor = scene.CreateTemplate("Meteor");
    meteor.SetTag("meteor");
    meteor.AddComponent<OzellikClick>().rehber_1 = true;
    auto& volume = meteor.AddComponent<engine::SphereCollider>();
    volume.isTrigger = true;
    volume.radius = kMeteorRadius;
    auto& fall = meteor.AddComponent<RehberMeteor>();
    fall.fallSpeed = kMeteorFallSpeed;
    fall.pace = car;
    auto& shape = meteor.AddComponent<Shape>();
    shape.kind = ShapeKind::Sphere;
    shape.size = engine::Vec3{kMeteorSize};
    shape.color = kMeteorColor;
    return meteor;
}

void BuildMeteor(engine::Scene& scene, Rehber& rehber, const TutorialParts& parts) {
    rehber.meteor = parts.meteor != nullptr ? parts.meteor : &BuildMeteorTemplate(scene, parts.car);
    engine::GameObject& drop = scene.CreateGameObject("MeteorPos", parts.car);
    drop.transform().SetLocalPosition(kMeteorDropOffset);
    rehber.meteor_Pos = &drop;
}

void BuildHintBox(engine::Scene& scene, engine::GameObject& canvas, Hint_Manager& hints) {
    engine::GameObject& box =
        ui_parts::Panel(scene, canvas, "Hint", {{0.0f, 420.0f}, {980.0f, 150.0f}, {0.5f, 0.0f}, {0.5f, 0.0f}},
                        Look().hint)
            .gameObject();
    hints.hint_text =
        &ui_parts::Label(scene, box, "Text", "", {{0.0f, 0.0f}, {940.0f, 140.0f}}, Look().labelSize);
    hints.hint_arka = &box;
}

}  // namespace

TutorialContentResult LoadTutorialContent(const std::string& path) {
    TutorialContentResult result;
    TomlParseError error;
    std::optional<toml::table> table = ParseTomlFile(path, error);
    if (!table) {
        result.error = path + ": " + error.what;
        return result;
    }
    result.error = ReadTexts(*table, "steps", path, result.content.steps);
    if (result.error.empty()) result.error = ReadTexts(*table, "hints", path, result.content.hints);
    result.ok = result.error.empty();
    return result;
}

std::string DefaultTutorialContentPath() {
    return ContentDir() + "/tutorial.toml";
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
