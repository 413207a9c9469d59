// BattleArea: the timeline of a battle, its result by kind and outcome, the clean-up afterwards.
#include "game/battle/battle_area.h"

#include <gtest/gtest.h>

#include <set>

#include "game/battle/enemy_attack.h"
#include "game/run/zombie_class.h"
#include "tests/game/battle/versus_world.h"

namespace {

using gametest::VersusWorld;

// An active record for a fight against "rival". Health and attack are parameters because the
// time-limit test needs an opponent that is very weak or very strong and does no damage.
game::BattleReady Opponent(float health = 500.0f, float attack = 200.0f) {
    game::BattleReady battle;
    battle.IsBattleActive = true;
    battle.kendi_adi = "me";
    battle.versus_adi = "rival";
    battle.health = health;
    battle.defense = 4.0f;
    battle.attack = attack;
    battle.attack_speed = 1.5f;
    battle.bullet_multiple = 2.0f;
    battle.damage_2x = 2.0f;
    battle.which_car = 3.0f;
    battle.which_hat = 4.0f;
    return battle;
}

TEST(BattleAreaTest, TimelineFromCountdownToFiring) {
    VersusWorld w;
    // Read before the battle starts, so the car is compared with where the arena point was and not
    // with a value the battle may have changed.
    const engine::Vec3 ownSpot = w.arena->TeleportPoints[0]->transform().position();
    w.arena->PreapreForBattle(Opponent());
    w.arena->which_battle = game::BattleArea::kRandomBattle;

    // At once: idle run stopped, car at the arena, overlay with names and 3, battle sky.
    EXPECT_TRUE(w.Shown(w.arena->battle_ui));
    EXPECT_EQ(w.arena->texts[0]->text, "me VS rival");
    EXPECT_EQ(w.arena->texts[2]->text, "3");
    EXPECT_EQ(w.car->transform().position(), ownSpot);
    EXPECT_EQ(w.scene->sky(), w.arena->Versus_SkyBox.get());
    EXPECT_FALSE(w.attack->Saldiri_Aktif);
    EXPECT_TRUE(w.features->stop_everything);
    EXPECT_EQ(w.arena->keep_the_versus_name, "rival");

    std::set<std::string> shown;
    // 59 frames of 0.05 s are 2.95 s, just short of the three-second countdown. The set keeps one
    // copy of each text, so it shows which numbers appeared, not in what order or for how long.
    // "0" belongs to it: the overlay is still up in the last part of the countdown.
    for (int i = 0; i < 59; ++i) {  // 2.95 s
        w.scene->Frame(0.05f);
        shown.insert(w.arena->texts[2]->text);
    }
    EXPECT_EQ(shown, (std::set<std::string>{"3", "2", "1", "0"}));
    EXPECT_TRUE(w.Shown(w.arena->battle_ui));
    EXPECT_EQ(w.arena->enemyCar(), nullptr);

    // Brings the total to 3.05 s. The overlay goes, firing starts and the opponent's car appears
    // only now.
    w.Run(0.1f);  // 3 s passed
    EXPECT_FALSE(w.Shown(w.arena->battle_ui));
    EXPECT_TRUE(w.attack->Saldiri_Aktif);
    engine::GameObject* enemy = w.arena->enemyCar();
    ASSERT_NE(enemy, nullptr);
    EXPECT_EQ(enemy->transform().position(), w.arena->TeleportPoints[1]->transform().position());
    auto* zombie = enemy->GetComponent<game::ZombieClass>();
    EXPECT_TRUE(zombie->is_car);
    EXPECT_FLOAT_EQ(zombie->Health, 500.0f);
    // Health, First_health and the bar's maximum all have to be 500, or the bar would not start
    // full.
    EXPECT_FLOAT_EQ(zombie->First_health, 500.0f);
    EXPECT_FLOAT_EQ(zombie->Defense, 4.0f);
    EXPECT_FLOAT_EQ(zombie->healthbar->maxValue, 500.0f);
    EXPECT_EQ(zombie->car_name, "rival");
    auto* weapon = enemy->GetComponent<game::EnemyAttack>();
    // 200 in the record becomes 20 on the weapon. The other values checked here are taken over
    // unscaled.
    EXPECT_FLOAT_EQ(weapon->attack, 20.0f);  // a tenth of the opponent's attack
    EXPECT_FLOAT_EQ(weapon->attack_speed, 1.5f);
    EXPECT_FLOAT_EQ(weapon->bullet_multiple, 2.0f);
    EXPECT_FLOAT_EQ(weapon->damage_2x, 2.0f);
    EXPECT_TRUE(w.health->health_Slider->gameObject().activeSelf());
    // The player's car enters the fight at full health, whatever the idle run had left of it.
    EXPECT_FLOAT_EQ(w.health->Car_Health, w.features->Calculate_All_Health_Void());
}

TEST(BattleAreaTest, InactiveRecordStartsNothing) {
    VersusWorld w;
    const engine::Vec3 before = w.car->transform().position();
    const engine::SkyMaterial* sky = w.scene->sky();
    game::BattleReady battle = Opponent();
    battle.IsBattleActive = false;
    w.arena->PreapreForBattle(battle);
    // Longer than the countdown, so a battle that had started by mistake would have put its car in
    // the arena by now.
    w.Run(3.5f, 0.5f);
    EXPECT_FALSE(w.Shown(w.arena->battle_ui));
    EXPECT_EQ(w.arena->enemyCar(), nullptr);
    EXPECT_EQ(w.scene->sky(), sky);
    EXPECT_TRUE(w.attack->Saldiri_Aktif);
    EXPECT_NE(w.car->transform().position(), before);  // still driving the road
}

TEST(BattleAreaTest, MissingSkyWarnsAndKeepsTheSky) {
    VersusWorld w;
    const engine::SkyMaterial* sky = w.scene->sky();
    w.arena->ChangeSkybox(nullptr);
    EXPECT_EQ(w.scene->sky(), sky);
    EXPECT_TRUE(w.log.Contains("Skybox material not set."));
}

// The inputs, then what the panel shows, then the record and the requests. For whichBattle, 2 is a
// random opponent, 1 a friend and 0 no kind; for winOrLose, 1 is a win and 2 a loss. The last five
// values are points, wins, losses, mission wins and declines.
struct ResultCase {
    const char* label;
    int whichBattle;
    float winOrLose;
    float pointsBefore;
    bool panelShown;
    const char* caption;
    const char* points;
    bool pointsLineShown;
    float pointsAfter, wins, losses, missionWins;
    int declines;
};

class BattleResultTest : public ::testing::TestWithParam<ResultCase> {};

TEST_P(BattleResultTest, PanelRecordAndRequests) {
    const ResultCase& c = GetParam();
    VersusWorld w;
    // Set before the battle starts, so that the result is worked out from these points.
    w.record().offline_pts = c.pointsBefore;
    w.arena->PreapreForBattle(Opponent());
    w.arena->which_battle = c.whichBattle;
    // Past the countdown, because the result needs an opponent's car on the field.
    w.Run(3.2f);
    ASSERT_NE(w.arena->enemyCar(), nullptr);
    w.arena->Send_Notif(c.winOrLose);
    EXPECT_TRUE(w.arena->is_battle_end);
    // The two runs bracket the two-second delay: still hidden at 1.9 s, decided at 2.1 s. The
    // battle itself already counts as ended at once, before the panel appears.
    w.Run(1.9f);
    EXPECT_FALSE(w.Shown(w.arena->win_or_lose_obj));  // two seconds later
    w.Run(0.2f);

    EXPECT_EQ(w.Shown(w.arena->win_or_lose_obj), c.panelShown);
    EXPECT_FLOAT_EQ(w.record().offline_pts, c.pointsAfter);
    EXPECT_FLOAT_EQ(w.record().offline_w, c.wins);
    EXPECT_FLOAT_EQ(w.record().offline_l, c.losses);
    EXPECT_FLOAT_EQ(w.record().mission_battle_win, c.missionWins);
    EXPECT_EQ(w.Forms("versus_decline").size(), static_cast<std::size_t>(c.declines));
    if (c.declines > 0) {
        EXPECT_EQ(gametest::FieldOf(w.Forms("versus_decline")[0], "friend_name"), "rival");
    }
    // Without a kind there is no panel, so its texts and colour say nothing; the record and the
    // requests were checked above.
    if (!c.panelShown) return;
    EXPECT_EQ(w.arena->win_or_lose_text->text, c.caption);
    const engine::Color color = w.arena->win_or_lose_text->color;
    const engine::Color expected =
        c.winOrLose == 1.0f ? game::BattleArea::kWinColor : game::BattleArea::kLoseColor;
    EXPECT_FLOAT_EQ(color.r, expected.r);
    EXPECT_FLOAT_EQ(color.g, expected.g);
    EXPECT_EQ(w.arena->pts_text->text, c.points);
    EXPECT_EQ(w.Shown(w.arena->offline_obj), c.pointsLineShown);
    EXPECT_EQ(w.arena->versus_name_for_win_or_lose->text, "vs rival");
}

// A random battle moves the points by 15 but not below zero: a loss takes 30 to 15 and leaves 0 at
// 0, though the caption reads "-15 pts" both times. A random win also counts as a mission win. A
// battle with a friend changes neither points nor counts and sends one decline that names the
// rival, whether won or lost.
INSTANTIATE_TEST_SUITE_P(
    Outcomes, BattleResultTest,
    ::testing::Values(
        ResultCase{"RandomWinFromZero", 2, 1.0f, 0.0f, true, "You Win", "+15 pts", true, 15, 1, 0, 1, 0},
        ResultCase{"RandomLossAtZero", 2, 2.0f, 0.0f, true, "You Lose", "-15 pts", true, 0, 0, 1, 0, 0},
        ResultCase{"RandomLossAtThirty", 2, 2.0f, 30.0f, true, "You Lose", "-15 pts", true, 15, 0, 1, 0, 0},
        ResultCase{"FriendWin", 1, 1.0f, 30.0f, true, "You Win", "", false, 30, 0, 0, 0, 1},
        ResultCase{"FriendLoss", 1, 2.0f, 30.0f, true, "You Lose", "", false, 30, 0, 0, 0, 1},
        ResultCase{"NoKind", 0, 1.0f, 30.0f, false, "", "", false, 30, 0, 0, 0, 0}),
    [](const auto& info) { return std::string(info.param.label); });

TEST(BattleAreaTest, LossDestroysTheOpponentCar) {
    VersusWorld w;
    w.arena->PreapreForBattle(Opponent());
    w.arena->which_battle = game::BattleArea::kRandomBattle;
    w.Run(3.2f);
    // Held as a Ref so that the destruction can be observed afterwards; enemyCar() gives a plain
    // pointer.
    engine::Ref<engine::GameObject> enemy = w.arena->enemyCar();
    ASSERT_TRUE(enemy);
    w.arena->Send_Notif(2.0f);
    w.Run(3.0f);
    EXPECT_FALSE(enemy);
    EXPECT_FLOAT_EQ(w.record().offline_l, 1.0f);
}

// A fight in which neither car is destroyed ends at the time limit; the car with more health
// left wins.
TEST(BattleAreaTest, TimeLimitDecidesOnHealthLeft) {
    // The healths lie far below and far above that of the player's car, so the outcome does not
    // depend on its exact value.
    struct Case {
        const char* what;
        float opponentHealth;
        bool won;
    } cases[] = {
        {"opponent weaker", 1.0f, true},
        {"opponent stronger", 1e9f, false},
    };
    for (const Case& c : cases) {
        VersusWorld w;
        w.arena->PreapreForBattle(Opponent(c.opponentHealth, 0.0f));
        w.arena->which_battle = game::BattleArea::kRandomBattle;
        w.Run(3.2f);
        engine::Ref<engine::GameObject> enemy = w.arena->enemyCar();
        ASSERT_TRUE(enemy) << c.what;
        // Neither car fires: only the time limit can end this fight.
        w.attack->Saldiri_Aktif = false;
        // Set after the countdown, because the start of the fight is what turns firing on.
        enemy->GetComponent<game::EnemyAttack>()->Saldiri_Aktif = false;
        // The limit counts from the start of the fight, about 0.2 s before this line. This run
        // therefore stops some 0.8 s short of it, and the next one goes about 0.7 s past it.
        w.Run(game::BattleArea::kBattleTimeLimitSeconds - 1.0f, 0.5f);
        EXPECT_FALSE(w.arena->is_battle_end) << c.what;
        w.Run(1.5f, 0.5f);
        EXPECT_TRUE(w.arena->is_battle_end) << c.what;
        // Covers the two seconds between the end of the fight and its result, when the record and
        // the caption are written.
        w.Run(3.0f);
        EXPECT_FALSE(enemy) << c.what;
        EXPECT_FLOAT_EQ(w.record().offline_w, c.won ? 1.0f : 0.0f) << c.what;
        EXPECT_FLOAT_EQ(w.record().offline_l, c.won ? 0.0f : 1.0f) << c.what;
        EXPECT_EQ(w.arena->win_or_lose_text->text, c.won ? "You Win" : "You Lose") << c.what;
    }
}

TEST(BattleAreaTest, LeavingTheResultRestoresTheIdleRun) {
    VersusWorld w;
    // The arena noted these places when it woke. They are copied here so that the comparison does
    // not rest on fields the battle could change.
    const engine::Vec3 carAtWake = w.arena->hold_old_pos;
    const engine::Vec3 roadAtWake = w.arena->firstpos_roads[1];
    const engine::Vec3 buildingAtWake = w.arena->firstpos_evler[0];
    w.arena->PreapreForBattle(Opponent());
    w.arena->which_battle = game::BattleArea::kRandomBattle;
    w.Run(3.2f);
    // Moves a road and a building far off, as a long drive would, so that their return to the
    // noted places is visible.
    w.roads[1]->transform().SetPosition({0.0f, 0.0f, 900.0f});
    w.buildings[0]->transform().SetPosition({12.0f, 0.0f, 700.0f});
    w.arena->Send_Notif(1.0f);
    w.Run(2.2f);

    // Called after the result panel is up, as when the player leaves it. It has to undo all that
    // the start of the battle changed: car, sky, firing, the stop flags and the health bar. A flag
    // left set would keep the idle run standing.
    w.arena->StartEveryThing();
    EXPECT_EQ(w.car->transform().position(), carAtWake);
    EXPECT_EQ(w.roads[1]->transform().position(), roadAtWake);
    EXPECT_EQ(w.buildings[0]->transform().position(), buildingAtWake);
    EXPECT_FALSE(w.Shown(w.arena->win_or_lose_obj));
    EXPECT_EQ(w.scene->sky(), w.arena->Normal_SkyBox.get());
    EXPECT_TRUE(w.attack->Saldiri_Aktif);
    EXPECT_FALSE(w.features->stop_everything);
    EXPECT_FALSE(w.zombies->Stop_Everything);
    EXPECT_FALSE(w.health->health_Slider->gameObject().activeSelf());
    EXPECT_TRUE(w.arena->is_battle_end);  // until the next battle
    // A short run lets the request go out. Exactly one is expected, and it names the opponent
    // whose request is to be deleted.
    w.Run(0.1f);
    ASSERT_EQ(w.Forms("versus_request_delete").size(), 1u);
    EXPECT_EQ(gametest::FieldOf(w.Forms("versus_request_delete")[0], "friend_name"), "rival");
}

}  // namespace
