// world_band: see the header.
#include "client/world_band.h"

#include "game/run/camera_rotation.h"
#include "game/scene/screen_bands.h"
#include "game/ui/ui_manager.h"

namespace client {

namespace {

bool Shown(const engine::Ref<engine::GameObject>& object) {
    const engine::GameObject* o = object.Get();
    return o != nullptr && o->activeInHierarchy();
}

}  // namespace

float WorldBandLensShift(bool upgradePagesCollapsed) {
    return game::CameraRotation::WorldBandLensShift(upgradePagesCollapsed);
}

WorldBand CurrentWorldBand() {
    namespace bands = game::screen_bands;
    WorldBand band;
    band.visibleBottom = bands::kWorldBandBottomOpen;
    const game::UIManager* ui = game::UIManager::instance;
    if (ui == nullptr) return band;
    if (!Shown(ui->New_Alt_UI)) {
        band.pagesCollapsed = true;
        band.visibleBottom = bands::kReferenceHeight;
        return band;
    }
    bool pageOpen = false;
    for (const auto& page : ui->arka) pageOpen = pageOpen || Shown(page);
    band.pagesCollapsed = !pageOpen;
    band.visibleBottom = pageOpen ? bands::kWorldBandBottomOpen : bands::kWorldBandBottomCollapsed;
    return band;
}

}  // namespace client
