// kalkan: see the header.
#include "game/run/kalkan.h"

#include "engine/scene.h"
#include "engine/transform.h"
#include "game/run/car_features.h"

namespace game {

// Reacts when an object tagged "Enemy" enters the shield: places a flash at the shield and moves
// the enemy along world x, by 2 units in a 0.02 second frame.
void kalkan::OnTriggerEnter(engine::Collider& other) {
    engine::GameObject& touched = other.gameObject();
    if (!touched.CompareTag("Enemy")) return;
    PlaceTimedCopy(scene(), kalkanprefab, transform().position(), transform().rotation(), kFlashLifetime);
    touched.transform().Translate(engine::Vec3{kShoveSpeed * scene().time().deltaTime(), 0.0f, 0.0f},
                                  engine::Space::World);
}

}  // namespace game
