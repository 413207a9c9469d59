// scene_builder: see the header.
#include "game/scene/scene_builder.h"

#include <string>
#include <string_view>

#include "engine/log.h"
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
#include "game/online/friend_system.h"
#include "game/online/friends_ui.h"
#include "game/online/siralama.h"
#include "game/run/audio_manager.h"
#include "game/run/hint_manager.h"
#include "game/run/rehber.h"
#include "game/run/zombie_manager.h"
#include "game/scene/battle_scene.h"
#include "game/scene/garage_screen.h"
#include "game/scene/main_screen.h"
#include "game/scene/missions_screen.h"
#include "game/scene/online_screen.h"
#include "game/scene/run_scene.h"
#include "game/scene/settings_screen.h"
#include "game/scene/specials_screen.h"
#include "game/scene/tutorial_screen.h"
#include "game/scene/ui_parts.h"
#include "game/ui/empty_list_note.h"
#include "game/ui/gorevler_manager.h"
#include "game/ui/ui_manager.h"

namespace game {

namespace {

// ---- parts of the scene

engine::GameObject& BuildManagers(engine::Scene& scene) {
    // One object carries all these components, and the later builders fetch them with GetComponent
    // and mostly dereference the result at once. A component that a builder asks for, such as
    // Rehber or settings, therefore has to be added here before that builder runs.
    auto& managers = scene.CreateGameObject("Managers");
    managers.AddComponent<DataManager>();
    managers.AddComponent<CoinManager>();
    managers.AddComponent<FormatNumber>();
    managers.AddComponent<SaveSystem>();
    managers.AddComponent<Sıralama>();
    managers.AddComponent<Car_Select>();
    managers.AddComponent<ZombieManager>();
    managers.AddComponent<Rehber>();
    managers.AddComponent<Hint_Manager>();
    managers.AddComponent<settings>();
    managers.AddComponent<gorevler_manager>();
    managers.AddComponent<BattleArea>();
    managers.AddComponent<audioManager>();
    managers.AddComponent<DataBaseManager>();
    managers.AddComponent<FriendsUI>();
    managers.AddComponent<FriendSystem>();
    return managers;
}

// The sign-in panel `girisyeri` with its buttons and a status line (sign-in messages), and the
// account controls of the settings panel: the Connect caption, the Play Games link, the Google
// link and sign-out.
void BuildSignIn(engine::Scene& scene, engine::GameObject& canvas, engine::GameObject& managers) {
    using namespace ui_parts;
    const CaptionStyle dark{"Text", Look().captionSize, Look().textDark};
    // The login component sits on a root object of its own, neither on Managers nor under the
    // panel it is linked to, so look for it there and not through `managers`.
    auto& loginObject = scene.CreateGameObject("FirebaseLogin");
    auto& login = loginObject.AddComponent<FirebaseLogin>();

    engine::Image& backdrop = Panel(scene, canvas, "SignIn", {{0, 0}, {1080, 1920}}, Look().backdrop);
    // Set here because the sign-in panel is not in kModalPanels.
    backdrop.modal = true;
    engine::GameObject& panel = backdrop.gameObject();
    Label(scene, panel, "Title", "ZEDROAD", {{0, -384}, {900, 160}}, Look().titleSize);
    // Handlers are passed as text, so renaming a method of FirebaseLogin means changing the
    // matching string here too.
    Bind(BareButton(scene, panel, "Anonymous", "Play as guest", {{0, 96}, {640, 120}}, Look().button, dark),
         &login, "SignInAnonymouslyAsync");
    Bind(BareButton(scene, panel, "PlayGames", "Sign in with Play Games", {{0, 288}, {640, 120}},
                    Look().button, dark),
         &login, "SignInWithPlayGames");
    engine::Text& status = Label(scene, panel, "Status", "", {{0, 480}, {900, 160}}, Look().labelSize);
    status.wrap = true;
    login.statusText = &status;
    login.girisyeri = &panel;

    // In the settings panel when there is one, else at the top right of the screen.
    engine::GameObject* settingsPanel = scene.Find(kSettingsSidePanelPath);
    // The panel is looked up by path, so the settings panel must exist before this runs, or the
    // controls fall back to the canvas. Inside the panel the group starts at 1040, 50 below the
    // Credits and Privacy buttons, which end at 860 + 130 = 990. On the canvas, offsets count from
    // the middle: the right edge is 378 + 130 = 508 of 540 and the top edge 883 + 40 = 923 of 960.
    engine::GameObject& connect = settingsPanel != nullptr
                                      ? Group(scene, *settingsPanel, "Account", Top({0, 1040}, {1000, 420}))
                                      : Group(scene, canvas, "Connect", {{378, -883}, {260, 80}});
    // The credits panel opens over the settings, these controls included.
    if (settingsPanel != nullptr)
        if (engine::GameObject* credits = scene.Find("Canvas/SidePanels/Settings/Credits"))
            credits->transform().SetAsLastSibling();
    login.connect_text =
        &Label(scene, connect, "Caption", "Connected", Top({0, 0}, {1000, 60}), Look().labelSize);
    // The three buttons are 320 wide with centres at -330, 0 and 330, which leaves gaps of 10 and
    // puts the outer edges at -490 and 490, inside the group's 1000.
    login.Connect_button =
        &BareButton(scene, connect, "Button", "Link Play Games", Top({-330, 80}, {320, 120}), Look().button,
                    {"Text", Look().smallSize, Look().textDark});
    Bind(*login.Connect_button, &login, "LinkAccountWithPlayGames");
    // Unlike its neighbours, this button calls the DataBaseManager on Managers, not the login
    // component.
    Bind(BareButton(scene, connect, "Google", "Link Google", Top({0, 80}, {320, 120}), Look().button,
                    {"Text", Look().smallSize, Look().textDark}),
         managers.GetComponent<DataBaseManager>(), "SignInWithGoogle");
    Bind(BareButton(scene, connect, "SignOut", "Sign out", Top({330, 80}, {320, 120}), Look().negative,
                    {"Text", Look().smallSize, Look().text}),
         &login, "SignOut");
}

// The tutorial and hints over the main interface; without its content file the tour has no steps.
void BuildTutorial(engine::Scene& scene, engine::GameObject& canvas, engine::GameObject& managers,
                   const RunScene& run) {
    // A failed load is only logged and the build goes on with whatever content came back, whereas
    // a failed game content or look file stops BuildScene.
    TutorialContentResult tutorial = LoadTutorialContent(DefaultTutorialContentPath());
    if (!tutorial.ok) engine::Log::Error(tutorial.error);
    // The parts are searched for in the scene as it stands, so the interface they belong to has to
    // be built first. The car is filled in from the run.
    TutorialParts parts = FindTutorialParts(scene);
    parts.car = run.car;
    BuildTutorialInterface(scene, canvas, *managers.GetComponent<Rehber>(),
                           *managers.GetComponent<Hint_Manager>(), tutorial.content, parts);
}

// The panels that, while shown, take every press on the screen: nothing under them reacts.
constexpr std::string_view kModalPanels[] = {
    "Canvas/SidePanels/Garage",
    "Canvas/SidePanels/Ranking",
    "Canvas/SidePanels/Friends",
    "Canvas/SidePanels/Missions",
    "Canvas/SidePanels/Versus",
    "Canvas/SidePanels/Requests",
    "Canvas/SidePanels/Settings",
    "Canvas/SidePanels/Store",
    "Canvas/SidePanels/Settings/Credits",
    "Canvas/ResetConfirm/Level",
    "Canvas/ResetConfirm/Spawn",
    "Canvas/ResetConfirm/Count",
    "Canvas/RewardNotice",
    "Canvas/StartScreen",
    "Canvas/ReklamOffer",
    "Canvas/AdOverlay",
    "Canvas/BattleResult",
    "Canvas/StartFade",
    "Canvas/GarageCover",
    "Canvas/SidePanels/Friends/Popup",
};

// The lists that say so when they are empty: the container of the rows and the note.
struct EmptyList {
    std::string_view rows;
    const char* note;
};
// The paths must match the names the screen builders give their objects: a path that finds nothing
// is skipped without a message. Each one has to name a widget, because its rectangle is read to
// place the note.
constexpr EmptyList kEmptyLists[] = {
    {"Canvas/SidePanels/Ranking/List", "No players yet"},
    {"Canvas/SidePanels/Friends/FriendList/List", "No friends yet: add one by name"},
    {"Canvas/SidePanels/Requests/RequestList/List", "No friend requests"},
    {"Canvas/SidePanels/Versus/Board/Rows", "No players on the board yet"},
    {"Canvas/SidePanels/Versus/Challenges/Rows", "No challenges"},
};

// Gives each list found a caption beside its rows, under the same parent. The note is thus not a
// child of the container and does not count among its rows; the EmptyListNote on the container
// holds the link to it.
void AddEmptyListNotes(engine::Scene& scene) {
    for (const EmptyList& list : kEmptyLists) {
        engine::GameObject* rows = scene.Find(list.rows);
        if (rows == nullptr || rows->transform().parent() == nullptr) continue;
        const auto* rect = rows->GetComponent<engine::Widget>();
        // The note takes the list's offset, width, anchor and pivot, but is 90 high whatever the
        // height of the list.
        ui_parts::Place place{
            rect->rect.offset, {rect->rect.size.x, 90.0f}, rect->rect.anchor, rect->rect.pivot};
        // With a pivot of 0.5 the offset marks the list's middle, and the note spans 45 above to
        // 45 below it. A smaller pivot is kept: at 0 the note hangs from the list's top edge and
        // covers its first 90 pixels.
        if (rect->rect.pivot.y >= 0.5f) place.pivot.y = 0.5f;
        engine::Text& note =
            ui_parts::Label(scene, rows->transform().parent()->gameObject(), "EmptyNote", list.note, place,
                            Look().captionSize, engine::TextAnchor::MiddleCenter, Look().textNote);
        rows->AddComponent<EmptyListNote>().note = &note.gameObject();
    }
}

// Works by path on the finished interface, so it runs after every builder; a panel made later
// would stay non-modal. Paths that are not found, or objects without an Image, are passed over
// silently. The detail panels are taken as children of their group, so a new one there needs no
// entry in the table.
void MarkModalPanels(engine::Scene& scene) {
    for (std::string_view path : kModalPanels)
        if (engine::GameObject* panel = scene.Find(path))
            if (auto* image = panel->GetComponent<engine::Image>()) image->modal = true;
    // The fifteen detail panels.
    if (engine::GameObject* details = scene.Find("Canvas/Details"))
        for (engine::Transform* child : details->transform().children())
            if (auto* image = child->gameObject().GetComponent<engine::Image>()) image->modal = true;
}

}  // namespace

BuildResult BuildScene(engine::Scene& scene, const Config& config) {
    // Both files are loaded before the first object is created, so either failure returns its
    // message with the scene untouched.
    ContentResult content = LoadContent(DefaultContentPath());
    if (!content.ok) return {false, content.error};
    InterfaceLookResult look = LoadInterfaceLook(DefaultInterfaceLookPath());
    if (!look.ok) return {false, look.error};
    // The look has to be in place before the build, since the builders read sizes and colours
    // through Look() as they go. The overload below does not load one: a caller with its own
    // content gets the look in use at that moment.
    UseLook(look.content);
    BuildScene(scene, config, content.content);
    return {true, {}};
}

// The order of the calls matters twice over: later canvas parts cover earlier ones, and several
// steps use objects made by the steps before them.
void BuildScene(engine::Scene& scene, const Config& config, const Content& content) {
    // Managers come first because the run scene and nearly all the screens are handed components
    // from this object.
    engine::GameObject& managers = BuildManagers(scene);
    const RunScene run = BuildRunScene(scene, managers, content);

    // The interface, later parts drawn over earlier ones; the sign-in panel on top of all.
    auto& canvasObject = scene.CreateGameObject("Canvas");
    // This size is the space that the offsets and sizes of the screens are given in; the sign-in
    // backdrop, also 1080x1920, covers it exactly.
    auto& canvas = canvasObject.AddComponent<engine::Canvas>();
    canvas.rect.size = {1080, 1920};
    // UIManager is added to the canvas object and not to Managers, so a GetComponent on `managers`
    // does not find it.
    BuildMainInterface(scene, canvasObject, canvasObject.AddComponent<UIManager>());
    BuildMissionsInterface(scene, canvasObject, *managers.GetComponent<gorevler_manager>());
    BuildRankingInterface(scene, canvasObject, *managers.GetComponent<Sıralama>());
    BuildFriendsInterface(scene, canvasObject, *managers.GetComponent<FriendsUI>(),
                          *managers.GetComponent<FriendSystem>());
    // The arena is given the run's own car, roads, buildings and templates, not copies built for
    // it, which is why the run scene must exist by now.
    BuildBattleArena(
        scene, canvasObject, managers,
        {run.car, run.roads, run.buildings, &content.car, run.templates.blood, run.templates.death});
    BuildSpecials(scene, canvasObject);
    BuildGarage(scene, canvasObject, *run.car, *managers.GetComponent<Car_Select>());
    // Passing the rest object keeps the settings from looking up the main camera by tag: the three
    // angle places are measured from where the orbit camera rests. No panel is passed, so the side
    // panel is found by its path.
    BuildSettingsInterface(scene, canvasObject, *managers.GetComponent<settings>(),
                           {.camera = run.orbitRest});
    BuildTutorial(scene, canvasObject, managers, run);
    // Comes after the settings interface, because it moves the Credits panel to the end of its
    // siblings and can do so only once that panel exists.
    BuildSignIn(scene, canvasObject, managers);
    // The last two steps add no screens; they look up finished ones by path, so a new screen
    // belongs above them.
    AddEmptyListNotes(scene);
    MarkModalPanels(scene);
}

}  // namespace game
