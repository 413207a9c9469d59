// VersusSystem: see the header.
#include "game/online/versus_system.h"

#include "engine/log.h"
#include "engine/scene.h"
#include "engine/transform.h"
#include "game/account/firebase_login.h"
#include "game/battle/battle_area.h"
#include "game/battle/battle_ready.h"
#include "game/data/number_forms.h"
#include "game/online/protocol_client.h"
#include "game/online/versus_accept.h"

namespace game {

namespace {

// Drives friend challenges from both ends. The challenger's path deletes any old request, posts a
// new one, opens the waiting panel and polls for the answer, while Update counts down 10 seconds
// and withdraws the request if none came. The challenged path polls the open list every 3 seconds,
// rebuilds the rows when it changes and posts the answer of a tapped button. An accepted challenge
// on either side ends in StartFriendBattle, which reads the friend's record from the reply. The
// flags silme, versus_kontrol_is_active and versus_accepted tie the routines to Update, and Awake
// must have set the endpoint first.
constexpr std::size_t kKontrolRecordStart = 1;  // after the leading "1"
// The reply to an accept has no leading marker, so its record begins at entry 0.
constexpr std::size_t kAcceptRecordStart = 0;

// Only Update asks this: while it is false, neither the countdown nor the list poll advances.
bool GateOpen() {
    return FirebaseLogin::instance != nullptr && FirebaseLogin::instance->onaylandi;
}

void SetShown(const engine::Ref<engine::GameObject>& object, bool shown) {
    if (engine::GameObject* o = object.Get()) o->SetActive(shown);
}

engine::GameObject* DirectChild(engine::GameObject& parent, std::string_view name) {
    for (engine::Transform* child : parent.transform().children())
        if (child->gameObject().alive() && child->gameObject().name() == name) return &child->gameObject();
    return nullptr;
}

// Accept and decline buttons carry the same component and differ only in these flags, of which
// exactly one is set. A row without that button or component is left as it is.
void SetAnswer(engine::GameObject& row, std::string_view button, const std::string& challenger, bool accept) {
    engine::GameObject* object = DirectChild(row, button);
    VersusAccept* answer = object != nullptr ? object->GetComponent<VersusAccept>() : nullptr;
    if (answer == nullptr) return;
    answer->friendname = challenger;
    answer->versus_accept = accept;
    answer->versus_decline = !accept;
}

// Starts the battle of an accepted challenge; false when the record is unusable. A friend's
// stored record the game could never produce is refused like an unreadable one, as the random
// opponent is: such a battle could only end on the time limit.
bool StartFriendBattle(const std::vector<std::string>& entries, std::size_t first,
                       const std::string& opponent) {
    std::optional<BattleReady> battle = FriendBattle(entries, first, ProtocolPlayerName(), opponent);
    if (!battle || !WithinReach(*battle) || BattleArea::instance == nullptr) return false;
    // Reached only with a readable record within reach and a BattleArea present, so a refused
    // record leaves the battle area unchanged.
    BattleArea::instance->PreapreForBattle(*battle);
    BattleArea::instance->which_battle = BattleArea::kFriendBattle;
    return true;
}

ProtocolFields NameFields(const std::string& friendName) {
    return {{"kullaniciadi", ProtocolPlayerName()}, {"friend_name", friendName}};
}

}  // namespace

// ---- operations

void VersusSystem::Versus_Show() {
    StartRoutine(VersusShow());
}

void VersusSystem::IstekSil() {
    StartRoutine(Istek_Sil());
    SetShown(versus_request_awaiting_obj, false);
}

void VersusSystem::ShowVersusRequests() {
    StartRoutine(Show_Versus_Requests());
}

void VersusSystem::Delete_after_fight(const std::string& keep_the_versus_name) {
    StartRoutine(Istek_Sil2Routine(keep_the_versus_name));
}

void VersusSystem::Deleteversus() {
    StartRoutine(Versus_Decline_SendRoutine());
}

void VersusSystem::Versus_Decline_Send() {
    StartRoutine(Versus_Decline_SendRoutine());
}

void VersusSystem::Istek_Sil2(const std::string& keep_the_versus_name) {
    StartRoutine(Istek_Sil2Routine(keep_the_versus_name));
}

void VersusSystem::Versus_Request_Awaiting() {
    // Arms the timeout: once sure has run out, Update sees silme and deletes the request.
    silme = true;
    sure = kAnswerWaitSeconds;
    SetShown(versus_request_awaiting_obj, true);
    if (engine::Text* caption = bilgitext.Get()) caption->text = ProtocolPlayerName() + " VS " + versus_name;
}

void VersusSystem::CheckVersusEverySecond(const std::string& versus_name_2) {
    // This test ends the poll: each round comes back through here, so clearing the flag stops the
    // next one.
    if (versus_kontrol_is_active) StartRoutine(Check_versus_every_second(versus_name_2));
}

void VersusSystem::Prepare_For_Battle() {
    SetShown(versus_request_awaiting_obj, false);
}

void VersusSystem::SendChallenge(const std::string& endpoint, const std::string& friendName) {
    // The routine takes its strings by value, because the row that owns these may be destroyed
    // while a request is under way.
    StartRoutine(SendChallengeRoutine(endpoint, friendName));
}

void VersusSystem::AnswerChallenge(const std::string& endpoint, const std::string& challenger, bool accept,
                                   bool decline) {
    StartRoutine(AnswerChallengeRoutine(endpoint, challenger, accept, decline));
}

std::vector<engine::GameObject*> VersusSystem::Rows() const {
    std::vector<engine::GameObject*> rows;
    if (engine::GameObject* parent = versusArka.Get())
        for (engine::Transform* child : parent->transform().children())
            if (child->gameObject().alive()) rows.push_back(&child->gameObject());
    return rows;
}

void VersusSystem::ShowMessage(std::string_view text) {
    if (engine::Text* message = messageText.Get()) message->text = std::string(text);
}

// ---- challenger side

engine::Routine VersusSystem::SendChallengeRoutine(std::string endpoint, std::string friendName) {
    // Set before the first wait, since the panel's caption and the deletion on timeout both use
    // it.
    versus_name = friendName;
    SetShown(versus_request_awaiting_obj, false);
    // The old challenge to this friend is cleared first, and the new one goes out only once the
    // server has answered: two requests in flight may be served in either order, and a deletion
    // that overtook the new challenge would remove it (and clear `silme` of the new wait).
    co_await DeleteRequest(friendName);
    auto request = PostProtocol(*this, endpoint, "versus_add", NameFields(friendName));
    co_await request->Wait();
    if (request->reply().failed) co_return;
    ShowMessage("");
    // Must be true before CheckVersusEverySecond below, which otherwise starts nothing.
    versus_kontrol_is_active = true;
    sure = kAnswerWaitSeconds;
    Versus_Request_Awaiting();
    CheckVersusEverySecond(friendName);
    // An earlier accepted challenge leaves this true, and Update counts down only while it is
    // false.
    versus_accepted = false;
}

engine::Routine VersusSystem::Check_versus_every_second(std::string versus_name_2) {
    if (!versus_kontrol_is_active) co_return;
    auto request = PostProtocol(*this, siteadres, "versus_kontrol", NameFields(versus_name_2));
    co_await request->Wait();
    // A failed request normally has an empty body, which ends the poll just below; the countdown
    // in Update still closes the panel.
    denemeaaa = SplitList(request->reply().body);  // read even after a failure
    if (denemeaaa.empty()) co_return;
    if (denemeaaa[0] == kAccepted) {
        engine::Log::Info("1");
        // Ends the poll; versus_accepted below freezes the countdown, so the timeout does not
        // delete a challenge that was answered.
        versus_kontrol_is_active = false;
        versus_accepted = true;
        // With a reply such as 1;x;y the marker is entry 0 and the record is read from x on.
        if (StartFriendBattle(denemeaaa, kKontrolRecordStart, versus_name_2)) {
            Prepare_For_Battle();
        } else {
            // The display would stay frozen on the waiting panel: close it, say so, and clear
            // the challenge on the server.
            Prepare_For_Battle();
            if (engine::Text* countdown = sure_text.Get()) countdown->text.clear();
            ShowMessage(kUnusableRecordMessage);
            Istek_Sil2(versus_name_2);
        }
    } else if (denemeaaa[0] == kNoAnswerYet) {
        // The pause starts once the reply is in, so a slow server stretches the rounds instead of
        // piling up requests.
        co_await engine::WaitSeconds{kAnswerPollSeconds};
        CheckVersusEverySecond(versus_name_2);
        engine::Log::Info("0");
    }
}

// ---- challenged side

engine::Routine VersusSystem::VersusShow() {
    auto request = PostProtocol(*this, siteadres, "versus_show", {{"kullaniciadi", ProtocolPlayerName()}});
    co_await request->Wait();
    if (request->reply().failed) co_return;
    const std::string& body = request->reply().body;
    versus_show_requests = SplitList(body);
    // Compared with the whole body, so a list that merely contains this word, such as A;hata, is
    // still shown.
    if (body == kNoChallenge) {
        // Entries that match no name, so the next real list is shown anew.
        versus_show_requests_old.assign(versus_show_requests.size(), std::string());
        DestroyRows();
        co_return;
    }
    // An unchanged list keeps its rows, so the 3-second poll does not replace buttons under the
    // player's finger. Order counts: A;B followed by B;A is rebuilt.
    if (versus_show_requests == versus_show_requests_old) co_return;
    versus_show_requests_old = versus_show_requests;
    RebuildRows();
}

void VersusSystem::DestroyRows() {
    for (engine::GameObject* row : Rows()) scene().Destroy(*row);
}

void VersusSystem::RebuildRows() {
    DestroyRows();
    const engine::GameObject* original = versus_show_obj.Get();
    engine::GameObject* parent = versusArka.Get();
    if (original == nullptr || parent == nullptr) return;
    const std::string ownName = ProtocolPlayerName();
    for (const std::string& challenger : versus_show_requests) {
        engine::GameObject& row = scene().Instantiate(*original, parent);
        row.transform().SetLocalScale(engine::Vec3{1.0f});
        // Awake hides the template, so the copy is switched on explicitly.
        row.SetActive(true);
        if (engine::GameObject* label = DirectChild(row, "name"))
            if (auto* text = label->GetComponent<engine::Text>()) text->text = challenger + " VS " + ownName;
        SetAnswer(row, "Accept", challenger, true);
        SetAnswer(row, "Decline", challenger, false);
    }
}

engine::Routine VersusSystem::AnswerChallengeRoutine(std::string endpoint, std::string challenger,
                                                     bool accept, bool decline) {
    // Accept wins if both flags are set; with neither, nothing is sent.
    if (accept) {
        auto request = PostProtocol(*this, endpoint, "versus_accept", NameFields(challenger));
        co_await request->Wait();
        if (request->reply().failed) co_return;
        // Refreshes the list in a routine of its own, so the battle does not wait for it.
        Versus_Show();
        if (StartFriendBattle(SplitList(request->reply().body), kAcceptRecordStart, challenger))
            ShowMessage("");
        else
            ShowMessage(kUnusableRecordMessage);
    } else if (decline) {
        auto request = PostProtocol(*this, endpoint, "versus_decline", NameFields(challenger));
        co_await request->Wait();
        if (request->reply().failed) co_return;
        Versus_Show();
    }
}

// ---- clean-up

engine::Routine VersusSystem::DeleteRequest(std::string friendName) {
    auto request = PostProtocol(*this, siteadres, "versus_request_delete", NameFields(friendName));
    co_await request->Wait();
    // Clears the pending mark so that Update does not delete the request a second time; after a
    // failure the mark stays as it was.
    if (!request->reply().failed) silme = false;
}

engine::Routine VersusSystem::Istek_Sil() {
    co_await DeleteRequest(versus_name);
}

engine::Routine VersusSystem::Show_Versus_Requests() {
    // Does the same as Istek_Sil: it withdraws the challenge to versus_name and touches no rows.
    co_await DeleteRequest(versus_name);
}

engine::Routine VersusSystem::Istek_Sil2Routine(std::string name) {
    co_await DeleteRequest(std::move(name));
}

engine::Routine VersusSystem::Versus_Decline_SendRoutine() {
    // Read before the wait, so the decline names the opponent BattleArea held when the routine
    // began.
    const std::string opponent =
        BattleArea::instance != nullptr ? BattleArea::instance->keep_the_versus_name : "";
    auto request = PostProtocol(*this, siteadres, "versus_decline", NameFields(opponent));
    co_await request->Wait();
    if (!request->reply().failed) engine::Log::Info(kDeclineSentLog);
}

// ---- lifecycle

void VersusSystem::Awake() {
    InstanceComponent::Awake();
    siteadres = ProtocolEndpoint(scene());
    versus_kontrol_is_active = false;
    versus_accepted = false;
    silme = false;
    sure = 0.0f;
    versus_show_kontrol_sure = kListPollSeconds;
    SetShown(versus_show_obj, false);
}

void VersusSystem::Start() {
    SetShown(versus_request_awaiting_obj, false);
}

void VersusSystem::Update() {
    if (!GateOpen()) return;
    const float dt = scene().time().deltaTime();
    if (sure >= 0.0f && !versus_accepted) {
        // Shown before the subtraction, so the display starts at the full 10 seconds.
        if (engine::Text* countdown = sure_text.Get()) countdown->text = OneDecimalForm(sure);
        sure -= dt;
    }
    if (sure <= 0.0f && silme) {
        if (engine::Text* countdown = sure_text.Get()) countdown->text.clear();
        // Cleared before IstekSil so the timeout fires once; sure stays at or below zero, and the
        // next frame would otherwise send another deletion.
        silme = false;
        versus_kontrol_is_active = false;
        SetShown(versus_request_awaiting_obj, false);
        IstekSil();
    }
    if (versus_show_kontrol_sure > 0.0f) {
        versus_show_kontrol_sure -= dt;
        if (versus_show_kontrol_sure <= 0.0f) {
            StartRoutine(VersusShow());
            versus_show_kontrol_sure = kListPollSeconds;
        }
    }
}

void VersusSystem::RegisterOperations(engine::OperationBinder<VersusSystem>& ops) {
    // SendChallenge and AnswerChallenge are not bound by name; VersusAdd and VersusAccept call
    // them directly with the data of their row.
    ops.Add("Versus_Show", &VersusSystem::Versus_Show);
    ops.Add("IstekSil", &VersusSystem::IstekSil);
    ops.Add("ShowVersusRequests", &VersusSystem::ShowVersusRequests);
    ops.Add("Delete_after_fight", &VersusSystem::Delete_after_fight);
    ops.Add("Deleteversus", &VersusSystem::Deleteversus);
    ops.Add("Versus_Decline_Send", &VersusSystem::Versus_Decline_Send);
    ops.Add("Istek_Sil2", &VersusSystem::Istek_Sil2);
    ops.Add("Versus_Request_Awaiting", &VersusSystem::Versus_Request_Awaiting);
    ops.Add("CheckVersusEverySecond", &VersusSystem::CheckVersusEverySecond);
    ops.Add("Prepare_For_Battle", &VersusSystem::Prepare_For_Battle);
}

}  // namespace game
