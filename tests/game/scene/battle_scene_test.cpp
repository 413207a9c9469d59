// battle_scene: the versus page inside the main interface's side panel, the result panel's
// control, the opponent car template's parts, and the opponent car seen and beaten in play.
#include "game/scene/battle_scene.h"

#include <gtest/gtest.h>

#include "engine/widgets.h"
#include "game/battle/battle_area.h"
#include "game/battle/enemy_attack.h"
#include "game/data/data_manager.h"
#include "game/garage/car_appearance.h"
#include "game/online/offline_versus.h"
#include "game/online/versus_system.h"
#include "game/run/zombie_follow.h"
#include "game/scene/scene_builder.h"
#include "tests/game/battle/versus_world.h"

namespace {

// Checks the versus arena at three depths: the object tree and wiring BuildBattleArena leaves in a
// bare scene, an opponent spawned and killed in the small VersusWorld, and a whole battle played
// frame by frame in the full game scene. The first test never begins play, so it sees only what
// the builder itself made. The other two fill a BattleReady, pass it to PreapreForBattle, choose
// which_battle and then run frames, because spawning and the result come with game time. Outcomes
// are read back from the arena's widgets and from the player's record.
TEST(BattleSceneTest, VersusPageGoesIntoTheSidePanel) {
    engine::Scene scene;
    engine::GameObject& canvas = scene.CreateGameObject("Canvas");
    engine::GameObject& panels = scene.CreateGameObject("SidePanels", &canvas);
    // The page and its Board and Search children exist before the build, so the pointer
    // comparisons below fail if the builder makes a page of its own instead of filling this one.
    engine::GameObject& page = scene.CreateGameObject("Versus", &panels);
    engine::GameObject& board = scene.CreateGameObject("Board", &page);
    engine::GameObject& search = scene.CreateGameObject("Search", &page);
    engine::GameObject& managers = scene.CreateGameObject("Managers");
    engine::GameObject& car = scene.CreateGameObject("Car");

    // Only the car is supplied; the builder must manage with empty road and building lists and
    // with null car content and effects.
    const game::BattleArenaParts parts =
        game::BuildBattleArena(scene, canvas, managers, {&car, {}, {}, nullptr, nullptr, nullptr});
    EXPECT_EQ(parts.versusPage, &page);
    EXPECT_EQ(&parts.offline->arka->transform().parent()->gameObject(), &board);
    EXPECT_EQ(&parts.offline->buttons[0]->transform().parent()->gameObject(), &search);
    // The slot numbers matter as well as the paths: slot 0 has to be the search button and slot 2
    // the cancel button.
    EXPECT_EQ(scene.Find("Canvas/SidePanels/Versus/Search/SearchButton"), parts.offline->buttons[0].Get());
    EXPECT_EQ(scene.Find("Canvas/SidePanels/Versus/Search/CancelButton"), parts.offline->buttons[2].Get());
    EXPECT_NE(scene.Find("Canvas/SidePanels/Versus/Challenges/Rows"), nullptr);
    EXPECT_EQ(managers.GetComponent<game::BattleArea>(), parts.arena);

    engine::GameObject* next = scene.Find("Canvas/BattleResult/Continue");
    ASSERT_NE(next, nullptr);
    const auto& bindings = next->GetComponent<engine::Button>()->onClick.bindings();
    // Exactly one binding, so a press runs one operation; the assertion also guards the indexing
    // that follows.
    ASSERT_EQ(bindings.size(), 1u);
    EXPECT_EQ(bindings[0].operation, "StartEveryThing");
    EXPECT_EQ(bindings[0].target.Get(), parts.arena);
    EXPECT_NE(scene.Find("Canvas/BattleOverlay/Countdown"), nullptr);
    EXPECT_NE(scene.Find("Canvas/VersusWaiting/Countdown"), nullptr);
    EXPECT_NE(parts.arena->Normal_SkyBox, nullptr);
    EXPECT_NE(parts.arena->Versus_SkyBox, nullptr);
    // The scene must be left under the normal sky, although the arena already holds the versus
    // one.
    EXPECT_EQ(scene.sky(), parts.arena->Normal_SkyBox.get());

    const engine::GameObject* enemy = scene.FindTemplate(game::kEnemyCarTemplateName);
    ASSERT_EQ(enemy, parts.enemyCar);
    EXPECT_TRUE(enemy->GetComponent<game::ZombieFollow>()->is_car);
    const auto* looks = enemy->GetComponent<game::Car_Appearance>();
    // Six of each, because which_car and which_hat pick an entry by index, 0 to 5.
    ASSERT_EQ(looks->car_appearances.size(), 6u);
    ASSERT_EQ(looks->hat_appearances.size(), 6u);
    for (const auto& model : looks->car_appearances) {
        ASSERT_EQ(model->transform().childCount(), 1u);
        EXPECT_EQ(model->transform().GetChild(0)->gameObject().tag(), game::Car_Appearance::kTopPositionTag);
    }
    const auto* weapon = enemy->GetComponent<game::EnemyAttack>();
    EXPECT_EQ(weapon->mermispawn.size(), 3u);
    EXPECT_EQ(weapon->mermi.Get(), parts.enemyBullet);
}

TEST(BattleSceneTest, OpponentShowsItsCarAndItsDeathIsAWin) {
    gametest::VersusWorld w;
    game::BattleReady battle;
    battle.IsBattleActive = true;
    battle.kendi_adi = "me";
    battle.versus_adi = "rival";
    battle.health = 50.0f;
    battle.defense = 1.0f;
    battle.attack_speed = 100.0f;
    // Car and hat get different indices, so mixing up the two fields would fail the loop below.
    battle.which_car = 2.0f;
    battle.which_hat = 4.0f;
    w.arena->PreapreForBattle(battle);
    w.arena->which_battle = game::BattleArea::kRandomBattle;
    // The opponent becomes a target at about 4 s, and the extra 0.2 s gets past that moment before
    // the tag is read.
    w.Run(4.2f);  // spawned at 3 s, a target one second later
    engine::GameObject* enemy = w.arena->enemyCar();
    ASSERT_NE(enemy, nullptr);
    EXPECT_EQ(enemy->tag(), "Enemy");
    const auto* looks = enemy->GetComponent<game::Car_Appearance>();
    // Exactly one model of each list may be active: car 2 and hat 4, with the other five of each
    // switched off.
    for (int i = 0; i < 6; ++i) {
        EXPECT_EQ(looks->car_appearances[i]->activeSelf(), i == 2) << i;
        EXPECT_EQ(looks->hat_appearances[i]->activeSelf(), i == 4) << i;
    }
    EXPECT_EQ(enemy->GetComponent<game::ZombieClass>()->name_text->text, "rival");

    // 60 damage exceeds the 50 health at a defense of 1, so one hit kills. The end of the battle
    // is already flagged when the call returns, with no frame in between.
    enemy->GetComponent<game::ZombieClass>()->DamageTaken(60.0f);
    EXPECT_TRUE(w.arena->is_battle_end);
    // The result text and the win count are checked after a further 2.1 s, not straight after the
    // kill.
    w.Run(2.1f);
    EXPECT_EQ(w.arena->win_or_lose_text->text, "You Win");
    EXPECT_FLOAT_EQ(w.record().offline_w, 1.0f);
}

// The arena in the whole game scene: the player's own weapon beats the opponent car, and
// leaving the result puts the car back on the road.
TEST(BattleSceneTest, BattleInTheWholeScene) {
    const game::ContentResult loaded = game::LoadContent(game::DefaultContentPath());
    ASSERT_TRUE(loaded.ok) << loaded.error;
    engine::Scene scene;
    game::Config config;
    game::BuildScene(scene, config, loaded.content);
    // The arena is built here only if the scene has none yet, so there are never two competing for
    // the same canvas and managers.
    if (scene.FindObjectOfType<game::Offline_versus>() == nullptr) {
        game::BattleArenaInputs inputs{scene.Find("Car"),
                                       {},
                                       {},
                                       &loaded.content.car,
                                       scene.FindTemplate("BloodEffect"),
                                       scene.FindTemplate("DeathEffect")};
        for (engine::Transform* road : scene.Find("Road")->transform().children())
            inputs.roads.push_back(&road->gameObject());
        for (engine::Transform* group : scene.Find("Buildings")->transform().children())
            inputs.buildings.push_back(&group->gameObject());
        game::BuildBattleArena(scene, *scene.Find("Canvas"), *scene.Find("Managers"), inputs);
    }
    scene.BeginPlay();
    scene.Frame(0.02f);
    ASSERT_NE(game::DataManager::instance, nullptr);
    // A fresh record replaces the one the scene came up with, so the points checked at the end
    // start from a new player's values.
    game::DataManager::instance->playerData = std::make_unique<game::SaveData>(game::NewPlayerSaveData());
    game::SaveData& record = *game::DataManager::instance->playerData;
    game::BattleArea& arena = *game::BattleArea::instance;
    // Copied before the battle, so the last check compares with where the car stood at the start,
    // whatever the field holds later.
    const engine::Vec3 carAtWake = arena.hold_old_pos;

    game::BattleReady battle;
    battle.IsBattleActive = true;
    battle.kendi_adi = "me";
    battle.versus_adi = "rival";
    // No damage is dealt by the test itself; the low health lets the player's own weapon finish
    // within the frame limit below.
    battle.health = 3.0f;
    battle.defense = 1.0f;
    battle.attack_speed = 1.0f;
    battle.bullet_multiple = 1.0f;
    battle.damage_2x = 1.0f;
    arena.PreapreForBattle(battle);
    arena.which_battle = game::BattleArea::kRandomBattle;
    // Stops as soon as the result panel shows, or after 1500 frames of 0.02 s, which is 30 s of
    // game time. The assertion after it tells a finished battle from a timeout.
    for (int i = 0; i < 1500 && !arena.win_or_lose_obj->activeSelf(); ++i) scene.Frame(0.02f);
    ASSERT_TRUE(arena.win_or_lose_obj->activeSelf());
    EXPECT_EQ(arena.win_or_lose_text->text, "You Win");
    EXPECT_FLOAT_EQ(record.offline_pts, 15.0f);

    // No frame runs after the click, so the car must be back and the panel hidden by the time the
    // button's operation returns.
    scene.Find("Canvas/BattleResult/Continue")->GetComponent<engine::Button>()->Click();
    EXPECT_EQ(scene.Find("Car")->transform().position(), carAtWake);
    EXPECT_FALSE(arena.win_or_lose_obj->activeSelf());
}

}  // namespace
