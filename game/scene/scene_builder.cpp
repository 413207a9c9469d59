// scene_builder: see the header.
#include "game/scene/scene_builder.h"

#include <string>

#include "engine/object.h"
#include "engine/widgets.h"
#include "game/account/data_base_manager.h"
#include "game/account/firebase_login.h"
#include "game/account/save_system.h"
#include "game/account/settings.h"
#include "game/battle/battle_area.h"
#include "game/data/coin_manager.h"
#include "game/data/data_manager.h"
#include "game/data/format_number.h"
#include "game/garage/car_select.h"
#include "game/online/siralama.h"
#include "game/run/audio_manager.h"
#include "game/run/rehber.h"
#include "game/run/zombie_manager.h"
#include "game/scene/run_scene.h"
#include "game/ui/gorevler_manager.h"
#include "game/ui/ui_manager.h"

namespace game {

namespace {

// ---- widget helpers

template <class W>
W& AddWidget(engine::GameObject& object, engine::Vec2 anchor, engine::Vec2 offset, engine::Vec2 size) {
    auto& widget = object.AddComponent<W>();
    widget.rect.anchor = anchor;
    widget.rect.offset = offset;
    widget.rect.size = size;
    return widget;
}

engine::Text& AddLabel(engine::Scene& scene, engine::GameObject& parent, std::string name, std::string text,
                       engine::Vec2 anchor, engine::Vec2 offset, engine::Vec2 size, int fontSize) {
    auto& object = scene.CreateGameObject(std::move(name), &parent);
    auto& label = AddWidget<engine::Text>(object, anchor, offset, size);
    label.text = std::move(text);
    label.fontSize = fontSize;
    return label;
}

// A button with a caption, bound to an operation of a component.
engine::Button& AddButton(engine::Scene& scene, engine::GameObject& parent, std::string name, std::string caption,
                          engine::Vec2 anchor, engine::Vec2 offset, engine::Vec2 size, engine::Component& target,
                          std::string operation) {
    auto& object = scene.CreateGameObject(std::move(name), &parent);
    auto& image = AddWidget<engine::Image>(object, anchor, offset, size);
    image.color = {0.95f, 0.75f, 0.2f, 1.0f};
    auto& button = AddWidget<engine::Button>(object, anchor, offset, size);
    button.onClick.AddBinding({&target, std::move(operation), {}});
    AddLabel(scene, object, "Text", std::move(caption), {0.5f, 0.5f}, {0, 0}, size, 28);
    return button;
}

// ---- parts of the scene

engine::GameObject& BuildManagers(engine::Scene& scene) {
    auto& managers = scene.CreateGameObject("Managers");
    managers.AddComponent<DataManager>();
    managers.AddComponent<CoinManager>();
    managers.AddComponent<FormatNumber>();
    managers.AddComponent<SaveSystem>();
    managers.AddComponent<Sıralama>();
    managers.AddComponent<Car_Select>();
    managers.AddComponent<ZombieManager>();
    managers.AddComponent<Rehber>();
    managers.AddComponent<settings>();
    managers.AddComponent<gorevler_manager>();
    managers.AddComponent<BattleArea>();
    managers.AddComponent<audioManager>();
    managers.AddComponent<DataBaseManager>();
    return managers;
}

// The sign-in panel `girisyeri` with its buttons, and the Connect caption of the settings.
void BuildSignIn(engine::Scene& scene, engine::GameObject& canvas) {
    auto& loginObject = scene.CreateGameObject("FirebaseLogin");
    auto& login = loginObject.AddComponent<FirebaseLogin>();

    auto& panel = scene.CreateGameObject("SignIn", &canvas);
    auto& backdrop = AddWidget<engine::Image>(panel, {0.5f, 0.5f}, {0, 0}, {1080, 1920});
    backdrop.color = {0.08f, 0.1f, 0.14f, 0.92f};
    AddLabel(scene, panel, "Title", "ZEDROAD", {0.5f, 0.3f}, {0, 0}, {900, 160}, 96);
    AddButton(scene, panel, "Anonymous", "Play as guest", {0.5f, 0.55f}, {0, 0}, {640, 120}, login,
              "SignInAnonymouslyAsync");
    AddButton(scene, panel, "PlayGames", "Sign in with Play Games", {0.5f, 0.65f}, {0, 0}, {640, 120}, login,
              "SignInWithPlayGames");
    login.girisyeri = &panel;

    auto& connect = scene.CreateGameObject("Connect", &canvas);
    AddWidget<engine::RectTransform>(connect, {0.85f, 0.04f}, {0, 0}, {260, 80});
    auto& connectButton = AddButton(scene, connect, "Button", "Link", {0.5f, 0.5f}, {0, 0}, {260, 80}, login,
                                    "LinkAccountWithPlayGames");
    login.Connect_button = &connectButton;
    login.connect_text = &AddLabel(scene, connect, "Caption", "Connected", {0.5f, 1.2f}, {0, 0}, {260, 40}, 22);
}

}  // namespace

BuildResult BuildScene(engine::Scene& scene, const Config& config) {
    ContentResult content = LoadContent(DefaultContentPath());
    if (!content.ok) return {false, content.error};
    BuildScene(scene, config, content.content);
    return {true, {}};
}

void BuildScene(engine::Scene& scene, const Config& config, const Content& content) {
    engine::GameObject& managers = BuildManagers(scene);
    auto& canvasObject = scene.CreateGameObject("Canvas");
    AddWidget<engine::Canvas>(canvasObject, {0.5f, 0.5f}, {0, 0}, {1080, 1920});
    canvasObject.AddComponent<UIManager>();
    BuildSignIn(scene, canvasObject);
    BuildRunScene(scene, managers, content);
}

}  // namespace game
