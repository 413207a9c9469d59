// sky: see the header.
#include "engine/sky.h"

namespace engine {

void Sky::RecomputeAmbient() {
    ambient_ = material_ != nullptr ? material_->ambient : kDefaultAmbient;
}

}  // namespace engine
