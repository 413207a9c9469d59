// Sıralama: the ranking. Registers the player's name on the game server, uploads the score and
// statistics after every save and battle, and shows the public ranking as rows built from a
// template under a container.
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
#include "game/online/protocol_client.h"

namespace game {

class Sıralama : public InstanceComponent<Sıralama> {
public:
    static constexpr std::string_view kTypeName = "Sıralama";
    static constexpr float kRegisterThrottleSeconds = 2.0f;
    static constexpr float kUploadThrottleSeconds = 30.0f;
    static constexpr float kRanksThrottleSeconds = 30.0f;
    static constexpr std::size_t kMinNameUnits = 4;
    static constexpr std::size_t kMaxNameUnits = 29;

    engine::Ref<engine::Text> hata_mesaji;         // the start screen's message line
    std::vector<std::string> allrank;              // the last ranking reply, split into entries
    engine::Ref<engine::GameObject> arka;          // the parent of the ranking rows
    int sira = 0;                                  // rank counter while rows are built
    engine::Ref<engine::GameObject> olusturmaobj;  // row template: texts "name", "score", "rank"

    // Bound to the start screen's register button: registration, at most once in 2 s.
    void Kaydol();
    // Bound to the control that opens the ranking: fetch, at most once in 30 s.
    void GetRanks();
    // After every battle: upload, at most once in 30 s (shares the registration's timer).
    void Score_Update();
    // On every cloud save and at quit: upload, always.
    void New_Score_Update();

    // The "skorupdate" fields after "unity", taken from the record and the car at this moment.
    static ProtocolFields ScoreUpdateFields();

    void Awake() override;
    void Update() override;

    static void RegisterOperations(engine::OperationBinder<Sıralama>& ops);

private:
    engine::Routine SıralamaKayit();
    engine::Routine Score_Update_Send_To_Server();
    engine::Routine SkorUpdateAll();

    void ShowMessage(std::string_view text);
    void ClearRows();
    void AddRow(const std::string& name, const std::string& score);

    std::string siteadres;
    float islemkisiti = 0.0f;
    float islemkisiti_get_ranks = 0.0f;
};

}  // namespace game
