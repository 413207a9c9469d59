// Tests of the interface's look: the shipped file loads with the colors and sizes the screens
// were drawn with, and a broken entry is an error naming the file and its key.
#include "game/scene/interface_look.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>

namespace game {
namespace {

// The parsing tests keep no fixture files: ShippedText reads the shipped file, WithLine swaps one
// of its lines, and ParseInterfaceLook gets the result with a source name chosen by the test. A
// broken case therefore differs from the shipped text in a single line. The shipped values and the
// missing file are tested through LoadInterfaceLook, which takes a path.
std::string ShippedText() {
    std::ifstream file(DefaultInterfaceLookPath());
    std::stringstream text;
    text << file.rdbuf();
    return text.str();
}

// The shipped text with the first line starting `prefix` replaced by `line` (dropped if empty).
std::string WithLine(const std::string& prefix, const std::string& line) {
    std::string text = ShippedText();
    // The newline in front ties the match to the start of a line, so a key inside a comment or a
    // longer name is passed over.
    const std::size_t at = text.find("\n" + prefix);
    // Without a match the text comes back unchanged, so a broken case whose key was renamed parses
    // the intact file.
    if (at == std::string::npos) return text;
    const std::size_t end = text.find('\n', at + 1);
    // Replacing from at + 1 keeps the newline before the line, and the count reaches through the
    // one that ends it: at 10 and end 25 remove the 15 characters 11 to 25. For a last line with
    // no newline, end is npos and the count is cut off at the end of the text.
    text.replace(at + 1, end - at, line.empty() ? "" : line + "\n");
    return text;
}

TEST(InterfaceLookTest, ShippedFileLoadsTheColorsAndSizesOfTheScreens) {
    const InterfaceLookResult loaded = LoadInterfaceLook(DefaultInterfaceLookPath());
    ASSERT_TRUE(loaded.ok) << loaded.error;
    const InterfaceLook& look = loaded.content;
    EXPECT_EQ(look.panel, (engine::Color{0.06f, 0.07f, 0.10f, 0.96f}));
    EXPECT_EQ(look.button, (engine::Color{0.95f, 0.75f, 0.20f, 1.0f}));
    EXPECT_EQ(look.coin, (engine::Color{1.0f, 0.82f, 0.25f, 1.0f}));
    EXPECT_EQ(look.text, (engine::Color{1.0f, 1.0f, 1.0f, 1.0f}));
    EXPECT_EQ(look.captionSize, 40);
    EXPECT_EQ(look.titleSize, 96);
}

TEST(InterfaceLookTest, ThreeChannelsAreOpaque) {
    // The last channel is written as the integer 1, so this also needs whole numbers to be
    // accepted among fractions.
    const InterfaceLookResult loaded = ParseInterfaceLook(WithLine("gem =", "gem = [0.5, 0.25, 1]"), "look");
    ASSERT_TRUE(loaded.ok) << loaded.error;
    EXPECT_EQ(loaded.content.gem, (engine::Color{0.5f, 0.25f, 1.0f, 1.0f}));
}

TEST(InterfaceLookTest, AMissingFileNamesItself) {
    const InterfaceLookResult loaded = LoadInterfaceLook("/nonexistent/interface.toml");
    EXPECT_FALSE(loaded.ok);
    EXPECT_NE(loaded.error.find("/nonexistent/interface.toml"), std::string::npos) << loaded.error;
}

struct BrokenCase {
    const char* label;
    const char* prefix;  // the shipped line to replace
    const char* line;    // its replacement, empty to drop it
    const char* expected;
};

class BrokenLookTest : public ::testing::TestWithParam<BrokenCase> {};

TEST_P(BrokenLookTest, NamesTheSourceAndTheKey) {
    const BrokenCase& c = GetParam();
    const InterfaceLookResult loaded = ParseInterfaceLook(WithLine(c.prefix, c.line), "interface.toml");
    EXPECT_FALSE(loaded.ok);
    // Searching backwards from position 0 can match only at the start, so the error has to begin
    // with the expected text.
    EXPECT_EQ(loaded.error.rfind(c.expected, 0), 0u) << loaded.error;
}

// ZeroSize has the value in its prefix, so a new shipped hint size needs a new prefix here as
// well. NotToml expects the source name alone, because the damaged line is a table header and not
// a key.
INSTANTIATE_TEST_SUITE_P(
    Keys, BrokenLookTest,
    ::testing::Values(
        BrokenCase{"MissingColor", "coin =", "", "interface.toml: colors.coin: missing"},
        BrokenCase{"ChannelAboveOne", "bar =", "bar = [0.1, 1.5, 0.1, 1.0]",
                   "interface.toml: colors.bar: must be"},
        BrokenCase{"TooFewChannels", "dim =", "dim = [0.0, 0.0]", "interface.toml: colors.dim: must be"},
        BrokenCase{"ColorAsText", "panel =", "panel = \"dark\"", "interface.toml: colors.panel: must be"},
        BrokenCase{"MissingSize", "caption =", "", "interface.toml: sizes.caption: missing"},
        BrokenCase{"FractionalSize", "title =", "title = 96.5", "interface.toml: sizes.title: must be"},
        BrokenCase{"ZeroSize", "hint = 32", "hint = 0", "interface.toml: sizes.hint: must be"},
        BrokenCase{"NotToml", "[sizes]", "[sizes", "interface.toml:"}),
    [](const auto& info) { return std::string(info.param.label); });

}  // namespace
}  // namespace game
