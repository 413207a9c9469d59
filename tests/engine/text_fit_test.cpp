// Texts fitted to their rectangles: kept at size when they fit, shrunk to fit down to the
// smallest size, then cut with an ellipsis; lines break only between words, only when asked.
#include "engine/text_fit.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/widgets.h"

namespace engine {
namespace {

// Every character (code point) is half the font size wide.
float HalfEm(std::string_view line, float pixels) {
    int characters = 0;
    for (char c : line) characters += (static_cast<unsigned char>(c) & 0xC0) != 0x80 ? 1 : 0;
    return 0.5f * pixels * static_cast<float>(characters);
}

struct FitCase {
    const char* name;
    std::string text;
    Vec2 box;
    float pixels, minPixels;
    bool wrap;
    std::vector<std::string> lines;
    float drawnAt;  // 0: just below `pixels`, found by the search
    bool ellipsized;
};

TEST(TextFit, ShrinksThenCutsAndNeverBreaksAWord) {
    const FitCase cases[] = {
        {"fits as it is", "Claim", {100, 30}, 20, 10, false, {"Claim"}, 20, false},
        // 10 characters at 20 px are 100 px: 80 px holds them at 16.
        {"shrinks to the width", "Rankings!!", {80, 30}, 20, 10, false, {"Rankings!!"}, 16, false},
        {"wraps between words", "one two three", {80, 100}, 20, 10, true, {"one two", "three"}, 20, false},
        {"no wrap unless asked", "one two three", {80, 100}, 20, 10, false, {"one two three"}, 0, false},
        // A word wider than the box at the smallest size is cut, not broken over lines.
        {"cuts a long word", "Requestsssss", {50, 100}, 20, 10, true, {"Requestss\u2026"}, 10, true},
        {"cuts lines past the height", "aa bb cc dd", {30, 12}, 20, 10, true, {"aa bb\u2026"}, 10, true},
        {"keeps line breaks", "a\nb", {100, 100}, 20, 10, false, {"a", "b"}, 20, false},
    };
    for (const FitCase& c : cases) {
        SCOPED_TRACE(c.name);
        const FittedText fitted = FitText(c.text, c.box, c.pixels, c.minPixels, c.wrap, HalfEm);
        EXPECT_EQ(fitted.lines, c.lines);
        EXPECT_EQ(fitted.ellipsized, c.ellipsized);
        if (c.drawnAt > 0.0f)
            EXPECT_NEAR(fitted.pixels, c.drawnAt, 0.3f);
        else
            EXPECT_LT(fitted.pixels, c.pixels);
        if (!c.ellipsized) {
            EXPECT_LE(fitted.size.x, c.box.x + 0.01f);
            EXPECT_LE(fitted.size.y, c.box.y + 0.01f);
        }
        for (const std::string& line : fitted.lines) EXPECT_LE(HalfEm(line, fitted.pixels), c.box.x + 0.01f);
    }
}

TEST(TextFit, AWidgetShrinksToItsOwnSmallestSize) {
    Text text;
    text.text = "Improvements";  // 12 characters
    text.fontSize = 40;
    // At twice the scale the 80-px font would need 480 px; the box holds 300, which 50 px fill.
    FittedText fitted = FitText(text, {300, 200}, 2.0f, 6.0f, HalfEm);
    EXPECT_NEAR(fitted.pixels, 50.0f, 0.3f);
    EXPECT_FALSE(fitted.ellipsized);
    // Its smallest size is 60% of 40, 24 at scale 1: 12 characters need 144 px there.
    fitted = FitText(text, {100, 200}, 1.0f, 6.0f, HalfEm);
    EXPECT_TRUE(fitted.ellipsized);
    EXPECT_EQ(fitted.pixels, 24.0f);
    text.minFontSize = 10;
    fitted = FitText(text, {100, 200}, 1.0f, 6.0f, HalfEm);
    EXPECT_FALSE(fitted.ellipsized);
}

}  // namespace
}  // namespace engine
