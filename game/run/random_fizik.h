// RandomFizik: a falling object with its own downward pull in place of the engine's gravity.
#pragma once

#include <string_view>

#include "engine/component.h"
#include "engine/rigidbody.h"

namespace game {

class RandomFizik : public engine::ComponentOf<RandomFizik> {
public:
    static constexpr std::string_view kTypeName = "RandomFizik";
    static constexpr float kFallAcceleration = 30.0f;  // units per second squared, whatever the mass

    void Start() override;
    void FixedUpdate() override;

private:
    engine::Ref<engine::Rigidbody> body;  // the object's own rigid body, found at start
};

}  // namespace game
