// BattleArea: the versus arena. Turns the idle run into a one-against-one fight between the
// player's car and an opponent car built from a BattleReady record, counts down, reports the
// result (points, counters, sounds, result panel) and restores the idle run afterwards.
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/component.h"
#include "engine/math.h"
#include "engine/object.h"
#include "engine/operations.h"
#include "engine/ref.h"
#include "engine/routine.h"
#include "engine/sky.h"
#include "engine/widgets.h"
#include "game/battle/battle_ready.h"
#include "game/instance_component.h"

namespace game {

class BattleArea : public InstanceComponent<BattleArea> {
public:
    using BattleReady = game::BattleReady;
    using ObjectRef = engine::Ref<engine::GameObject>;
    using TextRef = engine::Ref<engine::Text>;

    static constexpr std::string_view kTypeName = "BattleArea";
    static constexpr float kCountdownSeconds = 3.0f;
    static constexpr float kIdleCountdown = 10.0f;  // outside the countdown range: per-frame step idle
    static constexpr float kMusicDelay = 1.0f;
    static constexpr float kResultDelay = 2.0f;
    static constexpr float kPointsStep = 15.0f;
    // A fight ends after this long even when neither car is destroyed (an opponent that deals
    // no damage or cannot be hurt); the car with more health left wins, a tie is a loss. Two
    // starting cars (14 attack against 8 defense, a volley every 3 s, about 100 health) need
    // about three minutes; upgraded cars much less. Four minutes lets every fight that can end
    // end on its own.
    static constexpr float kBattleTimeLimitSeconds = 240.0f;
    static constexpr int kFriendBattle = 1;
    static constexpr int kRandomBattle = 2;
    static constexpr std::string_view kMissingSkyLog = "Skybox material not set.";
    // The outcome codes Send_Notif takes: the opponent car died, or the player's car.
    static constexpr float kBattleWon = 1.0f;
    static constexpr float kBattleLost = 2.0f;
    static constexpr engine::Color kWinColor{35.0f / 255.0f, 1.0f, 0.0f, 1.0f};
    static constexpr engine::Color kLoseColor{1.0f, 15.0f / 255.0f, 0.0f, 1.0f};

    std::vector<ObjectRef> firstpos_everything_roads;
    std::vector<ObjectRef> firstpos_everything_evler;
    std::vector<engine::Vec3> firstpos_roads;
    std::vector<engine::Vec3> firstpos_evler;
    ObjectRef battle_ui;
    std::vector<TextRef> texts;  // 0: names joined by " VS ", 2: the countdown
    ObjectRef own_car;
    ObjectRef enemy_car;                    // template
    std::vector<ObjectRef> TeleportPoints;  // 0: the player's car, 1: the opponent car
    engine::Vec3 hold_old_pos{0.0f};
    bool is_battle_end = false;
    ObjectRef win_or_lose_obj;
    TextRef win_or_lose_text;
    TextRef versus_name_for_win_or_lose;
    std::string keep_the_versus_name;
    int which_battle = 0;
    ObjectRef offline_obj;
    TextRef pts_text;
    std::shared_ptr<const engine::SkyMaterial> Normal_SkyBox;
    std::shared_ptr<const engine::SkyMaterial> Versus_SkyBox;

    void PreapreForBattle(BattleReady new_battle);
    // 1: the player won, 2: the player lost.
    void Send_Notif(float winorlose);
    void StartEveryThing();

    void TakeFirstPosz();
    void LoadFirstPosz();
    void StopEveryThing();
    void PrepareEveything();
    void BattleUIAC(const std::string& kendi_adi, const std::string& versus_adi);
    void BattleUIKAPA();
    void StartBullet();
    void ChangeSkybox(const engine::SkyMaterial* material);

    engine::Routine MusicPlay();
    engine::Routine StartEnemyCar(BattleReady new_battle);
    engine::Routine StartOwnCar();
    engine::Routine BattleWin_or_Lose(float winorlose);

    // The opponent car of the running battle, or null.
    engine::GameObject* enemyCar() const { return New_enemy_car.Get(); }

    void Awake() override;
    void Update() override;

    static void RegisterOperations(engine::OperationBinder<BattleArea>& ops);

private:
    void ShowResult(bool offlineShown, const std::string& points, bool won);
    // The time limit ran out: the car with more health left wins.
    void EndOnTime();
    void WriteCountdown();

    ObjectRef New_enemy_car;
    float sure = kIdleCountdown;
    float fightTimeLeft_ = 0.0f;  // > 0 while a fight runs under its time limit
};

}  // namespace game
