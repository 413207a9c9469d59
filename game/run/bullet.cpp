// Bullet: see the header.
#include "game/run/bullet.h"

#include <algorithm>

#include "engine/scene.h"
#include "engine/transform.h"
#include "game/run/automatic_attack.h"
#include "game/run/zombie_class.h"

namespace game {

namespace {
// The same tag decides what a bullet may chase, what it may be re-aimed at and what it can hit.
constexpr std::string_view kEnemyTag = "Enemy";
constexpr float kZeroDirection = 0.00001f;  // shorter directions count as zero
}  // namespace

void Bullet::FindClosestEnemyByTag(const std::string& tag) {
    Retarget(tag);
}

void Bullet::Retarget(std::string_view tag) {
    // The distance is measured from the bullet, not from the car, so a bullet far down the road
    // picks what is near to it.
    if (engine::GameObject* nearest = scene().FindNearestWithTag(tag, transform().position()))
        closestEnemy = nearest;
}

void Bullet::Kontrol() {
    // The check is requested by name, so this string has to match the one given in
    // RegisterOperations.
    Invoke("Kontrol2", kCheckDelay);
}

void Bullet::Kontrol2() {
    const engine::GameObject* target = closestEnemy.Get();
    // An object that still exists but has lost the enemy tag also counts as gone.
    if (target == nullptr || !target->CompareTag(kEnemyTag)) scene().Destroy(gameObject());
}

ZombieClass* Bullet::TargetZombie() {
    // A target without a zombie component is remembered too, as null, so the component lookup runs
    // once per target and not on every frame.
    if (!(cachedTarget == closestEnemy)) {
        cachedTarget = closestEnemy;
        engine::GameObject* target = closestEnemy.Get();
        cachedZombie = target != nullptr ? target->GetComponent<ZombieClass>() : nullptr;
    }
    return cachedZombie.Get();
}

// ---- flight

void Bullet::Update() {
    if (aktif) {
        if (engine::GameObject* target = closestEnemy.Get()) {
            const engine::Vec3 targetPosition = target->transform().position();
            const engine::Vec3 offset = targetPosition - transform().position();
            const float distance = glm::length(offset);
            // A target without a zombie component has no health to run out: it counts as alive.
            const ZombieClass* zombie = TargetZombie();
            const bool targetAlive = zombie == nullptr || zombie->Health > 0.0f;
            // When either condition fails, the bullet spends this frame choosing a target and does
            // not move.
            if (distance > Distance && targetAlive) {
                const float dt = scene().time().deltaTime();
                if (timePassed < accelerationTime) {
                    timePassed += dt;
                    // Linear ramp: with MoveSpeed 40 and 0.1 of the 0.25 seconds passed, the share
                    // is 0.4 and the speed 16. The clamp catches the last step, which may run past
                    // 0.25. timePassed is not reset on a new target, so a bullet speeds up only
                    // once.
                    speed = MoveSpeed * std::clamp(timePassed / accelerationTime, 0.0f, 1.0f);
                } else {
                    speed = MoveSpeed;
                }
                // Dividing by a distance near zero would give a useless or infinite direction; a
                // zero vector leaves the bullet in place instead.
                const engine::Vec3 direction =
                    distance > kZeroDirection ? offset / distance : engine::Vec3{0.0f};
                transform().SetPosition(transform().position() + direction * (speed * dt));
                transform().LookAt(targetPosition);
            } else {
                Retarget(kEnemyTag);
            }
        }
    }
    // Tested after steering, so a replacement found by Retarget in this same frame saves the
    // bullet.
    if (!closestEnemy) scene().Destroy(gameObject());
}

// ---- hit

void Bullet::OnTriggerEnter(engine::Collider& other) {
    engine::GameObject& touched = other.gameObject();
    if (!touched.CompareTag(kEnemyTag)) return;
    // Whichever enemy is touched takes the damage, even if the bullet was aimed at another one.
    if (ZombieClass* zombie = touched.GetComponent<ZombieClass>()) zombie->DamageTaken(Damage);
    // The bullet is used up by an enemy without a zombie component too. The alive() test avoids
    // asking for removal twice.
    if (gameObject().alive()) scene().Destroy(gameObject());
}

void Bullet::RegisterOperations(engine::OperationBinder<Bullet>& ops) {
    ops.Add("FindClosestEnemyByTag", &Bullet::FindClosestEnemyByTag);
    ops.Add("Kontrol", &Bullet::Kontrol);
    ops.Add("Kontrol2", &Bullet::Kontrol2);
}

}  // namespace game
