// world_band: see the header.
#include "client/world_band.h"

#include "game/run/camera_rotation.h"
#include "game/scene/screen_bands.h"
#include "game/ui/ui_manager.h"

namespace client {

float WorldBandLensShift(bool upgradePagesCollapsed) {
    return game::CameraRotation::WorldBandLensShift(upgradePagesCollapsed);
}

WorldBand CurrentWorldBand() {
    namespace bands = game::screen_bands;
    WorldBand band;
    band.pagesCollapsed = game::UIManager::UpgradePagesCollapsed();
    band.visibleBottom = band.pagesCollapsed ? bands::kWorldBandBottomCollapsed : bands::kWorldBandBottomOpen;
    // In a battle the tab bar is gone too: the arena fills the screen below the top bar.
    const game::UIManager* ui = game::UIManager::instance;
    if (ui != nullptr && ui->battleRunning()) band.visibleBottom = bands::kReferenceHeight;
    return band;
}

}  // namespace client
