// EnemyBullet: see the header.
#include "game/battle/enemy_bullet.h"

#include "engine/scene.h"
#include "engine/transform.h"
#include "game/run/automatic_attack.h"
#include "game/run/car_health.h"

namespace game {

namespace {
// Guards the division by the distance in Update, which matters when Distance is 0 or close to it.
constexpr float kZeroDirection = 0.00001f;  // shorter directions count as zero
}  // namespace

void EnemyBullet::Kontrol() {
    // The text is the name under which RegisterOperations binds Kontrol2, so the two have to stay
    // equal.
    Invoke("Kontrol2", kCheckDelay);
}

void EnemyBullet::Kontrol2() {
    const engine::GameObject* target = closestEnemy.Get();
    // Null is tested first, as a target that is gone has no tag to compare.
    if (target == nullptr || !target->CompareTag(kTargetTag)) scene().Destroy(gameObject());
}

void EnemyBullet::FindClosestEnemyByTag(const std::string& tag) {
    if (engine::GameObject* nearest = scene().FindNearestWithTag(tag, transform().position()))
        closestEnemy = nearest;
}

// ---- flight

void EnemyBullet::Update() {
    if (aktif) {
        if (engine::GameObject* target = closestEnemy.Get()) {
            const engine::Vec3 targetPosition = target->transform().position();
            const engine::Vec3 offset = targetPosition - transform().position();
            const float distance = glm::length(offset);
            if (distance > Distance) {
                if (distance > kZeroDirection) {
                    const engine::Vec3 direction = offset / distance;
                    // The direction has length 1, so the step depends on speed and frame time
                    // alone: MoveSpeed 10 and a frame of 0.02 s move the bullet 0.2 units.
                    transform().SetPosition(transform().position() +
                                            direction * (MoveSpeed * scene().time().deltaTime()));
                }
                transform().LookAt(targetPosition);
            } else {
                FindClosestEnemyByTag(std::string(kTargetTag));
            }
        }
    }
    // Tested even while aktif is false, so whoever creates a bullet must set its target before its
    // first Update, as EnemyAttack::Attack does.
    if (!closestEnemy) scene().Destroy(gameObject());
}

// ---- hit

void EnemyBullet::OnTriggerEnter(engine::Collider& other) {
    engine::GameObject& touched = other.gameObject();
    if (!touched.CompareTag(kTargetTag)) return;
    // Damage is passed on before the bullet is removed; a tagged object without CarHealth still
    // uses the bullet up.
    if (CarHealth* health = touched.GetComponent<CarHealth>()) health->DamageTaken(Damage);
    if (gameObject().alive()) scene().Destroy(gameObject());
}

void EnemyBullet::RegisterOperations(engine::OperationBinder<EnemyBullet>& ops) {
    ops.Add("Kontrol", &EnemyBullet::Kontrol);
    ops.Add("Kontrol2", &EnemyBullet::Kontrol2);
    ops.Add("FindClosestEnemyByTag", &EnemyBullet::FindClosestEnemyByTag);
}

}  // namespace game
