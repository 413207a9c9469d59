// ZombieClass: a zombie on the road (or, in car mode, the opponent's car in a battle): health,
// rewards, damage, death with its effects and pay-out into the record.
#pragma once

#include <string>
#include <string_view>

#include "engine/component.h"
#include "engine/math.h"
#include "engine/object.h"
#include "engine/operations.h"
#include "engine/routine.h"
#include "engine/widgets.h"

namespace game {

class ZombieClass : public engine::ComponentOf<ZombieClass> {
public:
    static constexpr std::string_view kTypeName = "ZombieClass";

    engine::Ref<engine::GameObject> bloodeffect;  // template
    engine::Ref<engine::GameObject> deadeffect;   // template
    engine::Ref<engine::GameObject> Coin_Notification;
    engine::Ref<engine::Text> Coin_Text;
    engine::Ref<engine::Text> name_text;
    float Health = 0.0f;
    float Given_Gold = 0.0f;
    float Given_score = 0.0f;
    float Total_Gold = 0.0f;
    float Total_score = 0.0f;
    float First_health = 0.0f;
    engine::Ref<engine::Slider> healthbar;
    engine::Ref<engine::Canvas> canvas;
    float Defense = 0.0f;
    std::string car_name;
    bool is_car = false;
    bool is_dead_from_another_obj = false;
    int extra_coin_from_click = 0;
    int extra_rank_from_click = 0;
    int extra_coin_from_click_reklam = 1;
    // Read by the chase every frame: last, so they share a cache line with the chase's own
    // fields in ZombieFollow, which follow.
    float MoveSpeed = 0.0f;
    bool zombie_IsDead = false;

    void DamageTaken(float TakenDamage);
    void Destroy_Enemy_Car();
    void TotalUpdates();
    void HealthBarSet();
    void Guncelle();
    void FirstHealtTakeFor_enemy();
    void Destroy_Automatically();
    engine::Routine ShrinkOverTime(float duration);

    // Wake: the first step of appearing (flags, first health, hidden label, health bar).
    void Awake() override;
    void OnDestroy() override;

    static void RegisterOperations(engine::OperationBinder<ZombieClass>& ops);

protected:
    static constexpr std::string_view kTagAppearing = "will_be_Enemy";
    static constexpr std::string_view kTagEnemy = "Enemy";
    static constexpr std::string_view kTagDead = "dead";

    // Shows `car_name` in `name_text` when it is longer than 3 characters.
    void ShowCarName();

private:
    void Die();
    void RemoveWithoutReward();
    // The end shared by death and removal without reward: overlays hidden, body made a
    // shrinking trigger, removal scheduled.
    void EndBody();
    // A copy of an effect template at the zombie's position + offset, removed after `lifetime`.
    void PlaceEffect(const engine::Ref<engine::GameObject>& effect, engine::Vec3 offset, float lifetime);
};

}  // namespace game
