// world_band: where the 3D view sits on the portrait screen. The interface covers the top bar,
// the side-menu strip and the upgrade pages; the camera's centre line is moved (a lens shift)
// to the middle of the band left between them, so the car and the road ahead show there, and
// the world is not drawn under the upgrade pages, which hide it.
#pragma once

namespace client {

// The lens shift, in half-heights of the view, that puts the view's centre line in the middle
// of the world band: with the upgrade pages open, or collapsed to their tab bar.
float WorldBandLensShift(bool upgradePagesCollapsed);

struct WorldBand {
    bool pagesCollapsed = false;  // no upgrade page is open
    float visibleBottom = 0.0f;   // reference pixels from the top down to which the world shows
};

// The band as the interface stands now: the pages open (the world down to their top), collapsed
// (down to the tab bar) or gone with the bottom bar (a battle: the whole screen).
WorldBand CurrentWorldBand();

}  // namespace client
