// The world band's lens shift: the view's centre line lands in the middle of the band between
// the top bar and the upgrade pages, and a tap there still finds what the view shows there.
#include "client/world_band.h"

#include <gtest/gtest.h>

#include <glm/glm.hpp>

#include "engine/camera.h"
#include "engine/object.h"
#include "engine/scene.h"
#include "engine/transform.h"
#include "game/scene/screen_bands.h"

namespace client {
namespace {

namespace bands = game::screen_bands;

TEST(WorldBand, ViewCentreLandsInTheMiddleOfTheBand) {
    struct Case {
        const char* name;
        bool collapsed;
        float bandBottom;
    };
    const Case cases[] = {
        {"pages open", false, bands::kWorldBandBottomOpen},
        {"pages collapsed", true, bands::kWorldBandBottomCollapsed},
    };
    for (const Case& c : cases) {
        engine::Scene scene;
        scene.SetScreenSize(static_cast<int>(bands::kReferenceWidth),
                            static_cast<int>(bands::kReferenceHeight));
        engine::GameObject& object = scene.CreateGameObject("Camera");
        object.transform().SetPosition({0.0f, 5.0f, -10.0f});
        object.transform().LookAt({0.0f, 1.0f, 8.0f});
        auto& camera = object.AddComponent<engine::Camera>();
        camera.lensShiftY = WorldBandLensShift(c.collapsed);

        // A point straight ahead of the camera is drawn at the band's middle row.
        const engine::Vec3 ahead =
            object.transform().position() + object.transform().rotation() * engine::Vec3{0, 0, 30};
        const glm::vec4 clip = camera.projectionMatrix(bands::kReferenceWidth / bands::kReferenceHeight) *
                               camera.viewMatrix() * glm::vec4(ahead, 1.0f);
        const float row = (1.0f - clip.y / clip.w) * 0.5f * bands::kReferenceHeight;
        const float middle = (bands::kWorldBandTop + c.bandBottom) * 0.5f;
        EXPECT_NEAR(row, middle, 0.5f) << c.name;
        EXPECT_NEAR(clip.x / clip.w, 0.0f, 1e-5f) << c.name;

        // And the tap ray through that row goes straight ahead again.
        const engine::Ray ray = camera.ScreenPointToRay({bands::kReferenceWidth * 0.5f, middle});
        const engine::Vec3 forward = object.transform().rotation() * engine::Vec3{0, 0, 1};
        EXPECT_NEAR(glm::dot(ray.direction, forward), 1.0f, 1e-5f) << c.name;
    }
}

TEST(WorldBand, ShiftIsZeroOnlyForABandCentredOnTheScreen) {
    // Open pages: the band's middle is above the screen's middle, so the image moves up.
    EXPECT_GT(WorldBandLensShift(false), 0.0f);
    EXPECT_LT(WorldBandLensShift(true), WorldBandLensShift(false));
}

}  // namespace
}  // namespace client
