// font_metrics: the widths of texts in the interface's font, read from the TrueType file with
// stb_truetype, the way Dear ImGui lays them out (glyph advances, no kerning). The layout check
// measures with it, so it judges texts by the font they are drawn with.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace client {

// The font the interface draws with.
inline constexpr const char* kInterfaceFontPath = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";

class FontMetrics {
public:
    // Reads the font file; false (with `error`) when it cannot be used.
    bool Load(const std::string& path, std::string& error);
    // Width in pixels of a UTF-8 line drawn at `pixels` font size.
    float Width(std::string_view line, float pixels) const;

private:
    std::vector<unsigned char> data_;
    std::vector<float> advances_;  // per code point below kCached, in font units
    float unitsPerPixelHeight_ = 0.0f;
    int fallbackAdvance_ = 0;
    std::vector<unsigned char> info_;  // the stbtt_fontinfo, kept opaque here
};

}  // namespace client
