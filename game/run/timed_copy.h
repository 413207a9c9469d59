// timed_copy: places a copy of a template in the world and removes it after a lifetime; used for
// short effects (flashes, splashes) that clean up after themselves.
#pragma once

#include "engine/math.h"
#include "engine/object.h"
#include "engine/ref.h"

namespace engine {
class Scene;
}

namespace game {

// Places a copy of `original` (when set) at the world position and rotation, under `parent` if
// given, and schedules its removal after `lifetime` seconds. Returns the copy, or nullptr.
engine::GameObject* PlaceTimedCopy(engine::Scene& scene, const engine::Ref<engine::GameObject>& original,
                                   engine::Vec3 position, engine::Quat rotation, float lifetime,
                                   engine::GameObject* parent = nullptr);

}  // namespace game
