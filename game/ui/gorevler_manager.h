// gorevler_manager: the six endless missions that pay diamonds. Holds the claims (pay the
// reward, raise the target, grow the reward up to 3), the claim animation and the mission-ready
// notice with its 30-second quiet time. The mission list itself is drawn by UIManager.
#pragma once

#include <string_view>
#include <vector>

#include "engine/object.h"
#include "engine/operations.h"
#include "engine/ref.h"
#include "engine/routine.h"
#include "engine/widgets.h"
#include "game/instance_component.h"

namespace game {

struct SaveData;
template <class Number>
struct MissionFields;  // where one mission's progress, target and reward live in the record

class gorevler_manager : public InstanceComponent<gorevler_manager> {
public:
    static constexpr std::string_view kTypeName = "gorevler_manager";
    static constexpr float kQuietSeconds = 30.0f;       // at most one ready notice in this time
    static constexpr float kReadyNoticeSeconds = 2.0f;  // markers shown by a ready notice
    static constexpr float kClaimAnimSeconds = 2.5f;    // claim animation shown
    static constexpr float kRewardCap = 2.0f;           // a reward at or below this grows by 1

    std::vector<engine::Ref<engine::GameObject>> gorevcheck_obj;  // mission-ready markers
    engine::Ref<engine::GameObject> gorev_odul_obj;               // claim animation
    engine::Ref<engine::Text> gorev_elmas_obj;                    // "+reward" in the claim animation
    float timer = kQuietSeconds;                                  // quiet time left after a notice
    bool timer_start = false;                                     // a notice ran and the quiet time counts

    // ---- claims, bound to the claim buttons of rows 1 to 6
    void Gorev_Defeat_Bitir();
    void Gorev_Km_Bitir();
    void Gorev_Battle_Bitir();
    void Gorev_Spend_Bitir();
    void Gorev_Reach_Bitir();
    void Gorev_Play_Time_Bitir();

    // Ready check after kills and wins: starts the notice when one of missions 1 to 5 is complete
    // and no quiet time runs.
    void CheckGorev();

    engine::Routine GorevBittiAnim();
    engine::Routine GorevCheckNum();

    void Start() override;
    void Update() override;

    static void RegisterOperations(engine::OperationBinder<gorevler_manager>& ops);

private:
    template <class Number>
    void Claim(const MissionFields<Number>& mission);
    void SetMarkersShown(bool shown);
};

}  // namespace game
