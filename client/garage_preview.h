// garage_preview: the car or hat being browsed in the garage, drawn in 3D and turning slowly in
// the garage screen's preview rectangle ("Canvas/Garage/Preview"), seen through the garage's
// camera. The turn is the picture's alone: the showroom's objects do not move.
#pragma once

#include <optional>

#include "client/scene_walk.h"
#include "engine/scene.h"
#include "engine/widgets.h"

namespace client {

inline constexpr const char* kGaragePreviewPath = "Canvas/Garage/Preview";
inline constexpr const char* kShowroomName = "Showroom";
inline constexpr float kPreviewTurnDegreesPerSecond = 24.0f;

// The preview's rectangle in reference pixels, or nothing while the garage is not shown.
std::optional<engine::ScreenRect> GaragePreviewRect(const engine::Scene& scene);

// The showroom's shown models into `out` (cleared first), turned by `degrees` about the
// showroom's upright axis. False when the scene has no showroom.
bool WalkShowroom(const engine::Scene& scene, float degrees, SceneDrawList& out);

}  // namespace client
