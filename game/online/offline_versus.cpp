// Offline_versus: see the header.
#include "game/online/offline_versus.h"

#include "engine/scene.h"
#include "engine/transform.h"
#include "game/battle/battle_area.h"
#include "game/battle/battle_ready.h"
#include "game/data/data_manager.h"
#include "game/data/number_forms.h"
#include "game/online/protocol_client.h"
#include "game/ui/ui_manager.h"

namespace game {

namespace {

// An unset or dead reference is ignored, so a page may lack some of these objects.
void SetShown(const engine::Ref<engine::GameObject>& object, bool shown) {
    if (engine::GameObject* o = object.Get()) o->SetActive(shown);
}

void SetText(const engine::Ref<engine::Text>& widget, const std::string& text) {
    if (engine::Text* t = widget.Get()) t->text = text;
}

// Looks at direct children only and writes to each one with a matching name, not just the first.
// Children that are no longer alive are skipped.
void SetChildText(engine::GameObject& row, std::string_view child, const std::string& text) {
    for (engine::Transform* c : row.transform().children())
        if (c->gameObject().alive() && c->gameObject().name() == child)
            if (auto* widget = c->gameObject().GetComponent<engine::Text>()) widget->text = text;
}

}  // namespace

// ---- operations

void Offline_versus::Search_Battle() {
    // Cleared before the routine starts, because the previous search leaves it set and the routine
    // gives up if it finds it set after its wait.
    cancel = false;
    StartRoutine(Serach_For_Battle());
}

// Does not abort the request or the routine. The routine reads the flag once its wait is over and
// then ends without preparing a battle.
void Offline_versus::Cancel_Battle() {
    cancel = true;
    ShowSearchPhase(false);
}

// Fills the labels from the local record without a request; nothing is written unless both the UI
// and a record exist.
void Offline_versus::Take_Datas() {
    UIManager* ui = UIManager::instance;
    const SaveData* record = LiveRecord();
    if (ui == nullptr || record == nullptr) return;
    SetText(ui->offline_pts, GroupedIntegerForm(record->offline_pts));
    SetText(ui->offline_win, GroupedIntegerForm(record->offline_w));
    SetText(ui->offline_lose, GroupedIntegerForm(record->offline_l));
}

void Offline_versus::Take_Datas_All() {
    StartRoutine(Take_Offline_Datas_All());
}

// Button 0 is always the opposite of buttons 1 and 2, so the search button and the search phase
// never ask to be visible together.
void Offline_versus::ShowSearchPhase(bool searching) {
    SetShown(buttons[0], !searching);
    SetShown(buttons[1], searching);
    SetShown(buttons[2], searching);
}

// ---- search

engine::Routine Offline_versus::Serach_For_Battle() {
    // Silent keeps a failed search out of the error log; the routine then ends without a message
    // on the page.
    auto request = PostProtocol(*this, siteadres, "Search_Battle", {{"kullaniciadi", ProtocolPlayerName()}},
                                ProtocolLog::Silent);
    co_await request->Wait();
    if (request->reply().failed) co_return;
    SetText(messageText, "");
    ShowSearchPhase(true);
    // The reply has already arrived, so this pause is purely the time in which the player can
    // cancel.
    co_await engine::WaitSeconds{kSearchPhaseSeconds};
    if (cancel) co_return;

    // The body can still be read after the pause because this routine holds the request through
    // its shared pointer.
    std::optional<BattleReady> battle =
        MatchmakingBattle(SplitList(request->reply().body), ProtocolPlayerName());
    // The order matters: WithinReach may only receive a battle that was actually read.
    if (!battle || !WithinReach(*battle)) {
        // An opponent the game could never beat or lose to is refused like an unreadable one.
        // Left as it was, the page would keep the search phase up with nothing to cancel: put the
        // search button back and say what happened (the side panels stay open).
        cancel = true;
        ShowSearchPhase(false);
        SetText(messageText, std::string(kUnusableRecordMessage));
        co_return;
    }
    // Side panels close only at this point, once the opponent is accepted, so a cancelled or
    // refused search leaves them open.
    if (UIManager::instance != nullptr) UIManager::instance->SOL_UI_KONTROL(kCloseEverySidePanel);
    if (BattleArea::instance != nullptr) {
        BattleArea::instance->PreapreForBattle(*battle);
        BattleArea::instance->which_battle = BattleArea::kRandomBattle;
    }
    // Returns the page to its idle state; Search_Battle clears the flag again for the next search.
    cancel = true;
    ShowSearchPhase(false);
}

// ---- board

engine::Routine Offline_versus::Take_Offline_Datas_All() {
    auto request = PostProtocol(*this, siteadres, "Take_Offline_Data_All", {});
    co_await request->Wait();
    if (request->reply().failed) co_return;

    if (engine::GameObject* parent = arka.Get()) {
        // The rows are collected first and destroyed afterwards, so the child list is not changed
        // while it is being walked.
        std::vector<engine::GameObject*> rows;
        for (engine::Transform* child : parent->transform().children())
            if (child->gameObject().alive()) rows.push_back(&child->gameObject());
        for (engine::GameObject* row : rows) {
            scene().Destroy(*row);
            sira = 0;
        }
    }
    datas_all = SplitList(request->reply().body);

    // Checked after datas_all is stored, so the reply is kept even when there is no template or
    // parent to draw it with.
    const engine::GameObject* original = olusturmaobj.Get();
    engine::GameObject* parent = arka.Get();
    if (original == nullptr || parent == nullptr) co_return;
    // One row per whole pair; an unpaired last name is not shown.
    for (std::size_t i = 0; i + 1 < datas_all.size(); i += 2) {
        ++sira;
        engine::GameObject& row = scene().Instantiate(*original, parent);
        row.transform().SetLocalScale(engine::Vec3{1.0f});
        // Makes the copy visible even if the template itself is kept inactive.
        row.SetActive(true);
        SetChildText(row, "name", datas_all[i]);
        // A score that is not a number is read as 0, so the row still appears.
        SetChildText(row, "score", GroupedIntegerForm(ParseInvariantFloat(datas_all[i + 1])));
        SetChildText(row, "rank", std::to_string(sira) + ".");
    }
}

// ---- lifecycle

void Offline_versus::Awake() {
    InstanceComponent::Awake();
    siteadres = ProtocolEndpoint(scene());
}

void Offline_versus::Start() {
    // Begins idle, with the search button shown and the search phase hidden.
    cancel = false;
    ShowSearchPhase(false);
}

void Offline_versus::RegisterOperations(engine::OperationBinder<Offline_versus>& ops) {
    ops.Add("Search_Battle", &Offline_versus::Search_Battle);
    ops.Add("Cancel_Battle", &Offline_versus::Cancel_Battle);
    ops.Add("Take_Datas", &Offline_versus::Take_Datas);
    ops.Add("Take_Datas_All", &Offline_versus::Take_Datas_All);
}

}  // namespace game
