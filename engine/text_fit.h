// text_fit: a text fitted to its rectangle. It keeps its size when it fits; otherwise it shrinks
// down to a smallest size, and if it still does not fit there it is cut and ends in an
// ellipsis. Lines break only at spaces (never inside a word) and only when the widget asks for
// wrapping; a line break in the text always starts a new line. The drawing and the layout check
// share this, each measuring with its font.
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/math.h"

namespace engine {

class Text;

// The width of a line of text drawn at `pixels` font size.
using MeasureText = std::function<float(std::string_view line, float pixels)>;

inline constexpr std::string_view kEllipsis = "\u2026";
// Height of a line as a share of the font size.
inline constexpr float kLineHeight = 1.15f;

struct FittedText {
    float pixels = 0.0f;             // the font size it is drawn at
    std::vector<std::string> lines;  // what is drawn, line by line
    bool shrunk = false;             // smaller than asked
    bool ellipsized = false;         // cut: the text did not fit even at the smallest size
    Vec2 size{0.0f};                 // the block's width and height
};

FittedText FitText(std::string_view text, Vec2 box, float pixels, float minPixels, bool wrap,
                   const MeasureText& measure);
// The same for a text widget drawn in a box, at `scale` pixels per font unit.
FittedText FitText(const Text& text, Vec2 box, float scale, float minPixels, const MeasureText& measure);

}  // namespace engine
