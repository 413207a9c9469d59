// RandomSpecials: the bonus pickups of the idle run. Places an ordinary pickup every 20 seconds
// (ending the boosts of the last one) and an advertisement pickup every 60 seconds, shows the
// one-line information text of each grant for 1.8 seconds, and opens and closes the offer to
// watch a rewarded advertisement for doubled coins per kill.
#pragma once

#include <string_view>
#include <vector>

#include "engine/object.h"
#include "engine/operations.h"
#include "engine/ref.h"
#include "engine/routine.h"
#include "game/instance_component.h"

namespace game {

class RandomSpecials : public InstanceComponent<RandomSpecials> {
public:
    static constexpr std::string_view kTypeName = "RandomSpecials";
    static constexpr float kFirstPickupSeconds = 5.0f;
    static constexpr float kPickupSeconds = 20.0f;
    static constexpr float kFirstAdPickupSeconds = 10.0f;
    static constexpr float kAdPickupSeconds = 60.0f;
    static constexpr float kInformationSeconds = 1.8f;
    // How long the advertisement's doubled coins last after the reward: a full minute of play,
    // whenever in the advertisement cycle the player watched.
    static constexpr float kAdBoostSeconds = 60.0f;
    static constexpr int kAdCoinMultiplier = 2;

    std::vector<engine::Ref<engine::GameObject>> spawnPos;
    std::vector<engine::Ref<engine::GameObject>> RandomOzellikler;
    float timer = kFirstPickupSeconds;
    float which = 0.0f;
    engine::Ref<engine::GameObject> Information_text;
    std::vector<engine::Ref<engine::GameObject>> spawnPos_reklam;
    std::vector<engine::Ref<engine::GameObject>> RandomOzellikler_reklam;
    float timer_reklam = kFirstAdPickupSeconds;
    engine::Ref<engine::GameObject> reklam_ac_obj;

    // The information text for `which`; empty outside the table.
    static std::string_view InformationText(int which);

    void Information_Ac();
    engine::Routine InformationShow();
    void RandomObj();
    void RandomObj_Reklam();
    void Reklam_Ac();
    void Reklam_Kapama();
    void Reklam_Oduller();

    // Seconds the advertisement's doubled coins still hold; 0 when they do not.
    float adBoostSecondsLeft() const { return adBoostLeft_; }

    void Awake() override;
    void Update() override;

    static void RegisterOperations(engine::OperationBinder<RandomSpecials>& ops);

private:
    void EndRunningBoosts();
    void TickAdBoost(float dt);

    float adBoostLeft_ = 0.0f;
};

}  // namespace game
