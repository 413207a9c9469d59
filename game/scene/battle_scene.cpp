// battle_scene: see the header. Widgets are laid out in pixels of the 1080x1920 portrait screen.
#include "game/scene/battle_scene.h"

#include <memory>
#include <string>

#include "engine/collider.h"
#include "engine/rigidbody.h"
#include "engine/sky.h"
#include "engine/widgets.h"
#include "game/battle/battle_area.h"
#include "game/battle/enemy_attack.h"
#include "game/battle/enemy_bullet.h"
#include "game/garage/car_appearance.h"
#include "game/online/friend_system.h"
#include "game/online/offline_versus.h"
#include "game/online/versus_accept.h"
#include "game/online/versus_add.h"
#include "game/online/versus_system.h"
#include "game/run/zombie_follow.h"
#include "game/scene/templates.h"
#include "game/scene/ui_parts.h"

namespace game {

namespace {

using engine::GameObject;
using engine::Vec3;
using ui_parts::Place;

// Builds what a car battle needs: the arena with its two spots, the bullet and opponent car
// templates, the battle and result screens, two skies and the versus page. BuildBattleArena runs
// the builders in order and hands their objects to BattleArea, Offline_versus and VersusSystem
// through those components' fields. Nothing here runs a battle; the builders only create objects,
// set starting values and bind buttons to operations by name. Several lists are filled in a fixed
// order that their readers depend on.
constexpr std::string_view kVersusPagePath = "Canvas/SidePanels/Versus";
constexpr engine::Color kOpponentColor{0.75f, 0.15f, 0.15f, 1.0f};
constexpr engine::Color kBulletColor{1.0f, 0.3f, 0.1f, 1.0f};
constexpr Vec3 kCarSize{2.0f, 1.5f, 4.0f};
constexpr float kBulletSpeed = 40.0f;
constexpr float kBulletStandOff = 0.3f;
constexpr float kBulletRadius = 0.3f;
constexpr float kOverlayHeight = 3.0f;
constexpr engine::Vec2 kBarSize{160.0f, 18.0f};
// Sideways places of the muzzles, spread evenly about the car's middle line; the array length is
// tied to the weapon's muzzle count.
constexpr float kMuzzleX[EnemyAttack::kMuzzleCount] = {-0.8f, 0.0f, 0.8f};
constexpr int kModelCount = 6;

GameObject& Child(engine::Scene& scene, GameObject& parent, std::string name, Vec3 local) {
    // The position is taken in the parent's frame, so a part moves and turns with its parent.
    GameObject& object = scene.CreateGameObject(std::move(name), &parent);
    object.transform().SetLocalPosition(local);
    return object;
}

// ---- the arena place

void BuildArenaPlace(engine::Scene& scene, BattleArea& arena) {
    GameObject& place = scene.CreateGameObject("BattleArena");
    place.transform().SetPosition(kArenaPosition);
    // The floor is 0.5 thick and centred at -0.25, which puts its top at height 0, level with both
    // spots.
    GameObject& floor = Child(scene, place, "Floor", {0.0f, -0.25f, 0.0f});
    // The extra 10 in length leaves 5 units of floor behind each spot.
    AddShape(floor,
             {ShapeKind::Box, {30.0f, 0.5f, 2.0f * kArenaHalfLength + 10.0f}, {0.35f, 0.3f, 0.28f, 1.0f}});
    GameObject& own = Child(scene, place, "OwnSpot", {0.0f, 0.0f, -kArenaHalfLength});
    GameObject& enemy = Child(scene, place, "EnemySpot", {0.0f, 0.0f, kArenaHalfLength});
    // Half a turn about the vertical axis makes the opponent's spot face back along the arena
    // towards the player's.
    enemy.transform().SetLocalRotation(glm::angleAxis(glm::pi<float>(), Vec3{0.0f, 1.0f, 0.0f}));
    // The order matters to whoever indexes the list: the player's spot is 0 and the opponent's is
    // 1.
    arena.TeleportPoints = {&own, &enemy};
}

// ---- the opponent car

ModelList BuildModels(engine::Scene& scene, GameObject& group, const std::vector<ShapeContent>& shapes,
                      ShapeContent fallback, const Vec3* hatAnchor) {
    ModelList models;
    for (int i = 0; i < kModelCount; ++i) {
        // The list always gets kModelCount entries, so an index from 0 to 5 is valid whatever the
        // content holds. With 4 shapes given, entries 4 and 5 take the fallback.
        const ShapeContent shape =
            static_cast<std::size_t>(i) < shapes.size() ? shapes[static_cast<std::size_t>(i)] : fallback;
        // Shapes are centred on their object, so a model is raised by half its height to stand on
        // the group's origin: a height of 1.5 gives 0.75.
        GameObject& model = Child(scene, group, std::to_string(i), {0.0f, shape.size.y * 0.5f, 0.0f});
        AddShape(model, shape);
        // The anchor hangs under the model, so its position counts from the model's centre and
        // each body carries its own. Hats are built without one.
        if (hatAnchor != nullptr)
            Child(scene, model, "HatAnchor", *hatAnchor).SetTag(Car_Appearance::kTopPositionTag);
        // Hidden from the start, so no two looks overlap; a model shows only once something
        // activates it.
        model.SetActive(false);
        models.emplace_back(&model);
    }
    return models;
}

GameObject& BuildEnemyBullet(engine::Scene& scene) {
    GameObject& root = scene.CreateTemplate(std::string(kEnemyBulletTemplateName));
    auto& bullet = root.AddComponent<EnemyBullet>();
    bullet.MoveSpeed = kBulletSpeed;
    bullet.Distance = kBulletStandOff;
    auto& volume = root.AddComponent<engine::SphereCollider>();
    volume.radius = kBulletRadius;
    // As a trigger the bullet reports contact without pushing what it meets, and being kinematic
    // it is moved by code, not by forces.
    volume.isTrigger = true;
    root.AddComponent<engine::Rigidbody>().isKinematic = true;
    // The shape is sized by diameter, hence twice the radius, so the visible ball matches the
    // contact volume.
    AddShape(root, {ShapeKind::Sphere, Vec3{kBulletRadius * 2.0f}, kBulletColor});
    return root;
}

GameObject& BuildEnemyCar(engine::Scene& scene, const BattleArenaInputs& inputs, GameObject& bullet) {
    GameObject& root = scene.CreateTemplate(std::string(kEnemyCarTemplateName));
    auto& zombie = root.AddComponent<ZombieFollow>();
    // Switches the shared zombie code to its car path: damage divided by Defense, the car and hat
    // revealed after a second, and the battle reported as won at death.
    zombie.is_car = true;
    zombie.MoveSpeed = 0.0f;  // the opponent stands at its spot
    // A starting value of 1 leaves damage undivided, so a hit of 30 costs 30 Health.
    zombie.Defense = 1.0f;
    zombie.bloodeffect = inputs.bloodEffect;
    zombie.deadeffect = inputs.deathEffect;

    // It has to be a box: at the end of a car, EndBody asks for a BoxCollider and makes that the
    // trigger.
    auto& volume = root.AddComponent<engine::BoxCollider>();
    volume.size = kCarSize;
    // Raised by half the height, 0.75, so that the volume rests on the ground like the model.
    volume.center = {0.0f, kCarSize.y * 0.5f, 0.0f};
    root.AddComponent<engine::Rigidbody>().isKinematic = true;

    const ShapeContent body{ShapeKind::Box, kCarSize, kOpponentColor};
    const ShapeContent hat{ShapeKind::Cylinder, {0.8f, 0.5f, 0.8f}, {0.2f, 0.2f, 0.2f, 1.0f}};
    const CarContent* content = inputs.carContent;
    // The fallback anchor is the roof: 0.75 above a body centre that itself sits at 0.75, which
    // makes 1.5, the height of the Hats group below.
    const Vec3 anchor = content != nullptr ? content->hatAnchor : Vec3{0.0f, kCarSize.y * 0.5f, 0.0f};
    GameObject& models = Child(scene, root, "Models", {0.0f, 0.0f, 0.0f});
    GameObject& hats = Child(scene, root, "Hats", {0.0f, kCarSize.y, 0.0f});
    auto& looks = root.AddComponent<Car_Appearance>();
    // Without content an empty list is passed, so all the models become the plain fallback body.
    looks.car_appearances = BuildModels(
        scene, models, content != nullptr ? content->models : std::vector<ShapeContent>{}, body, &anchor);
    looks.hat_appearances = BuildModels(
        scene, hats, content != nullptr ? content->hats : std::vector<ShapeContent>{}, hat, nullptr);
    // The zombie holds the groups, not single models. ZombieFollow can hide and reveal a whole
    // group without disturbing which model in it is active.
    zombie.Car_Mesh = &models;
    zombie.Hat_Mesh = &hats;

    auto& weapon = root.AddComponent<EnemyAttack>();
    weapon.mermi = &bullet;
    // The muzzles sit at the front edge, half the car's length ahead of its centre, which is 2
    // units.
    for (int i = 0; i < EnemyAttack::kMuzzleCount; ++i)
        weapon.mermispawn.emplace_back(
            &Child(scene, root, "Muzzle" + std::to_string(i), {kMuzzleX[i], 1.0f, kCarSize.z * 0.5f}));

    // The health bar's and the opponent's name's values, which the zombie component writes; no
    // canvas: the client draws the bar and the name over the car from them.
    GameObject& overlay = Child(scene, root, "Canvas", {0.0f, kOverlayHeight, 0.0f});
    // The bar and the name both hang under the child called Canvas, the name EndBody looks for
    // when it hides overlays at death. Renaming that child would leave them showing on the
    // shrinking car.
    auto& bar = scene.CreateGameObject("HealthBar", &overlay).AddComponent<engine::Slider>();
    bar.rect.size = kBarSize;
    // The bar only displays health, so the player must not be able to drag it.
    bar.interactable = false;
    zombie.healthbar = &bar;
    auto& name = scene.CreateGameObject("Name", &overlay).AddComponent<engine::Text>();
    name.rect.size = {kBarSize.x * 2.0f, 40.0f};
    name.rect.offset = {0.0f, -30.0f};
    name.color = Look().text;
    name.fontSize = 28;
    // ShowCarName writes here, and leaves the text as it is for names shorter than 4 characters.
    zombie.name_text = &name;
    return root;
}

// ---- overlay, result panel and skies

void BuildBattleOverlay(engine::Scene& scene, GameObject& canvas, BattleArea& arena) {
    GameObject& overlay = scene.CreateGameObject("BattleOverlay", &canvas);
    overlay.AddComponent<engine::RectTransform>().rect.size = {1080.0f, 1920.0f};
    // A light shade behind the names and the count keeps them readable over the world, which
    // stays in view around it.
    ui_parts::Panel(scene, overlay, "Shade", {{0.0f, 480.0f}, {1080.0f, 660.0f}, {0.5f, 0.0f}},
                    {0.0f, 0.0f, 0.0f, 0.45f});
    engine::Text& names = ui_parts::Label(
        scene, overlay, "Names", "", {{0.0f, 500.0f}, {1000.0f, 140.0f}, {0.5f, 0.0f}}, Look().headlineSize);
    engine::Text& title =
        ui_parts::Label(scene, overlay, "Title", "Get ready",
                        {{0.0f, 680.0f}, {800.0f, 100.0f}, {0.5f, 0.0f}}, Look().headingSize);
    engine::Text& countdown = ui_parts::Label(scene, overlay, "Countdown", "",
                                              {{0.0f, 860.0f}, {400.0f, 260.0f}, {0.5f, 0.0f}}, 200);
    // Readers tell these texts apart by position only: names 0, title 1, countdown 2.
    arena.texts = {&names, &title, &countdown};
    arena.battle_ui = &overlay;
}

void BuildResultPanel(engine::Scene& scene, GameObject& canvas, BattleArea& arena) {
    engine::Image& panel =
        ui_parts::Panel(scene, canvas, "BattleResult", {{0.0f, 0.0f}, {900.0f, 900.0f}}, Look().battlePanel);
    GameObject& object = panel.gameObject();
    arena.win_or_lose_text = &ui_parts::Label(
        scene, object, "Result", "", {{0.0f, 120.0f}, {800.0f, 160.0f}, {0.5f, 0.0f}}, Look().titleSize);
    arena.versus_name_for_win_or_lose = &ui_parts::Label(
        scene, object, "Opponent", "", {{0.0f, 300.0f}, {800.0f, 100.0f}, {0.5f, 0.0f}}, Look().headingSize);
    // The caption gets a group of its own, so switching offline_obj affects the points line
    // without touching the rest of the panel.
    GameObject& points =
        ui_parts::Group(scene, object, "Points", {{0.0f, 430.0f}, {800.0f, 100.0f}, {0.5f, 0.0f}});
    arena.pts_text =
        &ui_parts::Label(scene, points, "Caption", "", {{0.0f, 0.0f}, {800.0f, 100.0f}}, Look().subtitleSize);
    arena.offline_obj = &points;
    // The operation is found by this exact text on the arena. It is spelled with a capital T,
    // unlike the spawner's StartEverything.
    ui_parts::Button(scene, object, "Continue", "Continue", {{0.0f, -80.0f}, {500.0f, 140.0f}, {0.5f, 1.0f}},
                     Look().button, &arena, "StartEveryThing");
    arena.win_or_lose_obj = &object;
}

void BuildSkies(BattleArea& arena) {
    // The arena owns both skies through shared pointers; the scene is later handed only a raw
    // pointer to this one.
    arena.Normal_SkyBox = std::make_shared<const engine::SkyMaterial>(engine::SkyMaterial{
        "Normal", {0.35f, 0.6f, 0.95f, 1.0f}, {0.8f, 0.88f, 0.95f, 1.0f}, {0.45f, 0.5f, 0.55f, 1.0f}});
    arena.Versus_SkyBox = std::make_shared<const engine::SkyMaterial>(engine::SkyMaterial{
        "Versus", {0.25f, 0.05f, 0.12f, 1.0f}, {0.9f, 0.4f, 0.2f, 1.0f}, {0.5f, 0.3f, 0.28f, 1.0f}});
}

// ---- the versus page

GameObject& PagePart(engine::Scene& scene, GameObject& page, std::string_view path, std::string name,
                     const Place& place) {
    // A part already laid out in the scene is used where it stands, and the given place applies
    // only to a newly made group.
    if (GameObject* existing = scene.Find(std::string(kVersusPagePath) + "/" + std::string(path)))
        return *existing;
    return ui_parts::Group(scene, page, std::move(name), place);
}

GameObject& BuildVersusPage(engine::Scene& scene, GameObject& canvas) {
    // An existing page is returned untouched, including whether it is shown.
    if (GameObject* existing = scene.Find(kVersusPagePath)) return *existing;
    // A page of its own starts hidden, like every side panel; a control of the scene opens it.
    GameObject& page =
        ui_parts::Panel(scene, canvas, "VersusPage", {{0.0f, 0.0f}, {1080.0f, 1560.0f}}, Look().battlePanel)
            .gameObject();
    page.SetActive(false);
    return page;
}

void BuildSearch(engine::Scene& scene, GameObject& page, Offline_versus& offline) {
    GameObject& search =
        PagePart(scene, page, "Search", "Search", {{0.0f, 1340.0f}, {600.0f, 120.0f}, {0.5f, 0.0f}});
    engine::Button& go =
        ui_parts::Button(scene, search, "SearchButton", "Find an opponent", {{0.0f, 0.0f}, {600.0f, 120.0f}},
                         Look().button, &offline, "Search_Battle");
    engine::Text& searching = ui_parts::Label(scene, search, "Searching", "Searching for an opponent...",
                                              {{-120.0f, 0.0f}, {360.0f, 120.0f}}, Look().hintSize);
    engine::Button& cancel =
        ui_parts::Button(scene, search, "CancelButton", "Cancel", {{200.0f, 0.0f}, {200.0f, 120.0f}},
                         Look().negative, &offline, "Cancel_Battle");
    // The order is search button, waiting text, cancel button. The text spans -300 to 60 and the
    // cancel button 100 to 300, both over the 600 wide search button, so the first and the other
    // two are meant to take turns.
    offline.buttons = {&go.gameObject(), &searching.gameObject(), &cancel.gameObject()};
    // Placed on the page and not in the search group, so it stays visible when that group's parts
    // are switched.
    offline.messageText = &ui_parts::Label(
        scene, page, "SearchMessage", "", {{0.0f, 1470.0f}, {1000.0f, 60.0f}, {0.5f, 0.0f}}, Look().noteSize);
}

void BuildBoard(engine::Scene& scene, GameObject& page, Offline_versus& offline) {
    GameObject& board =
        PagePart(scene, page, "Board", "Board", {{0.0f, 420.0f}, {1000.0f, 900.0f}, {0.5f, 0.0f}});
    offline.arka = &ui_parts::Group(scene, board, "Rows", {{0.0f, 0.0f}, {1000.0f, 900.0f}});
    // One template serves all rows. Its texts are told apart by the child names rank, name and
    // score, so a renamed child no longer matches a lookup by name.
    GameObject& row = scene.CreateTemplate(std::string(kBoardRowTemplateName));
    row.AddComponent<engine::Image>().color = Look().battleRow;
    ui_parts::Label(scene, row, "rank", "", {{20.0f, 0.0f}, {120.0f, 80.0f}, {0.0f, 0.5f}, {0.0f, 0.5f}},
                    Look().hintSize);
    ui_parts::Label(scene, row, "name", "", {{160.0f, 0.0f}, {520.0f, 80.0f}, {0.0f, 0.5f}, {0.0f, 0.5f}},
                    Look().hintSize, engine::TextAnchor::MiddleLeft);
    // Anchored and pivoted at the right edge, so the score keeps its 20 pixel margin whatever the
    // row's width.
    ui_parts::Label(scene, row, "score", "", {{-20.0f, 0.0f}, {260.0f, 80.0f}, {1.0f, 0.5f}, {1.0f, 0.5f}},
                    32, engine::TextAnchor::MiddleRight);
    offline.olusturmaobj = &row;
}

void BuildChallenges(engine::Scene& scene, GameObject& page, VersusSystem& versus) {
    GameObject& list =
        ui_parts::Group(scene, page, "Challenges", {{0.0f, 1150.0f}, {1000.0f, 180.0f}, {0.5f, 0.0f}});
    versus.versusArka = &ui_parts::Group(scene, list, "Rows", {{0.0f, 0.0f}, {1000.0f, 180.0f}});
    GameObject& row = scene.CreateTemplate(std::string(kChallengeRowTemplateName));
    row.AddComponent<engine::Image>().color = Look().battleRow;
    ui_parts::Label(scene, row, "name", "", {{20.0f, 0.0f}, {560.0f, 80.0f}, {0.0f, 0.5f}, {0.0f, 0.5f}},
                    Look().noteSize, engine::TextAnchor::MiddleLeft);
    // The x values count back from the row's right edge. Decline covers -200 to -20 and Accept
    // -400 to -220, which leaves 20 pixels between them.
    const struct {
        const char* name;
        const char* caption;
        float x;
        engine::Color color;
        bool accept;
    } answers[] = {{"Accept", "Accept", -220.0f, Look().positive, true},
                   {"Decline", "Decline", -20.0f, Look().negative, false}};
    for (const auto& a : answers) {
        // Created without a target, because the component that answers sits on the button itself
        // and can only be added once the button exists.
        engine::Button& button = ui_parts::Button(scene, row, a.name, a.caption,
                                                  {{a.x, 0.0f}, {180.0f, 80.0f}, {1.0f, 0.5f}, {1.0f, 0.5f}},
                                                  a.color, nullptr, {});
        auto& answer = button.gameObject().AddComponent<VersusAccept>();
        // Exactly one of the two flags is set on each button, so the same Answer operation serves
        // both.
        answer.versus_accept = a.accept;
        answer.versus_decline = !a.accept;
        button.onClick.AddBinding({&answer, "Answer", {}});
    }
    versus.versus_show_obj = &row;
    versus.messageText = &ui_parts::Label(scene, page, "ChallengeMessage", "",
                                          {{0.0f, 1090.0f}, {1000.0f, 60.0f}, {0.5f, 0.0f}}, Look().noteSize);
}

void BuildWaitingPanel(engine::Scene& scene, GameObject& canvas, VersusSystem& versus) {
    engine::Image& panel =
        ui_parts::Panel(scene, canvas, "VersusWaiting", {{0.0f, 0.0f}, {800.0f, 500.0f}}, Look().battlePanel);
    GameObject& object = panel.gameObject();
    versus.bilgitext = &ui_parts::Label(scene, object, "Caption", "",
                                        {{0.0f, 80.0f}, {760.0f, 120.0f}, {0.5f, 0.0f}}, Look().headingSize);
    versus.sure_text = &ui_parts::Label(scene, object, "Countdown", "",
                                        {{0.0f, 260.0f}, {400.0f, 160.0f}, {0.5f, 0.0f}}, Look().titleSize);
    // Refers to the whole panel, so showing or hiding it takes the caption and the countdown
    // along.
    versus.versus_request_awaiting_obj = &object;
}

// Every friend row's invite button challenges that friend.
void WireFriendInvites(engine::Scene& scene) {
    // Looked up only once, so the friend system must already be in the scene when the arena is
    // built; otherwise the invite buttons stay unwired.
    FriendSystem* friends = scene.FindObjectOfType<FriendSystem>();
    if (friends == nullptr) return;
    // The callback captures nothing, so it stays valid after this function returns. It replaces a
    // callback set earlier.
    friends->onInviteRow = [](GameObject& invite, const std::string& name) {
        VersusAdd* add = invite.GetComponent<VersusAdd>();
        // A missing component means the row has not been wired yet. Binding only then keeps a
        // reused row from sending one invitation per refill on a single click.
        if (add == nullptr) {
            add = &invite.AddComponent<VersusAdd>();
            if (auto* button = invite.GetComponent<engine::Button>())
                button->onClick.AddBinding({add, "Invite", {}});
        }
        // Written on every call, since a row that is used again may now stand for another friend.
        add->friendname = name;
    };
}

}  // namespace

BattleArenaParts BuildBattleArena(engine::Scene& scene, GameObject& canvas, GameObject& managers,
                                  const BattleArenaInputs& inputs) {
    BattleArenaParts parts;
    BattleArea* arena = managers.GetComponent<BattleArea>();
    // An arena already on the managers object is reused and keeps its other settings, while the
    // road and building lists below are appended to. The two versus components are added without
    // such a lookup, so this is to be called once per scene.
    if (arena == nullptr) arena = &managers.AddComponent<BattleArea>();
    parts.arena = arena;
    arena->own_car = inputs.car;
    for (GameObject* road : inputs.roads) arena->firstpos_everything_roads.emplace_back(road);
    for (GameObject* building : inputs.buildings) arena->firstpos_everything_evler.emplace_back(building);

    BuildArenaPlace(scene, *arena);
    // The bullet comes before the car, whose weapon stores a reference to it.
    parts.enemyBullet = &BuildEnemyBullet(scene);
    parts.enemyCar = &BuildEnemyCar(scene, inputs, *parts.enemyBullet);
    arena->enemy_car = parts.enemyCar;
    BuildBattleOverlay(scene, canvas, *arena);
    BuildResultPanel(scene, canvas, *arena);
    BuildSkies(*arena);
    // Must follow BuildSkies, which creates the material. A sky already set is left in place, and
    // ownership stays with the arena, which has to keep the material while the scene uses it.
    if (scene.sky() == nullptr) scene.SetSky(arena->Normal_SkyBox.get());

    parts.offline = &managers.AddComponent<Offline_versus>();
    parts.versus = &managers.AddComponent<VersusSystem>();
    // The page must exist before the three builders below, which hang their parts on it or look
    // for them under it.
    GameObject& page = BuildVersusPage(scene, canvas);
    BuildSearch(scene, page, *parts.offline);
    BuildBoard(scene, page, *parts.offline);
    BuildChallenges(scene, page, *parts.versus);
    BuildWaitingPanel(scene, canvas, *parts.versus);
    parts.versusPage = &page;
    WireFriendInvites(scene);
    return parts;
}

}  // namespace game
