// EnemyBullet: one shot of the opponent car. Homes in on its target and, on contact with the
// player's car (tag "araba"), passes its damage to the car's health.
#pragma once

#include <string>
#include <string_view>

#include "engine/collider.h"
#include "engine/component.h"
#include "engine/object.h"
#include "engine/operations.h"
#include "engine/ref.h"

namespace game {

class EnemyBullet : public engine::ComponentOf<EnemyBullet> {
public:
    static constexpr std::string_view kTypeName = "EnemyBullet";
    static constexpr std::string_view kTargetTag = "araba";
    static constexpr float kCheckDelay = 0.5f;

    float Damage = 0.0f;
    float MoveSpeed = 0.0f;  // units per second
    float Distance = 0.0f;   // within this distance of the target the bullet stops and re-targets
    engine::Ref<engine::GameObject> closestEnemy;
    bool aktif = false;

    // Schedules the check "Kontrol2" after half a second.
    void Kontrol();
    // Removes the bullet unless its target carries the player car's tag.
    void Kontrol2();
    // Takes the nearest object carrying the tag as target; with none, the target stays.
    void FindClosestEnemyByTag(const std::string& tag);

    void Update() override;
    void OnTriggerEnter(engine::Collider& other) override;

    static void RegisterOperations(engine::OperationBinder<EnemyBullet>& ops);
};

}  // namespace game
