// EnemyAttack: see the header.
#include "game/battle/enemy_attack.h"

#include "engine/scene.h"
#include "engine/transform.h"
#include "game/battle/enemy_bullet.h"
#include "game/run/audio_manager.h"
#include "game/run/automatic_attack.h"
#include "game/run/car_features.h"

namespace game {

// ---- targets

engine::GameObject* EnemyAttack::FindClosestEnemyByTag(const std::string& tag) {
    engine::GameObject* nearest = scene().FindNearestWithTag(tag, transform().position());
    // Stored only on a hit, so when the search finds nothing new bullets still get the last target
    // found, while the caller sees null.
    if (nearest != nullptr) closestenemy_for_bullet = nearest;
    return nearest;
}

// The form bound by name in RegisterOperations: it returns the object's name as text, empty when
// nothing carries the tag.
std::string EnemyAttack::FindClosestEnemyByTagName(const std::string& tag) {
    engine::GameObject* nearest = FindClosestEnemyByTag(tag);
    return nearest != nullptr ? nearest->name() : std::string();
}

// A volley already under way keeps firing, because Attack tests the flag once, at its start.
void EnemyAttack::StopEverything() {
    Saldiri_Aktif = false;
    DelayTime = attack_speed;
}

// The countdown starts over in full: with an attack_speed of 1.5 the next volley is due 1.5 s
// after this call, however long the pause was.
void EnemyAttack::StartEverything() {
    Saldiri_Aktif = true;
    DelayTime = attack_speed;
}

engine::Vec3 EnemyAttack::MuzzlePosition(int muzzle) const {
    // Fewer than three muzzle points is a scene fault; such bullets leave from the car itself.
    const std::size_t index = static_cast<std::size_t>(muzzle);
    // An index past the list and an empty reference both end at the car's own position.
    if (index < mermispawn.size())
        if (const engine::GameObject* point = mermispawn[index].Get()) return point->transform().position();
    return transform().position();
}

// ---- volley

engine::Routine EnemyAttack::Attack() {
    if (!closestEnemy || !Saldiri_Aktif) co_return;
    // Reset before the first wait, so the countdown to the next volley runs while this one is
    // still firing.
    DelayTime = attack_speed;
    if (audioManager::instance != nullptr) audioManager::instance->MermiCalistir();

    int muzzle = 0;
    // The comparison is in floats, so a fraction adds a bullet: 2.5 fires three (i = 0, 1, 2), and
    // 0 fires none.
    for (int i = 0; bullet_multiple > static_cast<float>(i); ++i) {
        // Worked out per bullet, so a change of the statistics during a volley counts from the
        // next bullet on. Without CarFeatures, attack 20, car_level 3 and damage_2x 2 give 46.
        const float damage =
            CarFeatures::instance != nullptr
                ? CarFeatures::instance->Calculate_Enemy_All_Attack_Void(attack, car_level, damage_2x)
                : (attack + car_level) * damage_2x;
        // Advanced before use: the bullets leave from muzzles 1, 2, 0, 1 and so on.
        muzzle = muzzle + 1 == kMuzzleCount ? 0 : muzzle + 1;
        if (const engine::GameObject* original = mermi.Get()) {
            engine::GameObject& copy =
                scene().Instantiate(*original, MuzzlePosition(muzzle), engine::Quat{1.0f, 0.0f, 0.0f, 0.0f});
            if (EnemyBullet* bullet = copy.GetComponent<EnemyBullet>()) {
                // Target, flag and damage are set before Kontrol schedules the target check.
                bullet->closestEnemy = closestenemy_for_bullet;
                bullet->aktif = true;
                bullet->Damage = damage;
                bullet->Kontrol();
            }
            scene().Destroy(copy, kBulletLifetime);
        }
        co_await engine::WaitSeconds{kSecondsBetweenBullets};
    }
}

// ---- lifecycle

void EnemyAttack::Awake() {
    InstanceComponent::Awake();
    Saldiri_Aktif = true;
}

void EnemyAttack::Update() {
    if (!Saldiri_Aktif) return;
    DelayTime -= scene().time().deltaTime();
    closestEnemy = FindClosestEnemyByTag(enemyTag);
    // Without a target Attack returns before resetting DelayTime, so the countdown stays at or
    // below 0 and a volley starts in the first frame that finds one.
    if (DelayTime <= 0.0f) StartRoutine(Attack());
}

void EnemyAttack::RegisterOperations(engine::OperationBinder<EnemyAttack>& ops) {
    ops.Add("FindClosestEnemyByTag", &EnemyAttack::FindClosestEnemyByTagName);
    ops.Add("Attack", &EnemyAttack::StartAttack);
    ops.Add("StopEverything", &EnemyAttack::StopEverything);
    ops.Add("StartEverything", &EnemyAttack::StartEverything);
}

}  // namespace game
