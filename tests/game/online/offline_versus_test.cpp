// Offline_versus: the search phase and its cancel, an unusable opponent record, a failed
// search, the board rows.
#include "game/online/offline_versus.h"

#include <gtest/gtest.h>

#include "game/battle/enemy_attack.h"
#include "game/online/protocol_client.h"
#include "game/run/zombie_class.h"
#include "game/ui/ui_manager.h"
#include "tests/game/battle/versus_world.h"

namespace {

using gametest::VersusWorld;

// ---- search

class SearchTest : public ::testing::Test {
protected:
    bool Searching() const {
        return w.Shown(w.offline->buttons[1]) && w.Shown(w.offline->buttons[2]) &&
               !w.Shown(w.offline->buttons[0]);
    }
    bool Idle() const {
        return !w.Shown(w.offline->buttons[1]) && !w.Shown(w.offline->buttons[2]) &&
               w.Shown(w.offline->buttons[0]);
    }
    VersusWorld w;
};

TEST_F(SearchTest, ReplyStartsARandomBattleAfterFourSeconds) {
    w.Reply("Search_Battle", "0;5;1234;2;3;1;rival;4;5");
    EXPECT_TRUE(Idle());
    w.offline->Search_Battle();
    w.Run(0.1f);
    ASSERT_EQ(w.Forms("Search_Battle").size(), 1u);
    EXPECT_EQ(w.Forms("Search_Battle")[0],
              (platform::FormFields{{"unity", "Search_Battle"}, {"kullaniciadi", "me"}}));
    EXPECT_TRUE(Searching());
    w.Run(3.8f);
    EXPECT_FALSE(w.Shown(w.arena->battle_ui));
    w.Run(0.2f);
    EXPECT_TRUE(w.Shown(w.arena->battle_ui));
    EXPECT_EQ(w.arena->which_battle, game::BattleArea::kRandomBattle);
    EXPECT_TRUE(w.offline->cancel);
    EXPECT_TRUE(Idle());

    w.Run(3.1f);
    engine::GameObject* enemy = w.arena->enemyCar();
    ASSERT_NE(enemy, nullptr);
    EXPECT_FLOAT_EQ(enemy->GetComponent<game::ZombieClass>()->Health, 100.0f);
    EXPECT_FLOAT_EQ(enemy->GetComponent<game::EnemyAttack>()->attack, 12.3f);  // 1234 / 10 / 10
}

TEST_F(SearchTest, CancelWithinTheFourSeconds) {
    w.Reply("Search_Battle", "0;5;1234;2;3;1;rival;4;5");
    w.offline->Search_Battle();
    w.Run(2.0f);
    w.offline->Cancel_Battle();
    EXPECT_TRUE(Idle());
    w.Run(3.0f);
    EXPECT_TRUE(Idle());
    EXPECT_EQ(w.arena->which_battle, 0);
    EXPECT_FALSE(w.Shown(w.arena->battle_ui));
}

TEST_F(SearchTest, UnusableRecordPutsTheSearchButtonBack) {
    w.Reply("Search_Battle", "100;5;x;2;3;1;rival;4;5");
    w.offline->Search_Battle();
    w.Run(4.2f);
    EXPECT_TRUE(Idle());
    EXPECT_EQ(w.offline->messageText->text, game::Offline_versus::kUnusableRecordMessage);
    EXPECT_EQ(w.arena->which_battle, 0);
    EXPECT_FALSE(w.Shown(w.arena->battle_ui));
}

TEST_F(SearchTest, FailedSearchChangesNothingAndLogsNothing) {
    w.Reply("Search_Battle", {{500, "0;5;1234;2;3;1;rival;4;5"}});
    w.log.Clear();
    w.offline->Search_Battle();
    w.Run(4.5f);
    EXPECT_TRUE(Idle());
    EXPECT_EQ(w.arena->which_battle, 0);
    for (const auto& line : w.log.lines()) EXPECT_NE(line.level, engine::LogLevel::Error) << line.text;
}

// ---- board

TEST_F(SearchTest, OwnNumbersInGroupedIntegerForm) {
    engine::GameObject& display = w.scene->CreateGameObject("Display");
    auto& ui = display.AddComponent<game::UIManager>();
    engine::Text* texts[3];
    for (engine::Text*& text : texts)
        text = &w.scene->CreateGameObject("Number", &display).AddComponent<engine::Text>();
    ui.offline_pts = texts[0];
    ui.offline_win = texts[1];
    ui.offline_lose = texts[2];
    w.record().offline_pts = 1545.0f;
    w.record().offline_w = 103.0f;
    w.record().offline_l = 2.0f;
    w.offline->Take_Datas();
    EXPECT_EQ(texts[0]->text, "1,545");
    EXPECT_EQ(texts[1]->text, "103");
    EXPECT_EQ(texts[2]->text, "2");
}

TEST_F(SearchTest, BoardRowsRankedInReplyOrder) {
    w.Reply("Take_Offline_Data_All", "ann;1500;bob;1.5E+03;;carl;abc;dora");
    w.offline->Take_Datas_All();
    w.Run(0.1f);
    const auto rows = w.offline->arka->transform().children();
    ASSERT_EQ(rows.size(), 3u);
    auto text = [&](std::size_t row, std::string_view child) {
        for (engine::Transform* c : rows[row]->children())
            if (c->gameObject().name() == child) return c->gameObject().GetComponent<engine::Text>()->text;
        return std::string("<none>");
    };
    EXPECT_EQ(text(0, "rank"), "1.");
    EXPECT_EQ(text(0, "name"), "ann");
    EXPECT_EQ(text(0, "score"), "1,500");
    EXPECT_EQ(text(1, "rank"), "2.");
    EXPECT_EQ(text(1, "score"), "1,500");
    EXPECT_EQ(text(2, "name"), "carl");
    EXPECT_EQ(text(2, "score"), "0");
    EXPECT_EQ(w.offline->datas_all.size(), 7u);

    w.Reply("Take_Offline_Data_All", {{404, ""}});
    w.offline->Take_Datas_All();
    w.Run(0.1f);
    EXPECT_EQ(w.offline->arka->transform().children().size(), 3u);  // a failure keeps the rows
}

}  // namespace
