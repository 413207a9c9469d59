// AutomaticAttack: see the header.
#include "game/run/automatic_attack.h"

#include "engine/scene.h"
#include "engine/transform.h"
#include "game/data/data_manager.h"
#include "game/run/audio_manager.h"
#include "game/run/bullet.h"
#include "game/run/car_features.h"

namespace game {

// ---- operations

void AutomaticAttack::StopEverything() {
    // Update tests this flag before anything else, so the target search and the reload countdown
    // both freeze. Attack does not test it: a volley already under way fires its remaining
    // bullets.
    Saldiri_Aktif = false;
}
void AutomaticAttack::StartEverything() {
    // DelayTime is left alone, so the countdown goes on from where it stood.
    Saldiri_Aktif = true;
}

engine::GameObject* AutomaticAttack::FindClosestEnemyByTag(const std::string& tag) {
    engine::GameObject* nearest = scene().FindNearestWithTag(tag, transform().position());
    if (nearest != nullptr) closestenemy_for_bullet = nearest;
    return nearest;
}

std::string AutomaticAttack::FindClosestEnemyByTagName(const std::string& tag) {
    engine::GameObject* nearest = FindClosestEnemyByTag(tag);
    // The text form reports "none found" as an empty name, since it has no null to return.
    return nearest != nullptr ? nearest->name() : std::string();
}

void AutomaticAttack::StartAttack() {
    // This path skips both the firing flag and the reload delay; the guards at the top of Attack
    // still apply.
    StartRoutine(Attack());
}

engine::Vec3 AutomaticAttack::MuzzlePosition(int muzzle) const {
    // Fewer than three muzzle points is a scene fault; such bullets leave from the car itself.
    const std::size_t index = static_cast<std::size_t>(muzzle);
    // A listed point whose reference yields null falls through to the car's position as well.
    if (index < mermispawn.size())
        if (const engine::GameObject* point = mermispawn[index].Get()) return point->transform().position();
    return transform().position();
}

// ---- volley

engine::Routine AutomaticAttack::Attack() {
    // Leaving here keeps DelayTime at or below zero, so Update keeps trying and the car fires as
    // soon as a target turns up, with no new reload wait.
    if (!closestEnemy) co_return;
    const SaveData* record = LiveRecord();
    if (CarFeatures::instance == nullptr || record == nullptr) co_return;

    // The count is fixed for the whole volley, unlike the damage, which is worked out for each
    // bullet.
    const float bulletCount = CarFeatures::instance->Calculate_All_Bullet_Void();
    int muzzle = 0;
    // The reload starts with the volley, not after its last bullet, so firing time counts towards
    // it. Setting it before the first wait also keeps Update from starting another volley on the
    // next frame.
    DelayTime = record->Car_attack_Speed;
    if (audioManager::instance != nullptr) audioManager::instance->MermiCalistir();

    // A fractional count rounds up: with 2.5, i = 0, 1 and 2 pass the test and three bullets
    // leave. Zero or less fires none.
    for (int i = 0; bulletCount > static_cast<float>(i); ++i) {
        // The statistics may change between bullets (and the car may be gone): read them afresh.
        if (CarFeatures::instance == nullptr) co_return;
        const float damage = CarFeatures::instance->Calculate_All_Attack_Void();
        // The step comes before the use, so a volley leaves from points 1, 2, 0, 1 and so on,
        // beginning at 1 each time.
        muzzle = muzzle + 1 == kMuzzleCount ? 0 : muzzle + 1;
        if (const engine::GameObject* original = mermi.Get()) {
            engine::GameObject& copy =
                scene().Instantiate(*original, MuzzlePosition(muzzle), engine::Quat{1.0f, 0.0f, 0.0f, 0.0f});
            if (Bullet* bullet = copy.GetComponent<Bullet>()) {
                bullet->aktif = true;
                // This reference survives a frame without targets, whereas closestEnemy is
                // overwritten with null by Update.
                bullet->closestEnemy = closestenemy_for_bullet;
                bullet->Damage = damage;
                bullet->Kontrol();
            }
            // Upper limit on the flight; a hit or a lost target can remove the bullet sooner.
            scene().Destroy(copy, kBulletLifetime);
        }
        co_await engine::WaitSeconds{kSecondsBetweenBullets};
    }
}

// ---- lifecycle

void AutomaticAttack::Awake() {
    InstanceComponent::Awake();
    Saldiri_Aktif = true;
}

void AutomaticAttack::Update() {
    if (!Saldiri_Aktif) return;
    DelayTime -= scene().time().deltaTime();
    // Refreshed before the volley is started, because Attack checks closestEnemy first.
    closestEnemy = FindClosestEnemyByTag(enemyTag);
    if (DelayTime <= 0.0f) StartRoutine(Attack());
}

void AutomaticAttack::RegisterOperations(engine::OperationBinder<AutomaticAttack>& ops) {
    ops.Add("StopEverything", &AutomaticAttack::StopEverything);
    ops.Add("StartEverything", &AutomaticAttack::StartEverything);
    ops.Add("FindClosestEnemyByTag", &AutomaticAttack::FindClosestEnemyByTagName);
    ops.Add("Attack", &AutomaticAttack::StartAttack);
}

}  // namespace game
