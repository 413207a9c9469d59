// timed_copy: see the header.
#include "game/run/timed_copy.h"

#include "engine/scene.h"

namespace game {

engine::GameObject* PlaceTimedCopy(engine::Scene& scene, const engine::Ref<engine::GameObject>& original,
                                   engine::Vec3 position, engine::Quat rotation, float lifetime,
                                   engine::GameObject* parent) {
    const engine::GameObject* source = original.Get();
    // With no template to copy, nothing is placed or scheduled.
    if (source == nullptr) return nullptr;
    engine::GameObject& copy = scene.Instantiate(*source, position, rotation, parent);
    // Removal is scheduled at once, so callers must not keep the returned pointer beyond
    // `lifetime` seconds.
    scene.Destroy(copy, lifetime);
    return &copy;
}

}  // namespace game
