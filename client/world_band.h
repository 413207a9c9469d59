// world_band: where the 3D view sits on the portrait screen. The interface covers the top bar,
// the side-menu strip and the upgrade pages; the camera's centre line is moved (a lens shift)
// to the middle of the band left between them, so the car and the road ahead show there.
#pragma once

namespace client {

// The lens shift, in half-heights of the view, that puts the view's centre line in the middle
// of the world band: with the upgrade pages open, or collapsed to their tab bar.
float WorldBandLensShift(bool upgradePagesCollapsed);

// Whether the interface has its upgrade pages collapsed (false while it cannot tell).
bool UpgradePagesCollapsed();

}  // namespace client
