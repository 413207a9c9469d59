// world_overlay: what floats in the world, as quads the renderer draws instanced in one call each:
// health bars and labels over zombies and the opponent's car, blob shadows under them, and the
// particles of the effects. A quad is anchored at a world point and spans an offset and a size
// in world units, either facing the camera or lying flat on the ground.
#pragma once

#include <glm/glm.hpp>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "client/scene_walk.h"

struct ImFont;

namespace client {

// Figure: a far zombie's likeness in one solid quad (the head in the zombie's color over the
// clothes, the legs darker).
enum class QuadMode { Textured = 0, SoftDisc = 1, GroundDisc = 2, Figure = 3 };

// Laid out as the renderer's per-instance vertex data.
struct OverlayQuad {
    glm::vec3 anchor{0.0f};
    float mode = 0.0f;       // QuadMode
    glm::vec2 offset{0.0f};  // lower left corner from the anchor (camera right and up, or x and z)
    glm::vec2 size{1.0f};    // world units
    glm::vec4 uv{0.0f};      // texture rectangle (u0, v0, u1, v1) of textured quads
    glm::vec4 color{1.0f};
};

// The glyphs of the interface font (its atlas texture holds a white texel for solid quads).
struct GlyphAtlas {
    const ImFont* font = nullptr;
    glm::vec2 whiteTexel{0.0f};
};

// Health bars: a dark back and the filled part over it, green to red as health falls; the
// opponent's bar is red.
void AddHealthBarQuads(const std::vector<HealthBarEntry>& bars, std::vector<OverlayQuad>& out);

// A label's letters centred over its point, `height` world units tall.
void AddLabelQuads(const GlyphAtlas& atlas, std::string_view text, glm::vec3 position, float height,
                   glm::vec4 color, std::vector<OverlayQuad>& out);

// Coins-won labels rise and fade from the moment they first show; the others stay.
class LabelAges {
public:
    static constexpr float kRiseSpeed = 1.4f;  // world units a second
    static constexpr float kLifetime = 1.1f;   // seconds until gone

    // Labels aged by `seconds` (new ones start at 0); labels no longer listed are forgotten.
    void Update(const std::vector<WorldLabelEntry>& labels, float seconds);
    float Age(const void* key) const;

private:
    std::unordered_map<const void*, float> ages_;
};

// How large a label may shrink on screen: a far label keeps its letters at least `minPixels`
// tall (its own height in world units otherwise), growing upward from its foot so it never
// covers the bar beneath it.  `focalPixels` is the pixels one world unit spans at a depth of one
// unit (the viewport's height times the projection's vertical scale, halved).
struct LabelScreenScale {
    glm::mat4 viewProjection{1.0f};  // its w is the depth along the view
    float focalPixels = 0.0f;        // 0: labels keep their world height
    float minPixels = 0.0f;
};

// The letter height, in world units, of a label at `position` under `scale`.
float LabelHeightOnScreen(const LabelScreenScale& scale, glm::vec3 position, float height);

void AddLabels(const GlyphAtlas& atlas, const std::vector<WorldLabelEntry>& labels, const LabelAges& ages,
               const LabelScreenScale& scale, std::vector<OverlayQuad>& out);

}  // namespace client
