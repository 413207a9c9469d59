// world_overlay: see the header.
#include "client/world_overlay.h"

#include <imgui.h>

#include <algorithm>

namespace client {

namespace {

// Turns health bars and text labels into quads appended to the caller's vector, back to front: a
// bar's back before its fill, a letter's shadow before the letter. AddLabels works out each
// label's place, fade and height, lets AddLabelQuads lay out the glyphs, then shifts the quads
// just added. LabelAges carries the age of rising labels between frames, so its Update has to run
// with the current labels before AddLabels reads it.
constexpr float kBarHeightShare = 0.14f;  // bar height over its width
constexpr glm::vec4 kBarBack{0.05f, 0.05f, 0.05f, 0.75f};
constexpr glm::vec4 kFull{0.25f, 0.9f, 0.3f, 1.0f};
constexpr glm::vec4 kEmpty{0.95f, 0.2f, 0.15f, 1.0f};
constexpr glm::vec4 kCarBar{0.95f, 0.25f, 0.2f, 1.0f};
// World units added on every side, whatever the bar's width.
constexpr float kBarBorder = 0.03f;

OverlayQuad Solid(glm::vec3 anchor, glm::vec2 offset, glm::vec2 size, glm::vec4 color) {
    OverlayQuad q;
    q.anchor = anchor;
    q.mode = static_cast<float>(QuadMode::Textured);
    q.offset = offset;
    q.size = size;
    q.uv = glm::vec4(-1.0f);  // negative: a solid quad, no texture
    q.color = color;
    return q;
}

// The next code point of UTF-8 text (a bad byte counts as itself).
unsigned NextCodePoint(std::string_view text, std::size_t& i) {
    // The lead byte tells how many bytes follow. 0xC3 0xA9 gives extra 1 and code 3, then (3 << 6)
    // | 0x29 = 0xE9. At least one byte is consumed per call, so the callers' loops end.
    const auto byte = static_cast<unsigned char>(text[i++]);
    int extra = byte >= 0xF0 ? 3 : byte >= 0xE0 ? 2 : byte >= 0xC0 ? 1 : 0;
    unsigned code = extra == 3 ? byte & 0x07u : extra == 2 ? byte & 0x0Fu : extra == 1 ? byte & 0x1Fu : byte;
    // A sequence cut off by the end of the text stops here and yields the bits read so far.
    while (extra-- > 0 && i < text.size())
        code = (code << 6) | (static_cast<unsigned char>(text[i++]) & 0x3Fu);
    return code;
}

}  // namespace

void AddHealthBarQuads(const std::vector<HealthBarEntry>& bars, std::vector<OverlayQuad>& out) {
    for (const HealthBarEntry& bar : bars) {
        const float height = bar.width * kBarHeightShare;
        const glm::vec2 corner{-bar.width * 0.5f, -height * 0.5f};
        out.push_back(Solid(bar.position, corner - glm::vec2(kBarBorder),
                            {bar.width + 2 * kBarBorder, height + 2 * kBarBorder}, kBarBack));
        // A fraction of 0 gives kEmpty and 1 gives kFull; the car's bar keeps one color.
        const glm::vec4 fill = bar.car ? kCarBar : glm::mix(kEmpty, kFull, bar.fraction);
        // The fill starts at the left corner: a bar 2 wide at 0.25 is filled from -1 to -0.5. At
        // zero only the back is drawn.
        if (bar.fraction > 0.0f)
            out.push_back(Solid(bar.position, corner, {bar.width * bar.fraction, height}, fill));
    }
}

void AddLabelQuads(const GlyphAtlas& atlas, std::string_view text, glm::vec3 position, float height,
                   glm::vec4 color, std::vector<OverlayQuad>& out) {
    if (atlas.font == nullptr || text.empty()) return;
    const ImFont& font = *atlas.font;
    // World units per font pixel: a height of 0.5 with a 20 pixel font gives 0.025, so an advance
    // of 10 pixels moves 0.25.
    const float scale = height / font.FontSize;
    // First the width, to centre the line.
    float width = 0.0f;
    for (std::size_t i = 0; i < text.size();) {
        const ImFontGlyph* glyph = font.FindGlyph(static_cast<ImWchar>(NextCodePoint(text, i)));
        if (glyph != nullptr) width += glyph->AdvanceX * scale;
    }
    float x = -width * 0.5f;
    const glm::vec4 shadow{0.0f, 0.0f, 0.0f, color.a * 0.7f};
    for (std::size_t i = 0; i < text.size();) {
        const ImFontGlyph* glyph = font.FindGlyph(static_cast<ImWchar>(NextCodePoint(text, i)));
        if (glyph == nullptr) continue;
        // Blank glyphs such as the space get no quad but still advance x below.
        if (glyph->Visible) {
            OverlayQuad q;
            q.anchor = position;
            q.mode = static_cast<float>(QuadMode::Textured);
            // Glyph boxes are y down from the line's top; the quad's y is up from its bottom.
            q.offset = {x + glyph->X0 * scale, height * 0.5f - glyph->Y1 * scale};
            q.size = {(glyph->X1 - glyph->X0) * scale, (glyph->Y1 - glyph->Y0) * scale};
            // V1 comes first because the quad starts at its lower edge, which is the bottom of the
            // glyph box.
            q.uv = {glyph->U0, glyph->V1, glyph->U1, glyph->V0};
            OverlayQuad back = q;
            // The shadow sits to the right and below by 6% of the letter height.
            back.offset += glm::vec2(height * 0.06f, -height * 0.06f);
            back.color = shadow;
            out.push_back(back);
            q.color = color;
            out.push_back(q);
        }
        x += glyph->AdvanceX * scale;
    }
}

void LabelAges::Update(const std::vector<WorldLabelEntry>& labels, float seconds) {
    // Building a fresh map drops the keys no longer listed. Ages are read from the old map, so a
    // key listed twice still ages once.
    std::unordered_map<const void*, float> next;
    next.reserve(labels.size());
    for (const WorldLabelEntry& label : labels) {
        const auto found = ages_.find(label.key);
        next[label.key] = found != ages_.end() ? found->second + seconds : 0.0f;
    }
    ages_.swap(next);
}

// An unknown key counts as age 0, so its label shows unrisen and unfaded.
float LabelAges::Age(const void* key) const {
    const auto found = ages_.find(key);
    return found != ages_.end() ? found->second : 0.0f;
}

// The minimum height grows with depth. With focalPixels 1000 and minPixels 12, a 0.5 label stays
// 0.5 at depth 20 (minimum 0.24) but becomes 0.72 at depth 60.
float LabelHeightOnScreen(const LabelScreenScale& scale, glm::vec3 position, float height) {
    if (scale.focalPixels <= 0.0f) return height;
    const float depth = (scale.viewProjection * glm::vec4(position, 1.0f)).w;
    // A point at or behind the camera plane has no usable depth, so the label keeps its world
    // height.
    if (depth <= 0.0f) return height;
    return std::max(height, scale.minPixels * depth / scale.focalPixels);
}

void AddLabels(const GlyphAtlas& atlas, const std::vector<WorldLabelEntry>& labels, const LabelAges& ages,
               const LabelScreenScale& scale, std::vector<OverlayQuad>& out) {
    for (const WorldLabelEntry& label : labels) {
        glm::vec3 position = label.position;
        glm::vec4 color = label.color;
        if (label.rises) {
            const float age = ages.Age(label.key);
            // An expired label can still be listed; it is skipped here. At age 0.55 a label has
            // risen 0.77 and lost half its alpha.
            if (age >= LabelAges::kLifetime) continue;
            position.y += age * LabelAges::kRiseSpeed;
            color.a *= 1.0f - std::clamp(age / LabelAges::kLifetime, 0.0f, 1.0f);
        }
        const float height = LabelHeightOnScreen(scale, position, label.height);
        // Marks where this label's quads begin, so the shift below leaves earlier ones alone.
        // Growing from 0.5 to 0.72 lifts them by 0.11, which keeps the foot at -0.25.
        const std::size_t first = out.size();
        AddLabelQuads(atlas, label.text, position, height, color, out);
        // Grown from its foot: the added height goes upward.
        for (std::size_t q = first; q < out.size(); ++q) out[q].offset.y += (height - label.height) * 0.5f;
    }
}

}  // namespace client
