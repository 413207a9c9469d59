// templates: builds the idle run's object templates. A zombie is a root with its components and
// contact volume, and children for its body, its coins-won label and its spawn portal (its
// health bar is drawn by the client from its state); the tap panel's texts carry the tags the zombie's panel
// looks for.
#include "game/scene/templates.h"

#include <string>

#include "engine/collider.h"
#include "engine/rigidbody.h"
#include "engine/widgets.h"
#include "game/run/bullet.h"
#include "game/run/zombie_features.h"
#include "game/run/zombie_follow.h"

namespace game {

namespace {

constexpr std::string_view kTagPortal = "portal";
constexpr std::string_view kTagTextGroup = "parents";
constexpr std::string_view kTagHealthText = "healthtext";
constexpr std::string_view kTagCoinText = "cointext";
constexpr std::string_view kTagScoreText = "scoretext";
constexpr float kLabelAboveBar = 0.6f;  // the coins-won label floats this far above the bar

engine::GameObject& EffectTemplate(engine::Scene& scene, std::string name, const ShapeContent& shape) {
    engine::GameObject& effect = scene.CreateTemplate(std::move(name));
    AddShape(effect, shape);
    return effect;
}

template <class W>
W& AddWorldWidget(engine::GameObject& object, engine::Vec2 size) {
    auto& widget = object.AddComponent<W>();
    widget.rect.size = size;
    return widget;
}

engine::GameObject& PanelText(engine::Scene& scene, engine::GameObject& parent, std::string name,
                              std::string_view tag, float row, const OverlayContent& overlay) {
    engine::GameObject& object = scene.CreateGameObject(std::move(name), &parent);
    object.SetTag(tag);
    auto& text = AddWorldWidget<engine::Text>(object, {overlay.panelSize.x, overlay.panelSize.y / 3.0f});
    text.rect.anchor = {0.5f, row};
    text.fontSize = overlay.panelFont;
    return object;
}

engine::GameObject& InfoPanelTemplate(engine::Scene& scene, const OverlayContent& overlay) {
    engine::GameObject& panel = scene.CreateTemplate(std::string(kInfoPanelTemplateName));
    AddWorldWidget<engine::Canvas>(panel, overlay.panelSize).worldSpace = true;
    AddWorldWidget<engine::Image>(panel, overlay.panelSize).color = {0.0f, 0.0f, 0.0f, 0.6f};
    engine::GameObject& texts = scene.CreateGameObject("Texts", &panel);
    texts.SetTag(kTagTextGroup);
    AddWorldWidget<engine::RectTransform>(texts, overlay.panelSize);
    PanelText(scene, texts, "Health", kTagHealthText, 0.2f, overlay);
    PanelText(scene, texts, "Coins", kTagCoinText, 0.5f, overlay);
    PanelText(scene, texts, "Score", kTagScoreText, 0.8f, overlay);
    return panel;
}

engine::GameObject& BulletTemplate(engine::Scene& scene, const BulletContent& content) {
    engine::GameObject& root = scene.CreateTemplate(std::string(kBulletTemplateName));
    auto& bullet = root.AddComponent<Bullet>();
    bullet.MoveSpeed = content.speed;
    bullet.Distance = content.standOff;
    auto& volume = root.AddComponent<engine::SphereCollider>();
    volume.radius = content.radius;
    volume.isTrigger = true;
    volume.ignoreRaycast = true;  // bullets fly in front of their targets
    root.AddComponent<engine::Rigidbody>().isKinematic = true;
    AddShape(root, content.body);
    return root;
}

engine::GameObject& ZombieTemplate(engine::Scene& scene, std::string name, const ZombieLevelValues& values,
                                   const Content& content, const RunTemplates& templates) {
    const ZombieContent& kind = content.zombies;
    const OverlayContent& overlay = content.overlay;
    engine::GameObject& root = scene.CreateTemplate(std::move(name));
    root.transform().SetLocalScale(engine::Vec3{values.scale});

    auto& zombie = root.AddComponent<ZombieFollow>();
    zombie.Health = values.health;
    zombie.MoveSpeed = values.speed;
    zombie.Given_Gold = values.gold;
    zombie.Given_score = values.score;
    zombie.bloodeffect = templates.blood;
    zombie.deadeffect = templates.death;

    auto& volume = root.AddComponent<engine::CapsuleCollider>();
    volume.radius = kind.radius;
    volume.height = kind.height;
    volume.center = {0.0f, kind.height * 0.5f, 0.0f};
    // No rigid body: every trigger a zombie meets (chase point, bullets, shield) carries one, so
    // thousands of zombies add nothing to the bodies' step.
    root.AddComponent<ZombieFeatures>().Instantiate_Features = templates.infoPanel;

    engine::GameObject& body = scene.CreateGameObject("Body", &root);
    body.transform().SetLocalPosition({0.0f, kind.height * 0.5f, 0.0f});
    AddShape(body, kind.body).color = values.color;
    zombie.Zombie_Mesh = &body;

    // No health-bar widgets: the client draws every zombie's bar from its health and tag, so
    // the interface does not grow with the crowd.
    engine::GameObject& label = scene.CreateGameObject("CoinLabel", &root);
    label.transform().SetLocalPosition({0.0f, overlay.height + kLabelAboveBar, 0.0f});
    // The label's text is the zombie's to write; the client draws it (no canvas of its own).
    auto& labelText = AddWorldWidget<engine::Text>(label, overlay.barSize);
    labelText.fontSize = overlay.labelFont;
    labelText.color = {1.0f, 0.85f, 0.2f, 1.0f};
    zombie.Coin_Notification = &label;
    zombie.Coin_Text = &labelText;

    // The portal stands just behind the zombie as seen from the car.
    engine::GameObject& portal = scene.CreateGameObject("Portal", &root);
    portal.SetTag(kTagPortal);
    portal.transform().SetLocalPosition({0.0f, content.spawn.portal.size.y * 0.5f, kind.radius * 2.0f});
    AddShape(portal, content.spawn.portal);
    zombie.portal = &portal;
    return root;
}

}  // namespace

Shape& AddShape(engine::GameObject& object, const ShapeContent& shape) {
    auto& drawn = object.AddComponent<Shape>();
    drawn.kind = shape.kind;
    drawn.size = shape.size;
    drawn.color = shape.color;
    return drawn;
}

RunTemplates BuildRunTemplates(engine::Scene& scene, const Content& content) {
    RunTemplates t;
    t.blood = &EffectTemplate(scene, "BloodEffect", content.effects.blood);
    t.death = &EffectTemplate(scene, "DeathEffect", content.effects.death);
    t.shieldFlash = &EffectTemplate(scene, "ShieldFlash", content.effects.shieldFlash);
    t.levelUp = &EffectTemplate(scene, "LevelUpEffect", content.effects.levelUp);
    t.infoPanel = &InfoPanelTemplate(scene, content.overlay);
    t.bullet = &BulletTemplate(scene, content.bullet);
    for (int level = 0; level < content.zombies.levels; ++level)
        t.zombies.push_back(&ZombieTemplate(scene, std::string(kZombieTemplatePrefix) + std::to_string(level),
                                            ZombieValuesForLevel(content.zombies, level), content, t));
    for (int bracket = 0; bracket < static_cast<int>(content.bosses.levels.size()); ++bracket)
        t.bosses.push_back(&ZombieTemplate(scene, std::string(kBossTemplatePrefix) + std::to_string(bracket),
                                           BossValues(content, bracket), content, t));
    return t;
}

}  // namespace game
