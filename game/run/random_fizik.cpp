// RandomFizik: see the header.
#include "game/run/random_fizik.h"

#include "engine/object.h"

namespace game {

// Swaps the engine's gravity for a constant pull: Start finds the rigid body and turns its gravity
// off, so the acceleration added in FixedUpdate is not doubled up.
void RandomFizik::Start() {
    body = engine::Ref<engine::Rigidbody>(gameObject().GetComponent<engine::Rigidbody>());
    if (engine::Rigidbody* rb = body.Get()) rb->useGravity = false;
}

void RandomFizik::FixedUpdate() {
    if (engine::Rigidbody* rb = body.Get())
        rb->AddForce({0.0f, -kFallAcceleration, 0.0f}, engine::ForceMode::Acceleration);
}

}  // namespace game
