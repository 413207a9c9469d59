// audioManager: see the header.
#include "game/run/audio_manager.h"

#include "game/data/data_manager.h"

namespace game {
namespace {

// A null player means the request is dropped silently, so callers need not test the scene's wiring
// before they ask for a sound.
void PlayOnce(const engine::Ref<engine::AudioSource>& player, const engine::AudioClipPtr& clip) {
    if (engine::AudioSource* source = player.Get()) source->PlayOneShot(clip);
}

// Stops one music player, then starts the other from its beginning.
void SwitchMusic(const engine::Ref<engine::AudioSource>& from, const engine::Ref<engine::AudioSource>& to) {
    if (engine::AudioSource* source = from.Get()) source->Stop();
    // The two tests are independent: a missing player on the stopping side does not keep the other
    // music from starting.
    if (engine::AudioSource* source = to.Get()) source->Play();
}

void SetVolume(const engine::Ref<engine::AudioSource>& player, float volume) {
    if (engine::AudioSource* source = player.Get()) source->SetVolume(volume);
}

}  // namespace

// ---- lifecycle

void audioManager::Start() {
    // Going through the switch, and not straight to Play, also stops the battle player should it
    // already be running.
    backgroundmusic_Calistir();
}

// ---- volumes and music

void audioManager::SesAyarla() {
    const SaveData* live = LiveRecord();
    // Without a live record there is nothing to copy, and the three players keep the volumes they
    // have.
    if (live == nullptr) return;
    const SaveData& record = *live;
    // One volume covers the one-shots because they share this player.
    SetVolume(anases, record.sound_volume);
    // Both music players get the same level, the silent one included, so a later switch needs no
    // volume change of its own.
    SetVolume(backgroundmusic, record.music_volume);
    SetVolume(backgroundmusic_battle, record.music_volume);
}

void audioManager::backgroundmusic_Calistir() {
    SwitchMusic(backgroundmusic_battle, backgroundmusic);
}
// Mirror image of backgroundmusic_Calistir with the arguments swapped; the battle music starts
// from its beginning on each call.
void audioManager::Battlearea_Calistir() {
    SwitchMusic(backgroundmusic, backgroundmusic_battle);
}

// ---- one-shots

void audioManager::PatlamaCalistir() {
    PlayOnce(anases, patlamases);
}
void audioManager::CountDownCalistir() {
    PlayOnce(anases, countdown);
}
void audioManager::MermiCalistir() {
    PlayOnce(anases, mermi);
}
void audioManager::SuccessCalistir() {
    PlayOnce(anases, success);
}
void audioManager::Battle_Fail_Calistir() {
    PlayOnce(anases, battle_fail);
}
void audioManager::Battle_Success_Calistir() {
    PlayOnce(anases, battle_success);
}
void audioManager::Click_Calistir() {
    PlayOnce(anases, click_sound);
}

// The strings are the names by which an operation is looked up, so renaming a method here leaves
// its callers by name untouched, while changing a string does not.
void audioManager::RegisterOperations(engine::OperationBinder<audioManager>& ops) {
    ops.Add("SesAyarla", &audioManager::SesAyarla);
    ops.Add("backgroundmusic_Calistir", &audioManager::backgroundmusic_Calistir);
    ops.Add("Battlearea_Calistir", &audioManager::Battlearea_Calistir);
    ops.Add("PatlamaCalistir", &audioManager::PatlamaCalistir);
    ops.Add("CountDownCalistir", &audioManager::CountDownCalistir);
    ops.Add("MermiCalistir", &audioManager::MermiCalistir);
    ops.Add("SuccessCalistir", &audioManager::SuccessCalistir);
    ops.Add("Battle_Fail_Calistir", &audioManager::Battle_Fail_Calistir);
    ops.Add("Battle_Success_Calistir", &audioManager::Battle_Success_Calistir);
    ops.Add("Click_Calistir", &audioManager::Click_Calistir);
}

}  // namespace game
