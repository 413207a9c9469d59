// Bullet: one shot of the car's weapon. Steers towards its target with a short speed ramp,
// re-targets when the target is dying, and deals its damage on a trigger contact.
#pragma once

#include <string>
#include <string_view>

#include "engine/collider.h"
#include "engine/component.h"
#include "engine/object.h"
#include "engine/operations.h"
#include "engine/ref.h"

namespace game {

class ZombieClass;

class Bullet : public engine::ComponentOf<Bullet> {
public:
    static constexpr std::string_view kTypeName = "Bullet";
    static constexpr float kCheckDelay = 0.5f;

    float Damage = 0.0f;                           // dealt on contact
    float MoveSpeed = 0.0f;                        // full speed, units per second
    float Distance = 0.0f;                         // within this distance the bullet stops steering
    engine::Ref<engine::GameObject> closestEnemy;  // current target
    bool aktif = false;                            // the bullet is live

    // Re-targets to the nearest live object carrying `tag`; with none, the target stays.
    void FindClosestEnemyByTag(const std::string& tag);
    // Schedules the check "Kontrol2" after half a second.
    void Kontrol();
    // Removes the bullet when its target is no longer a live target.
    void Kontrol2();

    float currentSpeed() const { return speed; }

    void Update() override;
    void OnTriggerEnter(engine::Collider& other) override;

    static void RegisterOperations(engine::OperationBinder<Bullet>& ops);

private:
    float accelerationTime = 0.25f;
    float speed = 0.0f;
    float timePassed = 0.0f;
    // The target's zombie component, looked up again only when the target changes.
    engine::Ref<engine::GameObject> cachedTarget;
    engine::Ref<ZombieClass> cachedZombie;
    ZombieClass* TargetZombie();
    void Retarget(std::string_view tag);
};

}  // namespace game
