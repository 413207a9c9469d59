// sky: the scene's sky material and the ambient light derived from it.
#pragma once

#include <string>

#include "engine/math.h"

namespace engine {

struct SkyMaterial {
    std::string name;
    Color top;
    Color horizon;
    Color ambient;
};

// The sky of one scene. The ambient light follows the material only when recomputed, so a
// material change shows in the sky at once and in the lighting after RecomputeAmbient().
class Sky {
public:
    static constexpr Color kDefaultAmbient{0.212f, 0.227f, 0.259f, 1.0f};

    const SkyMaterial* material() const { return material_; }
    void SetMaterial(const SkyMaterial* material) { material_ = material; }
    void RecomputeAmbient();
    Color ambient() const { return ambient_; }

private:
    const SkyMaterial* material_ = nullptr;
    Color ambient_ = kDefaultAmbient;
};

}  // namespace engine
