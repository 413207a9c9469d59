// Offline_versus: random-opponent matchmaking. Asks the server for an opponent, runs the
// 4-second search phase the player can cancel, hands the opponent's record to the arena; also
// shows the player's own offline numbers and the board of every player's offline points.
#pragma once

#include <array>
#include <string>
#include <string_view>
#include <vector>

#include "engine/component.h"
#include "engine/object.h"
#include "engine/operations.h"
#include "engine/ref.h"
#include "engine/routine.h"
#include "engine/widgets.h"
#include "game/instance_component.h"

namespace game {

class Offline_versus : public InstanceComponent<Offline_versus> {
public:
    static constexpr std::string_view kTypeName = "Offline_versus";
    static constexpr float kSearchPhaseSeconds = 4.0f;
    static constexpr float kCloseEverySidePanel = 5.0f;
    // Shown when the server's opponent record could not be read.
    static constexpr std::string_view kUnusableRecordMessage =
        "No opponent could be prepared. Please try again.";

    std::vector<std::string> datas;                // not used
    std::vector<std::string> datas_all;            // the last board reply, split
    engine::Ref<engine::GameObject> arka;          // parent of the board rows
    engine::Ref<engine::GameObject> olusturmaobj;  // board row template: "name", "score", "rank"
    int sira = 0;
    // 0: the search button (shown while no search phase runs); 1 and 2: the search phase.
    std::array<engine::Ref<engine::GameObject>, 3> buttons;
    bool cancel = false;
    engine::Ref<engine::Text> messageText;  // short notices on the search page

    void Search_Battle();
    void Cancel_Battle();
    void Take_Datas();
    void Take_Datas_All();

    engine::Routine Serach_For_Battle();
    engine::Routine Take_Offline_Datas_All();

    void Awake() override;
    void Start() override;

    static void RegisterOperations(engine::OperationBinder<Offline_versus>& ops);

private:
    void ShowSearchPhase(bool searching);

    std::string siteadres;
};

}  // namespace game
