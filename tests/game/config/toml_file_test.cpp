// The one TOML reader: a table from good text, and parse errors with the line at fault (none
// for a file that could not be read).
#include "game/config/toml_file.h"

#include <gtest/gtest.h>

#include <string>

namespace game {
namespace {

TEST(TomlFile, TextGivesItsTableOrTheErrorWithItsLine) {
    struct Case {
        const char* text;
        bool ok;
        std::size_t line;
    };
    const Case cases[] = {
        {"a = 1\nb = \"x\"\n", true, 0},
        {"a = \n", false, 1},
        {"a = 1\n[b\n", false, 2},
    };
    for (const Case& c : cases) {
        TomlParseError error;
        auto table = ParseToml(c.text, "game.toml", error);
        ASSERT_EQ(table.has_value(), c.ok) << c.text;
        if (c.ok) {
            EXPECT_EQ((*table)["a"].value_or(0), 1) << c.text;
        } else {
            EXPECT_EQ(error.line, c.line) << c.text;
            EXPECT_FALSE(error.what.empty()) << c.text;
        }
    }
}

TEST(TomlFile, AFileThatCannotBeReadIsAnErrorWithoutALine) {
    TomlParseError error;
    EXPECT_FALSE(ParseTomlFile("/nonexistent/settings.toml", error).has_value());
    EXPECT_EQ(error.line, 0u);
    EXPECT_FALSE(error.what.empty());
}

}  // namespace
}  // namespace game
