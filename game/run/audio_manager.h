// audioManager: the effects player and the two music players (idle and battle); named one-shots
// and the volumes stored in the record. Exactly one music plays after each switch; one-shots
// overlap on the effects player and never cut each other or the music.
#pragma once

#include <memory>
#include <string_view>

#include "engine/audio.h"
#include "engine/operations.h"
#include "game/instance_component.h"

namespace game {

class audioManager : public InstanceComponent<audioManager> {
public:
    static constexpr std::string_view kTypeName = "audioManager";

    engine::Ref<engine::AudioSource> anases;
    engine::Ref<engine::AudioSource> backgroundmusic;
    engine::Ref<engine::AudioSource> backgroundmusic_battle;
    std::shared_ptr<const engine::AudioClip> patlamases;
    std::shared_ptr<const engine::AudioClip> countdown;
    std::shared_ptr<const engine::AudioClip> mermi;
    std::shared_ptr<const engine::AudioClip> success;
    std::shared_ptr<const engine::AudioClip> battle_fail;
    std::shared_ptr<const engine::AudioClip> battle_success;
    std::shared_ptr<const engine::AudioClip> click_sound;

    void SesAyarla();
    void backgroundmusic_Calistir();
    void Battlearea_Calistir();
    void PatlamaCalistir();
    void CountDownCalistir();
    void MermiCalistir();
    void SuccessCalistir();
    void Battle_Fail_Calistir();
    void Battle_Success_Calistir();
    void Click_Calistir();

    void Start() override;

    static void RegisterOperations(engine::OperationBinder<audioManager>& ops);
};

}  // namespace game
