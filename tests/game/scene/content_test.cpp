// Tests of the content loader: the shipped file loads, a bad or missing value is refused with
// its key named, and the level rules make a game that keeps growing.
#include "game/scene/content.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>

namespace {

// Tests the content loader against the shipped file, against copies of it with one value spoiled,
// and against the level formulas that turn its numbers into zombies and bosses. The bad-value
// tests read the raw text through this helper, edit it and parse it in memory, so the file on disk
// stays untouched. The level tests load the file through a fixture and compare neighbouring levels
// instead of fixed numbers, which leaves room to retune the balance.
std::string ShippedText() {
    std::ifstream file(game::DefaultContentPath());
    std::ostringstream text;
    text << file.rdbuf();
    return text.str();
}

TEST(Content, ShippedFileLoads) {
    const game::ContentResult result = game::LoadContent(game::DefaultContentPath());
    ASSERT_TRUE(result.ok) << result.error;
    const game::Content& c = result.content;
    // A floor, not an exact count: the 31 levels of the shipped file pass, while the 12 tried in
    // the table below are refused.
    EXPECT_GE(c.zombies.levels, 21);
    // One entry for each bracket, 0 to 3, that the boss test passes to BossValues.
    EXPECT_EQ(c.bosses.levels.size(), 4u);
    EXPECT_EQ(c.car.muzzles.size(), 3u);
    EXPECT_EQ(c.car.models.size(), 6u);
    EXPECT_EQ(c.car.hats.size(), 6u);
    EXPECT_FALSE(c.spawn.lanes.empty());
    EXPECT_GT(c.spawn.ahead, 0.0f);
}

TEST(Content, MissingFileIsAnError) {
    const game::ContentResult result = game::LoadContent("/nonexistent/game.toml");
    EXPECT_FALSE(result.ok);
    EXPECT_NE(result.error.find("/nonexistent/game.toml"), std::string::npos);
}

// One edit of the shipped text and the key the error must name.
struct BadValue {
    // Becomes the test's name with spaces turned into underscores, so it must be unique in the
    // table and otherwise hold only letters, digits and underscores.
    const char* what;
    // Must occur word for word in the shipped file. The first occurrence is the one replaced, so
    // it needs enough context to hit the right place.
    const char* from;
    // An empty text deletes the passage, which is how a missing key or a missing list entry is
    // made.
    const char* to;
    // Dotted path with zero-based indices: bosses.levels[3] is the fourth boss level.
    const char* key;
};

class ContentBadValue : public testing::TestWithParam<BadValue> {};

TEST_P(ContentBadValue, IsRefusedNamingTheKey) {
    const BadValue& bad = GetParam();
    std::string text = ShippedText();
    const std::size_t at = text.find(bad.from);
    // If the shipped file is retuned and a row no longer matches, the test stops here and prints
    // the text it looked for, rather than parsing an unedited file.
    ASSERT_NE(at, std::string::npos) << bad.from;
    text.replace(at, std::string(bad.from).size(), bad.to);
    const game::ContentResult result = game::ParseContent(text, "game.toml");
    EXPECT_FALSE(result.ok);
    // The colon after the key makes the match exact at its end: an error for car.body.kind would
    // not satisfy a row that expects car.body.
    EXPECT_NE(result.error.find(std::string("game.toml: ") + bad.key + ":"), std::string::npos)
        << result.error;
}

// Some rows are wrong only in relation to other values: boss level 99 lies beyond the 31 levels,
// and a max_speed of 1.0 falls below the base speed. The muzzle row drops the first of three
// entries and the hat row one of six. The color row includes the start of the next color to find
// its place, and spoils the first channel of the second color.
INSTANTIATE_TEST_SUITE_P(
    Table, ContentBadValue,
    testing::Values(BadValue{"negative health", "health = 25.0", "health = -1.0", "zombies.health"},
                    BadValue{"too few levels", "levels = 31", "levels = 12", "zombies.levels"},
                    BadValue{"text for a number", "speed = 40.0", "speed = \"fast\"", "bullet.speed"},
                    BadValue{"missing key", "stand_off = 0.3", "", "bullet.stand_off"},
                    BadValue{"two muzzles", "muzzles = [[-0.6, 1.3, 2.1], ", "muzzles = [", "car.muzzles"},
                    BadValue{"unknown shape", "body = { kind = \"box\"", "body = { kind = \"cone\"",
                             "car.body.kind"},
                    BadValue{"color out of range", "[0.25, 0.25, 0.27], [0.22", "[2.5, 0.25, 0.27], [0.22",
                             "road.colors[1][0]"},
                    BadValue{"boss beyond the last level", "levels = [4, 8, 12, 16]",
                             "levels = [4, 8, 12, 99]", "bosses.levels[3]"},
                    BadValue{"max below base", "max_speed = 3.0", "max_speed = 1.0", "zombies.max_speed"},
                    BadValue{"five hats",
                             "  { kind = \"sphere\", size = [0.9, 0.5, 0.9], color = [0.95, 0.95, 0.95] },\n",
                             "", "car.hats"}),
    [](const testing::TestParamInfo<BadValue>& info) {
        // GoogleTest does not accept spaces in parameter names, so "negative health" becomes
        // negative_health.
        std::string name = info.param.what;
        for (char& ch : name)
            if (ch == ' ') ch = '_';
        return name;
    });

TEST(Content, SyntaxErrorNamesTheLine) {
    const game::ContentResult result = game::ParseContent("[car]\nstart_position = [0, 0\n", "game.toml");
    EXPECT_FALSE(result.ok);
    EXPECT_EQ(result.error.rfind("game.toml:2:", 0), 0u) << result.error;
}

// ---- level rules

class ContentLevels : public testing::Test {
protected:
    // A fatal failure in SetUp makes GoogleTest skip the test body, so no level test runs on
    // content that did not load.
    void SetUp() override {
        game::ContentResult result = game::LoadContent(game::DefaultContentPath());
        ASSERT_TRUE(result.ok) << result.error;
        content = result.content;
    }
    game::Content content;
};

TEST_F(ContentLevels, LevelOneTakesTheBaseValues) {
    const game::ZombieLevelValues one = game::ZombieValuesForLevel(content.zombies, 1);
    EXPECT_FLOAT_EQ(one.health, content.zombies.health);
    EXPECT_FLOAT_EQ(one.gold, content.zombies.gold);
    EXPECT_FLOAT_EQ(one.score, content.zombies.score);
    EXPECT_FLOAT_EQ(one.speed, content.zombies.speed);
}

TEST_F(ContentLevels, EveryLevelIsTougherAndPaysMore) {
    // The first pass compares level 1 with level 0, so level 0 has to lie below the base values.
    // With 31 levels the loop covers 0 to 30.
    for (int level = 1; level < content.zombies.levels; ++level) {
        const game::ZombieLevelValues before = game::ZombieValuesForLevel(content.zombies, level - 1);
        const game::ZombieLevelValues now = game::ZombieValuesForLevel(content.zombies, level);
        EXPECT_GT(now.health, before.health) << "level " << level;
        EXPECT_GT(now.gold, before.gold) << "level " << level;
        EXPECT_GT(now.score, before.score) << "level " << level;
        // Speed may stay equal because it is capped at maxSpeed; health, gold and score must rise
        // strictly at every step.
        EXPECT_GE(now.speed, before.speed) << "level " << level;
        EXPECT_LE(now.speed, content.zombies.maxSpeed) << "level " << level;
        EXPECT_LE(now.scale, content.zombies.maxScale) << "level " << level;
    }
}

TEST_F(ContentLevels, BossesAreLargerSlowerAndRicherThanTheirLevel) {
    for (int bracket = 0; bracket < 4; ++bracket) {
        const game::ZombieLevelValues boss = game::BossValues(content, bracket);
        // A boss is measured against the ordinary zombie of its own level: bracket 2 of the
        // shipped list [4, 8, 12, 16] is compared with level 12.
        const game::ZombieLevelValues regular =
            game::ZombieValuesForLevel(content.zombies, content.bosses.levels[bracket]);
        EXPECT_GT(boss.health, regular.health) << bracket;
        EXPECT_LT(boss.speed, regular.speed) << bracket;
        EXPECT_GT(boss.gold, regular.gold) << bracket;
        EXPECT_GT(boss.score, regular.score) << bracket;
        EXPECT_GT(boss.scale, regular.scale) << bracket;
    }
}

}  // namespace
