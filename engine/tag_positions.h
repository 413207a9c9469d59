// tag_positions: what a transform writes for the tag index on every move. A tagged root's
// entry in its scene's packed positions of that tag, and the flag per tag (in a process-wide
// table kept by the tag index) that tells the tag's nearest-object grid to be rebuilt.
#pragma once

#include <cstdint>

#include "engine/math.h"

namespace engine::detail {

struct TaggedPosition {
    Vec3 position{0.0f};
    std::uint32_t tag = 0;  // the tag's moved flag: gTagMoved[tag]
};

inline std::uint8_t* gTagMoved = nullptr;

}  // namespace engine::detail
