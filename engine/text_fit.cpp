// text_fit: see the header.
#include "engine/text_fit.h"

#include <algorithm>

#include "engine/widgets.h"

namespace engine {
namespace {

// Tries the asked size first, then the smallest size, and only when that one fits searches between
// the two for a larger one that does. Each trial goes through LayOut, which splits the text at
// line breaks, wraps or copies each paragraph and compares the result with the box. If even the
// smallest size fails, the lines of that trial are reduced to what the height holds, and those
// still too wide go through Ellipsize. Widths come from the caller's measure function, so a result
// holds only for the font it measures with.
constexpr float kSizeResolution = 0.25f;  // pixels: the shrink search stops this close

bool IsContinuationByte(char c) {
    return (static_cast<unsigned char>(c) & 0xC0) == 0x80;
}

// The views point into the caller's text and must not outlive it. Blank paragraphs are kept, so
// two line breaks in a row give an empty line, and an empty text gives one empty paragraph.
std::vector<std::string_view> SplitParagraphs(std::string_view text) {
    std::vector<std::string_view> out;
    std::size_t start = 0;
    while (true) {
        const std::size_t end = text.find('\n', start);
        out.push_back(
            text.substr(start, end == std::string_view::npos ? std::string_view::npos : end - start));
        if (end == std::string_view::npos) break;
        start = end + 1;
    }
    return out;
}

// Greedy word wrap of one paragraph; false when a single word is wider than the box.
bool WrapParagraph(std::string_view paragraph, float width, float pixels, const MeasureText& measure,
                   std::vector<std::string>& lines) {
    std::string line;
    std::size_t at = 0;
    bool whole = true;
    while (at <= paragraph.size()) {
        const std::size_t space = paragraph.find(' ', at);
        const std::string_view word =
            paragraph.substr(at, space == std::string_view::npos ? std::string_view::npos : space - at);
        // Repeated, leading and trailing spaces give empty words; skipping them collapses each run
        // of spaces to a single one.
        if (!word.empty()) {
            std::string candidate = line.empty() ? std::string(word) : line + " " + std::string(word);
            // The first word of a line is taken whatever its width. At 10 pixels per character and
            // a width of 60, "aa bb cc" becomes "aa bb" (50) and "cc", since all three need 80.
            if (line.empty() || measure(candidate, pixels) <= width) {
                line = std::move(candidate);
            } else {
                lines.push_back(line);
                line = std::string(word);
            }
            // An oversized word is still placed and wrapping goes on, because FitText needs the
            // complete lines if it has to cut them.
            if (measure(word, pixels) > width) whole = false;
        }
        if (space == std::string_view::npos) break;
        at = space + 1;
    }
    lines.push_back(line);
    return whole;
}

// The lines at this size and whether they fit the box.
bool LayOut(std::string_view text, Vec2 box, float pixels, bool wrap, const MeasureText& measure,
            std::vector<std::string>& lines) {
    lines.clear();
    bool fits = true;
    for (std::string_view paragraph : SplitParagraphs(text)) {
        if (wrap) {
            // The call stands left of && so that later paragraphs are still wrapped after one has
            // failed; swapped, their lines would be missing.
            fits = WrapParagraph(paragraph, box.x, pixels, measure, lines) && fits;
        } else {
            lines.emplace_back(paragraph);
            fits = fits && measure(paragraph, pixels) <= box.x;
        }
    }
    // The hundredth of a pixel absorbs float rounding when the lines fill the height exactly.
    return fits && static_cast<float>(lines.size()) * pixels * kLineHeight <= box.y + 0.01f;
}

// The longest start of `line` that, with the ellipsis, fits the width.
std::string Ellipsize(const std::string& line, float width, float pixels, const MeasureText& measure) {
    std::string cut = line;
    while (!cut.empty() && measure(cut + std::string(kEllipsis), pixels) > width) {
        cut.pop_back();
        while (!cut.empty() && IsContinuationByte(cut.back())) cut.pop_back();
    }
    while (!cut.empty() && cut.back() == ' ') cut.pop_back();
    return cut + std::string(kEllipsis);
}

Vec2 BlockSize(const std::vector<std::string>& lines, float pixels, const MeasureText& measure) {
    float width = 0.0f;
    for (const std::string& line : lines) width = std::max(width, measure(line, pixels));
    return {width, static_cast<float>(lines.size()) * pixels * kLineHeight};
}

}  // namespace

FittedText FitText(std::string_view text, Vec2 box, float pixels, float minPixels, bool wrap,
                   const MeasureText& measure) {
    FittedText fitted;
    minPixels = std::min(minPixels, pixels);
    if (LayOut(text, box, pixels, wrap, measure, fitted.lines)) {
        fitted.pixels = pixels;
        fitted.size = BlockSize(fitted.lines, pixels, measure);
        return fitted;
    }
    fitted.shrunk = true;
    // Holds the latest trial, fitting or not; fitted.lines receives a copy only when a trial fits.
    std::vector<std::string> lines;
    if (LayOut(text, box, minPixels, wrap, measure, lines)) {
        // The largest size between that fits.
        float low = minPixels, high = pixels;
        fitted.lines = lines;
        // Throughout the search low is a size that fits and high one that failed. Between 10 and
        // 20 pixels, six trials narrow the gap to about 0.16.
        while (high - low > kSizeResolution) {
            const float middle = (low + high) * 0.5f;
            if (LayOut(text, box, middle, wrap, measure, lines)) {
                low = middle;
                fitted.lines = lines;
            } else {
                high = middle;
            }
        }
        fitted.pixels = low;
        fitted.size = BlockSize(fitted.lines, low, measure);
        return fitted;
    }
    // Too long even at the smallest size: as many lines as the height holds, each cut to the width.
    fitted.pixels = minPixels;
    fitted.ellipsized = true;
    // A box 50 high at 10 pixels holds 50 / 11.5 = 4.35, so 4 lines. One line is kept even when
    // the box is lower than a line.
    const std::size_t maxLines =
        std::max<std::size_t>(1, static_cast<std::size_t>(box.y / (minPixels * kLineHeight) + 0.01f));
    if (lines.size() > maxLines) {
        lines.resize(maxLines);
        lines.back() += std::string(kEllipsis);  // marks what was left out; cut below to fit
    }
    for (std::string& line : lines)
        if (measure(line, minPixels) > box.x) line = Ellipsize(line, box.x, minPixels, measure);
    fitted.lines = std::move(lines);
    fitted.size = BlockSize(fitted.lines, minPixels, measure);
    return fitted;
}

FittedText FitText(const Text& text, Vec2 box, float scale, float minPixels, const MeasureText& measure) {
    const float pixels = static_cast<float>(text.fontSize) * scale;
    // The caller's minPixels is a floor for both sizes. With font size 20, scale 1.5, the default
    // share and a floor of 10, the text may shrink from 30 to 18 pixels.
    const float smallest = std::max(static_cast<float>(text.MinFontSize()) * scale, minPixels);
    return FitText(text.text, box, std::max(pixels, minPixels), smallest, text.wrap, measure);
}

}  // namespace engine
