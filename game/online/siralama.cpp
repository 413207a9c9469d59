// Sıralama: see the header.
#include "game/online/siralama.h"

#include <memory>
#include <utility>

#include "engine/application.h"
#include "engine/scene.h"
#include "engine/transform.h"
#include "game/account/firebase_login.h"
#include "game/data/data_manager.h"
#include "game/data/number_forms.h"
#include "game/online/row_stack.h"
#include "game/run/car_features.h"
#include "game/ui/ui_manager.h"

namespace game {

namespace {

// Runs the player's side of the public ranking over the server protocol. Operations start
// routines, three of them behind a throttle timer that Update runs down; a routine posts a form to
// the endpoint stored by Awake, waits and acts on the reply. A registration passes a local length
// check and the server's answer before the name is adopted, then uploads the statistics gathered
// from the live record and the car. A fetched ranking replaces the old rows only after the request
// has succeeded.
constexpr std::string_view kNameLengthMessage = "Username is too long or short.";
constexpr std::string_view kNameTakenMessage = "Username already exist.";
constexpr std::string_view kConnectionMessage = "Could not reach the server. Please try again.";
constexpr std::string_view kNameTakenReply = "hata1";
constexpr float kSecondsPerMinute = 60.0f;

// The car totals, from the car when it is there, else from the record alone.
struct CarTotals {
    float health;
    float attack;
    float defense;
    float bullets;
};

CarTotals TotalsOf(const SaveData& record) {
    if (CarFeatures* car = CarFeatures::instance) {
        return {car->Calculate_All_Health_Void(), car->Calculate_All_Attack_Void(),
                car->Calculate_All_Defense_Void(), car->Calculate_All_Bullet_Void()};
    }
    return {record.Health, record.Damage * record.Damage2x, record.Defense, record.Bullet_Multiple};
}

// Every text widget in the row's tree, inactive ones included.
void ForEachText(engine::GameObject& row, const std::function<void(engine::Text&)>& visit) {
    for (engine::Text* text : row.GetComponentsInChildren<engine::Text>(true)) visit(*text);
}

}  // namespace

// ---- operations

void Sıralama::Kaydol() {
    // Registration and Score_Update share this timer, so a tap within 30 seconds after a throttled
    // upload is dropped without a message.
    if (islemkisiti > 0.0f) return;
    islemkisiti = kRegisterThrottleSeconds;
    StartRoutine(SıralamaKayit());
}

void Sıralama::GetRanks() {
    if (islemkisiti_get_ranks > 0.0f) return;
    islemkisiti_get_ranks = kRanksThrottleSeconds;
    StartRoutine(SkorUpdateAll());
}

void Sıralama::Score_Update() {
    if (islemkisiti > 0.0f) return;
    islemkisiti = kUploadThrottleSeconds;
    StartRoutine(Score_Update_Send_To_Server());
}

void Sıralama::New_Score_Update() {
    // Neither reads nor sets the timer, so a save or a fresh registration is uploaded even right
    // after another upload.
    StartRoutine(Score_Update_Send_To_Server());
}

// ---- lifecycle

void Sıralama::Awake() {
    InstanceComponent::Awake();
    siteadres = ProtocolEndpoint(scene());
}

void Sıralama::Update() {
    const float dt = scene().time().deltaTime();
    // Each timer stops just below zero: 0.01 with a frame of 0.02 becomes -0.01 and then stays
    // there, which the operations' test for > 0 lets through.
    if (islemkisiti >= 0.0f) islemkisiti -= dt;
    if (islemkisiti_get_ranks >= 0.0f) islemkisiti_get_ranks -= dt;
}

// ---- the "skorupdate" form

ProtocolFields Sıralama::ScoreUpdateFields() {
    // Used when no record is loaded. It must outlive r, which refers either to it or to the live
    // record without a copy.
    const SaveData defaults;
    const SaveData* stored = LiveRecord();
    const SaveData& r = stored != nullptr ? *stored : defaults;
    const CarTotals car = TotalsOf(r);
    const std::string userId = FirebaseLogin::instance != nullptr ? FirebaseLogin::instance->user_id_cek : "";
    return {
        {"kullaniciadi", r.character_name},
        {"score", GeneralForm(r.character_score)},
        {"playtime", OneDecimalForm(r.playtime / kSecondsPerMinute) + " min"},
        {"user_language", engine::Application::SystemLanguage()},
        {"diamond", GeneralForm(r.diamond)},
        {"health", GeneralForm(car.health)},
        {"attack", GeneralForm(car.attack)},
        {"defense", GeneralForm(car.defense)},
        {"bullet_multiple", GeneralForm(car.bullets)},
        {"attack_speed", GeneralForm(r.Car_attack_Speed)},
        {"damage2x", GeneralForm(r.Damage2x)},
        {"which_car", GeneralForm(r.car_number)},
        {"which_hat", GeneralForm(r.hat_number)},
        {"offline_pts", GeneralForm(r.offline_pts)},
        {"offline_w", GeneralForm(r.offline_w)},
        {"offline_l", GeneralForm(r.offline_l)},
        {"km", GeneralForm(r.character_km)},
        {"user_id", userId},
    };
}

// ---- routines

engine::Routine Sıralama::SıralamaKayit() {
    // Read before the wait, so the name checked is the name posted even if the text is edited
    // meanwhile. Without the widget it is empty and fails the length check below.
    const std::string name = UIManager::instance != nullptr && UIManager::instance->characternametext
                                 ? UIManager::instance->characternametext->text()
                                 : std::string();
    const SaveData* record = LiveRecord();
    const float score = record != nullptr ? record->character_score : SaveData().character_score;
    const ProtocolFields fields = {{"kullaniciadi", name}, {"score", GroupedIntegerForm(score)}};

    const std::size_t length = NameLength(name);
    // 4 to 29 units pass, both ends included. Two characters beyond the basic plane count as 4 and
    // pass; three plain letters do not.
    if (length < kMinNameUnits || length > kMaxNameUnits) {
        ShowMessage(kNameLengthMessage);
        co_return;
    }
    auto request = PostProtocol(*this, siteadres, "kayitolma", fields);
    co_await request->Wait();
    const ProtocolReply& reply = request->reply();
    // A name is adopted only on the server's word: a failed request keeps the start screen.
    if (reply.failed) {
        ShowMessage(kConnectionMessage);
        co_return;
    }
    // The whole body must equal the code; any other successful reply counts as registered.
    if (reply.body == kNameTakenReply) {
        ShowMessage(kNameTakenMessage);
        co_return;
    }
    if (UIManager::instance != nullptr) UIManager::instance->AdGuncelle();
    // The statistics follow at once, so no one is matched against the all-zero record that a
    // fresh registration holds until the next save.
    New_Score_Update();
}

engine::Routine Sıralama::Score_Update_Send_To_Server() {
    // The fields are gathered when the routine runs, so the upload carries the values of that
    // moment. A failure is only logged by PostProtocol; nothing is retried here.
    auto request = PostProtocol(*this, siteadres, "skorupdate", ScoreUpdateFields());
    co_await request->Wait();
}

engine::Routine Sıralama::SkorUpdateAll() {
    auto request = PostProtocol(*this, siteadres, "skorcekme", {});
    co_await request->Wait();
    const ProtocolReply& reply = request->reply();
    if (reply.failed) co_return;
    ClearRows();
    // A;1500;B;1200;C gives five entries and two rows. Testing i + 1 below also copes with an
    // empty list, where size() - 1 would wrap around.
    allrank = SplitList(reply.body);
    // One row per complete pair; a trailing name without a score gets no row.
    for (std::size_t i = 0; i + 1 < allrank.size(); i += 2) {
        // ClearRows reset the counter to 0, so counting first gives the top row rank 1.
        ++sira;
        AddRow(allrank[i], GroupedIntegerForm(ParseInvariantFloat(allrank[i + 1])));
    }
}

// ---- rows

void Sıralama::ShowMessage(std::string_view text) {
    if (hata_mesaji) hata_mesaji->text = std::string(text);
}

void Sıralama::ClearRows() {
    sira = 0;
    ClearListRows(arka);
}

void Sıralama::AddRow(const std::string& name, const std::string& score) {
    engine::GameObject* row = AddListRow(olusturmaobj, arka);
    if (row == nullptr) return;
    const std::string rank = std::to_string(sira) + ".";
    ForEachText(*row, [&](engine::Text& text) {
        // Matched by the object's name; a text with another name keeps what the template holds.
        const std::string& widget = text.gameObject().name();
        if (widget == "name")
            text.text = name;
        else if (widget == "score")
            text.text = score;
        else if (widget == "rank")
            text.text = rank;
    });
}

// ---- operations by name

void Sıralama::RegisterOperations(engine::OperationBinder<Sıralama>& ops) {
    ops.Add("Kaydol", &Sıralama::Kaydol);
    ops.Add("GetRanks", &Sıralama::GetRanks);
    ops.Add("Score_Update", &Sıralama::Score_Update);
    ops.Add("New_Score_Update", &Sıralama::New_Score_Update);
}

}  // namespace game
