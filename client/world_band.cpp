// world_band: see the header.
#include "client/world_band.h"

#include "game/scene/screen_bands.h"

namespace client {

float WorldBandLensShift(bool upgradePagesCollapsed) {
    namespace bands = game::screen_bands;
    const float bottom =
        upgradePagesCollapsed ? bands::kWorldBandBottomCollapsed : bands::kWorldBandBottomOpen;
    const float centre = (bands::kWorldBandTop + bottom) * 0.5f;
    return 1.0f - 2.0f * centre / bands::kReferenceHeight;  // screen rows grow down, the view's y up
}

bool UpgradePagesCollapsed() {
    return false;
}

}  // namespace client
