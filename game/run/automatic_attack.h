// AutomaticAttack: the car's weapon. Finds the nearest target every frame and, when the reload
// delay has run out, fires a volley of bullets from three muzzle points in turn.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "engine/component.h"
#include "engine/math.h"
#include "engine/object.h"
#include "engine/operations.h"
#include "engine/ref.h"
#include "engine/routine.h"
#include "game/instance_component.h"

namespace engine {
class Scene;
}

namespace game {

class AutomaticAttack : public InstanceComponent<AutomaticAttack> {
public:
    static constexpr std::string_view kTypeName = "AutomaticAttack";
    static constexpr int kMuzzleCount = 3;
    static constexpr float kSecondsBetweenBullets = 0.02f;
    static constexpr float kBulletLifetime = 2.0f;

    std::vector<engine::Ref<engine::GameObject>> mermispawn;  // muzzle points; three are used
    engine::Ref<engine::GameObject> mermi;                    // bullet template
    engine::Ref<engine::GameObject> closestEnemy;             // nearest target found this frame
    float DelayTime = 3.0f;                                   // seconds until the next volley
    bool Saldiri_Aktif = true;                                // firing enabled
    int extra_bullet_from_click = 0;                          // bullets added by a bonus pickup

    void StopEverything();
    void StartEverything();
    // The nearest live object carrying `tag` (strictly nearer replaces; the first found wins a
    // tie), or nullptr when none carries it. Each improvement becomes the target handed to new
    // bullets, so with no tagged object that target keeps its previous value.
    engine::GameObject* FindClosestEnemyByTag(const std::string& tag);
    // The volley.
    engine::Routine Attack();

    void Awake() override;
    void Update() override;

    static void RegisterOperations(engine::OperationBinder<AutomaticAttack>& ops);

private:
    // Text forms of the two operations above for the console and scene bindings.
    std::string FindClosestEnemyByTagName(const std::string& tag);
    void StartAttack();
    engine::Vec3 MuzzlePosition(int muzzle) const;

    std::string enemyTag = "Enemy";
    engine::Ref<engine::GameObject> closestenemy_for_bullet;  // target handed to new bullets
};

}  // namespace game
