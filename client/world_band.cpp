// world_band: see the header.
#include "client/world_band.h"

#include "game/run/camera_rotation.h"

namespace client {

float WorldBandLensShift(bool upgradePagesCollapsed) {
    return game::CameraRotation::WorldBandLensShift(upgradePagesCollapsed);
}

bool UpgradePagesCollapsed() {
    return false;
}

}  // namespace client
