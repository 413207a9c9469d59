// kalkan: the car's shield, a trigger volume that shoves revealed zombies aside with a flash.
#pragma once

#include <string_view>

#include "engine/collider.h"
#include "engine/component.h"
#include "engine/object.h"
#include "engine/ref.h"

namespace game {

class kalkan : public engine::ComponentOf<kalkan> {
public:
    static constexpr std::string_view kTypeName = "kalkan";
    static constexpr float kShoveSpeed = 100.0f;  // units per second of frame time, along +x
    static constexpr float kFlashLifetime = 1.0f;

    engine::Ref<engine::GameObject> kalkanprefab;  // template of the flash

    void OnTriggerEnter(engine::Collider& other) override;
};

}  // namespace game
