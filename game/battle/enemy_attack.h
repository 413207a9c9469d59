// EnemyAttack: the opponent car's weapon in a versus battle. Finds the nearest player car (tag
// "araba") each frame and fires volleys of EnemyBullet copies from its muzzle points.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "engine/component.h"
#include "engine/object.h"
#include "engine/operations.h"
#include "engine/ref.h"
#include "engine/routine.h"
#include "game/instance_component.h"

namespace game {

class EnemyAttack : public InstanceComponent<EnemyAttack> {
public:
    static constexpr std::string_view kTypeName = "EnemyAttack";
    static constexpr int kMuzzleCount = 3;
    static constexpr float kSecondsBetweenBullets = 0.02f;
    static constexpr float kBulletLifetime = 2.0f;

    std::vector<engine::Ref<engine::GameObject>> mermispawn;  // muzzle points; three are used
    engine::Ref<engine::GameObject> mermi;                    // bullet template (carries EnemyBullet)
    std::string enemyTag = "araba";
    engine::Ref<engine::GameObject> closestEnemy;             // nearest target found this frame
    float DelayTime = 3.0f;                                   // seconds until the next volley
    engine::Ref<engine::GameObject> closestenemy_for_bullet;  // target handed to new bullets
    bool Saldiri_Aktif = true;
    float attack = 0.0f;
    float attack_speed = 0.0f;
    float bullet_multiple = 0.0f;
    float car_level = 0.0f;  // added to attack for every bullet
    float damage_2x = 0.0f;

    // The nearest object carrying the tag (kept in closestenemy_for_bullet when found), or null.
    engine::GameObject* FindClosestEnemyByTag(const std::string& tag);
    engine::Routine Attack();
    void StopEverything();
    void StartEverything();

    void Awake() override;
    void Update() override;

    static void RegisterOperations(engine::OperationBinder<EnemyAttack>& ops);

private:
    std::string FindClosestEnemyByTagName(const std::string& tag);
    void StartAttack() { StartRoutine(Attack()); }
    engine::Vec3 MuzzlePosition(int muzzle) const;
};

}  // namespace game
