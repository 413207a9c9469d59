// font_metrics: see the header.
#include "client/font_metrics.h"

#include <stb/stb_truetype.h>

#include <cstring>
#include <fstream>
#include <iterator>

namespace client {
namespace {

// Code points 0 to 0x20FF get one table entry each when the font loads, so Width measures common
// text without asking stb_truetype for every character.
constexpr char32_t kCached = 0x2100;  // Latin ranges, punctuation and currency signs

// The next code point of a UTF-8 text (U+FFFD for a broken sequence).
char32_t NextCodePoint(std::string_view text, std::size_t& at) {
    const auto lead = static_cast<unsigned char>(text[at++]);
    // The lead byte tells how many continuation bytes follow, each adding six bits: 0xC3 0xA9
    // starts as 3 and becomes 3 * 64 + 41 = 233, the code point of é. The caller must make sure
    // that `at` is inside the text.
    int extra = lead >= 0xF0 ? 3 : lead >= 0xE0 ? 2 : lead >= 0xC0 ? 1 : 0;
    char32_t cp = extra == 3 ? lead & 0x07u : extra == 2 ? lead & 0x0Fu : extra == 1 ? lead & 0x1Fu : lead;
    for (; extra > 0; --extra) {
        if (at >= text.size()) return 0xFFFD;
        cp = (cp << 6) | (static_cast<unsigned char>(text[at++]) & 0x3Fu);
    }
    return cp;
}

const stbtt_fontinfo& InfoOf(const std::vector<unsigned char>& bytes) {
    return *reinterpret_cast<const stbtt_fontinfo*>(bytes.data());
}

}  // namespace

bool FontMetrics::Load(const std::string& path, std::string& error) {
    std::ifstream file(path, std::ios::binary);
    if (!file) {
        error = "cannot read the font " + path;
        return false;
    }
    // stb_truetype does not copy the file: the font info points into data_, so these bytes must
    // stay unchanged for as long as info_ is used.
    data_.assign(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
    info_.assign(sizeof(stbtt_fontinfo), 0);
    auto* info = reinterpret_cast<stbtt_fontinfo*>(info_.data());
    if (!stbtt_InitFont(info, data_.data(), stbtt_GetFontOffsetForIndex(data_.data(), 0))) {
        error = "not a TrueType font: " + path;
        return false;
    }
    // The scale for a height of one pixel; scaling is linear, so Width just multiplies by the font
    // size. At a scale of 0.0005, an advance of 1000 units is 8 pixels wide at size 16.
    unitsPerPixelHeight_ = stbtt_ScaleForPixelHeight(info, 1.0f);
    advances_.assign(kCached, 0.0f);
    for (char32_t cp = 0; cp < kCached; ++cp) {
        int advance = 0, bearing = 0;
        stbtt_GetCodepointHMetrics(info, static_cast<int>(cp), &advance, &bearing);
        advances_[cp] = static_cast<float>(advance);
    }
    int bearing = 0;
    stbtt_GetCodepointHMetrics(info, '?', &fallbackAdvance_, &bearing);
    return true;
}

float FontMetrics::Width(std::string_view line, float pixels) const {
    // Before Load, advances_ is empty too, and the lookup below would read past its end.
    if (info_.empty()) return 0.0f;
    float units = 0.0f;
    for (std::size_t at = 0; at < line.size();) {
        const char32_t cp = NextCodePoint(line, at);
        if (cp < kCached) {
            units += advances_[cp];
        } else {
            int advance = fallbackAdvance_, bearing = 0;
            stbtt_GetCodepointHMetrics(&InfoOf(info_), static_cast<int>(cp), &advance, &bearing);
            units += static_cast<float>(advance);
        }
    }
    return units * unitsPerPixelHeight_ * pixels;
}

}  // namespace client
