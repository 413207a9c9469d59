// Tests of the sound manager against the recording audio backend: volumes from the record,
// overlapping one-shots, and exactly one music after each switch.
#include "game/run/audio_manager.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "engine/scene.h"
#include "game/data/data_manager.h"
#include "game/data/save_data.h"

namespace game {
namespace {

using Backend = engine::RecordingAudioBackend;

// Builds the whole setting in its constructor, so a test begins with the idle music already
// playing. Tests that need another state create a new SoundScene instead of resetting this one.
struct SoundScene {
    SoundScene() {
        // Set before the first source exists, so that everything the sources do from the start is
        // recorded.
        scene.SetAudioBackend(&backend);
        auto& managers = scene.CreateGameObject("Managers");
        data = &managers.AddComponent<DataManager>();
        auto& effects = scene.CreateGameObject("Effects");
        auto& idle = scene.CreateGameObject("IdleMusic");
        auto& battle = scene.CreateGameObject("BattleMusic");
        anases = &effects.AddComponent<engine::AudioSource>();
        idleMusic = &idle.AddComponent<engine::AudioSource>();
        battleMusic = &battle.AddComponent<engine::AudioSource>();
        // The clips are silent and told apart by name, which is what the tests compare. Both music
        // clips loop, so advancing the backend past 8 s does not end them.
        idleMusic->clip = engine::AudioClip::Silent("idle", 8.0f);
        battleMusic->clip = engine::AudioClip::Silent("battle", 8.0f);
        idleMusic->loop = battleMusic->loop = true;

        manager = &managers.AddComponent<audioManager>();
        // All sources and clips are assigned before BeginPlay, because the manager starts the idle
        // music when the scene starts and needs them by then.
        manager->anases = engine::Ref<engine::AudioSource>(anases);
        manager->backgroundmusic = engine::Ref<engine::AudioSource>(idleMusic);
        manager->backgroundmusic_battle = engine::Ref<engine::AudioSource>(battleMusic);
        manager->patlamases = engine::AudioClip::Silent("patlamases", 1.0f);
        manager->countdown = engine::AudioClip::Silent("countdown", 2.5f);
        manager->mermi = engine::AudioClip::Silent("mermi", 0.2f);
        manager->success = engine::AudioClip::Silent("success", 1.0f);
        manager->battle_fail = engine::AudioClip::Silent("battle_fail", 2.0f);
        manager->battle_success = engine::AudioClip::Silent("battle_success", 2.0f);
        manager->click_sound = engine::AudioClip::Silent("click_sound", 0.05f);
        scene.BeginPlay();
        // A frame of zero length lets the start-up work finish without moving the clock.
        scene.Frame(0.0f);
    }

    // Takes a new player's record and overrides the two volumes. Nothing is heard of it until
    // SesAyarla is called, so callers do that next.
    void LoadRecord(float sound, float music) {
        data->playerData = std::make_unique<SaveData>(NewPlayerSaveData());
        data->playerData->sound_volume = sound;
        data->playerData->music_volume = music;
    }

    // Music is whatever sounds without being a one-shot. The result is a snapshot and has to be
    // fetched again after each change.
    std::vector<Backend::Sounding> Music() const {
        std::vector<Backend::Sounding> music;
        for (const auto& s : backend.Playing())
            if (!s.oneShot) music.push_back(s);
        return music;
    }
    std::vector<Backend::Sounding> OneShots() const {
        std::vector<Backend::Sounding> shots;
        for (const auto& s : backend.Playing())
            if (s.oneShot) shots.push_back(s);
        return shots;
    }

    // Members are destroyed in reverse order of declaration. Moving this below `scene` would
    // destroy the backend while the scene still refers to it.
    Backend backend;  // outlives the scene
    engine::Scene scene;
    // These pointers refer to components created in `scene` and are valid as long as it lives.
    DataManager* data = nullptr;
    audioManager* manager = nullptr;
    engine::AudioSource* anases = nullptr;
    engine::AudioSource* idleMusic = nullptr;
    engine::AudioSource* battleMusic = nullptr;
};

TEST(AudioManager, IdleMusicAloneWhenTheSceneStarts) {
    SoundScene s;
    // A new manager takes over the static instance, so building one SoundScene after another
    // works.
    EXPECT_EQ(audioManager::instance, s.manager);
    const auto music = s.Music();
    ASSERT_EQ(music.size(), 1u);
    EXPECT_EQ(music[0].clip, "idle");
    EXPECT_EQ(music[0].source, s.idleMusic->id());
}

// ---- volumes

struct VolumeCase {
    float sound, music;
};

TEST(AudioManager, VolumesComeFromTheRecordOnlyWhenApplied) {
    // The cases include silence for each kind and full volume for effects. Sound and music always
    // differ, so swapping the two would be noticed.
    for (const VolumeCase& c : {VolumeCase{0.0f, 0.5f}, VolumeCase{0.3f, 0.8f}, VolumeCase{1.0f, 0.0f}}) {
        SoundScene s;
        s.LoadRecord(c.sound, c.music);
        s.manager->SesAyarla();
        s.manager->PatlamaCalistir();
        s.manager->MermiCalistir();
        SCOPED_TRACE(testing::Message() << "sound " << c.sound << " music " << c.music);
        for (const auto& shot : s.OneShots()) EXPECT_FLOAT_EQ(shot.volume, c.sound) << shot.clip;
        ASSERT_EQ(s.Music().size(), 1u);
        EXPECT_FLOAT_EQ(s.Music()[0].volume, c.music);
        // The battle music was not playing when SesAyarla ran, yet it has to start at the volume
        // set then.
        s.manager->Battlearea_Calistir();
        ASSERT_EQ(s.Music().size(), 1u);
        EXPECT_FLOAT_EQ(s.Music()[0].volume, c.music);  // the battle music too

        // A later change of the record takes effect only with the next SesAyarla.
        s.data->playerData->sound_volume = 0.9f;
        // The record now says 0.9 for both, but the effect started next still sounds at the old
        // volume. back() picks that newest effect, as the earlier ones are still sounding.
        s.data->playerData->music_volume = 0.9f;
        s.manager->SuccessCalistir();
        EXPECT_FLOAT_EQ(s.OneShots().back().volume, c.sound);
        EXPECT_FLOAT_EQ(s.Music()[0].volume, c.music);
        // Applying the record reaches the music that is already playing; no switch is needed.
        s.manager->SesAyarla();
        EXPECT_FLOAT_EQ(s.Music()[0].volume, 0.9f);
    }
}

TEST(AudioManager, WithoutARecordVolumesStayAsTheyAre) {
    SoundScene s;
    // No LoadRecord here. 0.7 differs from the 1.0 that the effects player keeps, so a default
    // written over it would show.
    s.idleMusic->SetVolume(0.7f);
    s.manager->SesAyarla();
    EXPECT_FLOAT_EQ(s.idleMusic->volume(), 0.7f);
    EXPECT_FLOAT_EQ(s.anases->volume(), 1.0f);
}

// ---- one-shots

TEST(AudioManager, TwoExplosionsInOneFrameOverlapWhileTheMusicPlaysOn) {
    SoundScene s;
    s.LoadRecord(0.5f, 0.5f);
    s.manager->SesAyarla();
    // Brings the music half a second into its clip before the effects begin.
    s.backend.Advance(0.5f);
    s.manager->PatlamaCalistir();
    s.manager->PatlamaCalistir();
    // The scene and the backend have separate clocks, both stepped by hand. 0.016 s is far less
    // than the one-second explosion clip, so both copies are still sounding.
    s.scene.Frame(0.016f);
    s.backend.Advance(0.016f);
    const auto shots = s.OneShots();
    ASSERT_EQ(shots.size(), 2u);
    for (const auto& shot : shots) {
        EXPECT_EQ(shot.clip, "patlamases");
        EXPECT_EQ(shot.source, s.anases->id());
    }
    ASSERT_EQ(s.Music().size(), 1u);
    EXPECT_EQ(s.Music()[0].clip, "idle");
    // The music was not restarted by the effects.
    const auto& events = s.backend.events();
    // The single Play is the idle music's start with the scene. Effects are recorded as
    // PlayOneShot and do not count here.
    EXPECT_EQ(std::count_if(events.begin(), events.end(),
                            [](const Backend::Event& e) { return e.kind == Backend::EventKind::Play; }),
              1);
}

struct OneShotCase {
    // The method's name as text, as the registry expects it.
    std::string operation;
    std::string clip;
};

TEST(AudioManager, EachNamedEffectPlaysItsClipOnTheEffectsPlayer) {
    const std::vector<OneShotCase> cases = {
        {"PatlamaCalistir", "patlamases"},
        {"CountDownCalistir", "countdown"},
        {"MermiCalistir", "mermi"},
        {"SuccessCalistir", "success"},
        {"Battle_Fail_Calistir", "battle_fail"},
        {"Battle_Success_Calistir", "battle_success"},
        {"Click_Calistir", "click_sound"},
    };
    SoundScene s;
    for (const OneShotCase& c : cases) {
        // Drops the music's start and the previous effect, so that exactly one event is left for
        // the call under test.
        s.backend.ClearEvents();
        // Goes through the operation registry by name, which also checks that each method is
        // registered under that name and takes no arguments.
        const auto result = engine::OperationRegistry::Instance().Call(*s.manager, c.operation, {});
        ASSERT_TRUE(result.ok) << c.operation << ": " << result.error;
        ASSERT_EQ(s.backend.events().size(), 1u) << c.operation;
        const auto& e = s.backend.events()[0];
        EXPECT_EQ(e.kind, Backend::EventKind::PlayOneShot) << c.operation;
        EXPECT_EQ(e.clip, c.clip) << c.operation;
        EXPECT_EQ(e.source, s.anases->id()) << c.operation;
    }
    // The backend was not advanced between the calls, so even the 0.05 s click is still sounding
    // with the others.
    EXPECT_EQ(s.OneShots().size(), cases.size());  // all still sounding together
}

// ---- music switches

struct SwitchCase {
    // Called in this order on a new scene; `playing` names the clip expected after the last call.
    std::vector<std::string> calls;
    std::string playing;
};

TEST(AudioManager, ExactlyOneMusicPlaysAfterEachSwitch) {
    // Besides plain switches, the list asks for the music that is already playing, once for battle
    // and once for idle.
    const std::vector<SwitchCase> cases = {
        {{"Battlearea_Calistir"}, "battle"},
        {{"Battlearea_Calistir", "backgroundmusic_Calistir"}, "idle"},
        {{"Battlearea_Calistir", "Battlearea_Calistir"}, "battle"},
        {{"backgroundmusic_Calistir"}, "idle"},
        {{"Battlearea_Calistir", "backgroundmusic_Calistir", "Battlearea_Calistir"}, "battle"},
    };
    for (const SwitchCase& c : cases) {
        SoundScene s;
        for (const std::string& call : c.calls) {
            // Puts the current music three seconds into its 8 s clip before each switch.
            s.backend.Advance(3.0f);
            ASSERT_TRUE(engine::OperationRegistry::Instance().Call(*s.manager, call, {}).ok) << call;
        }
        const auto music = s.Music();
        ASSERT_EQ(music.size(), 1u) << c.calls.size() << " calls, last " << c.calls.back();
        EXPECT_EQ(music[0].clip, c.playing);
        // Restarted from the beginning: the last request for it is a fresh Play.
        const auto& events = s.backend.events();
        // Searching from the back finds the latest Play or Stop and skips any other kind of event.
        // It has to be the Play of the expected clip, so the other music must be stopped before
        // the new one starts, not after.
        const auto last = std::find_if(events.rbegin(), events.rend(), [](const Backend::Event& e) {
            return e.kind == Backend::EventKind::Play || e.kind == Backend::EventKind::Stop;
        });
        // Guards the dereference below when neither kind was recorded.
        ASSERT_NE(last, events.rend());
        EXPECT_EQ(last->kind, Backend::EventKind::Play);
        EXPECT_EQ(last->clip, c.playing);
    }
}

}  // namespace
}  // namespace game
