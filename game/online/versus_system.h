// VersusSystem: friend challenges. Polls the server for open challenges and lists them (rows
// with accept and decline buttons), runs the challenger's waiting panel with its 10-second
// countdown and one-second answer poll, and clears challenges after a battle.
#pragma once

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

class VersusSystem : public InstanceComponent<VersusSystem> {
public:
    static constexpr std::string_view kTypeName = "VersusSystem";
    static constexpr float kAnswerWaitSeconds = 10.0f;
    static constexpr float kAnswerPollSeconds = 1.0f;
    static constexpr float kListPollSeconds = 3.0f;
    static constexpr std::string_view kNoChallenge = "hata";
    static constexpr std::string_view kAccepted = "1";
    static constexpr std::string_view kNoAnswerYet = "0";
    static constexpr std::string_view kDeclineSentLog =
        "Versus ba\xEF\xBF\xBD"
        "ar\xEF\xBF\xBD"
        "yla silindi.";
    // Shown when a challenge was accepted but the opponent's record could not be read or is out of
    // reach.
    static constexpr std::string_view kUnusableRecordMessage =
        "The battle could not start. Please try again.";

    std::vector<std::string> denemeaaa;                           // the last answer-poll reply, split
    engine::Ref<engine::GameObject> versus_request_awaiting_obj;  // waiting panel
    engine::Ref<engine::Text> sure_text;                          // its countdown
    engine::Ref<engine::Text> bilgitext;                          // its caption
    float sure = 0.0f;
    std::string versus_name;  // the friend last challenged
    std::vector<std::string> versus_show_requests_old;
    float versus_show_kontrol_sure = kListPollSeconds;
    engine::Ref<engine::GameObject> versus_show_obj;  // row template: "name", "Accept", "Decline"
    engine::Ref<engine::GameObject> versusArka;       // parent of the rows
    std::vector<std::string> versus_show_requests;
    bool versus_kontrol_is_active = false;
    bool versus_accepted = false;
    engine::Ref<engine::Text> messageText;  // short notices on the versus page

    void Versus_Show();
    void IstekSil();
    void ShowVersusRequests();
    void Delete_after_fight(const std::string& keep_the_versus_name);
    void Deleteversus();
    void Versus_Decline_Send();
    void Istek_Sil2(const std::string& keep_the_versus_name);
    void Versus_Request_Awaiting();
    void CheckVersusEverySecond(const std::string& versus_name_2);
    void Prepare_For_Battle();

    // What the invite and accept buttons do; their routines run here, so a row rebuilt while a
    // request is under way does not cut it short.
    void SendChallenge(const std::string& endpoint, const std::string& friendName);
    void AnswerChallenge(const std::string& endpoint, const std::string& challenger, bool accept,
                         bool decline);

    // The challenge rows under versusArka, in order.
    std::vector<engine::GameObject*> Rows() const;

    void Awake() override;
    void Start() override;
    void Update() override;

    static void RegisterOperations(engine::OperationBinder<VersusSystem>& ops);

private:
    engine::Routine VersusShow();
    engine::Routine Istek_Sil();
    engine::Routine Show_Versus_Requests();
    engine::Routine Istek_Sil2Routine(std::string name);
    engine::Routine Versus_Decline_SendRoutine();
    engine::Routine Check_versus_every_second(std::string versus_name_2);
    engine::Routine SendChallengeRoutine(std::string endpoint, std::string friendName);
    engine::Routine AnswerChallengeRoutine(std::string endpoint, std::string challenger, bool accept,
                                           bool decline);
    engine::Routine DeleteRequest(std::string friendName);
    void RebuildRows();
    void DestroyRows();
    void ShowMessage(std::string_view text);

    std::string siteadres;
    bool silme = false;  // a sent challenge is pending and must be deleted when the countdown ends
};

}  // namespace game
