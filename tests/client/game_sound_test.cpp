// What the game sounds like, recorded: the real game scene plays through the SDL_mixer backend
// on SDL's disk audio driver, and the file it writes is searched for each clip's waveform — a
// kill plays the explosion, a volley the shot, the music loops and a battle switches it to the
// battle music.
#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <numbers>
#include <thread>
#include <vector>

#include "client/mixer_audio.h"
#include "engine/audio.h"
#include "engine/scene.h"
#include "game/data/data_manager.h"
#include "game/run/audio_manager.h"
#include "game/run/automatic_attack.h"
#include "game/run/rehber.h"
#include "game/run/zombie_follow.h"
#include "game/run/zombie_manager.h"
#include "game/scene/game_session.h"

namespace client {
namespace {

constexpr float kFrame = 1.0f / 60.0f;
constexpr int kDeviceRate = 44100;  // SDL_mixer's default, which the disk driver keeps
constexpr std::size_t kWindow = 1024;
constexpr float kMatch = 0.9f;  // normalised correlation of the same waveform at the same gain

// A tone that sounds like no game clip, so the loop and the switch are easy to find.
engine::AudioClipPtr Tone(const char* name, float hertz, float seconds) {
    std::vector<float> samples(static_cast<std::size_t>(seconds * kDeviceRate));
    for (std::size_t i = 0; i < samples.size(); ++i)
        samples[i] =
            0.5f * std::sin(2.0f * std::numbers::pi_v<float> * hertz * static_cast<float>(i) / kDeviceRate);
    return std::make_shared<engine::AudioClip>(name, std::move(samples), kDeviceRate);
}

// The recording's left channel, as floats.
std::vector<float> ReadLeft(const std::filesystem::path& path) {
    std::vector<float> left;
    std::ifstream in(path, std::ios::binary);
    std::int16_t pair[2];
    while (in.read(reinterpret_cast<char*>(pair), sizeof pair)) left.push_back(pair[0] / 32767.0f);
    return left;
}

// How alike the recording at `at` is to the clip from `from` (1: the same shape).
float Likeness(const std::vector<float>& recording, std::size_t at, const std::vector<std::int16_t>& clip,
               std::size_t from) {
    double dot = 0, a = 0, b = 0;
    for (std::size_t i = 0; i < kWindow && at + i < recording.size() && from + i < clip.size(); ++i) {
        const double r = recording[at + i], c = clip[from + i] / 32767.0;
        dot += r * c;
        a += r * r;
        b += c * c;
    }
    return a > 0 && b > 0 ? static_cast<float>(dot / std::sqrt(a * b)) : 0.0f;
}

// Where each sound starts after a stretch of silence.
std::vector<std::size_t> Onsets(const std::vector<float>& recording) {
    constexpr std::size_t kQuiet = 2000;  // samples of silence before a new sound
    std::vector<std::size_t> onsets;
    std::size_t quiet = kQuiet;
    for (std::size_t i = 0; i < recording.size(); ++i) {
        if (std::abs(recording[i]) < 1e-4f) {
            ++quiet;
            continue;
        }
        if (quiet >= kQuiet) onsets.push_back(i);
        quiet = 0;
    }
    return onsets;
}

// The best match of the clip's start within `reach` samples of `near`.
std::pair<std::size_t, float> Find(const std::vector<float>& recording, std::size_t near, std::size_t reach,
                                   const std::vector<std::int16_t>& clip) {
    std::pair<std::size_t, float> best{near, -1.0f};
    const std::size_t from = near > reach ? near - reach : 0;
    for (std::size_t at = from; at < near + reach && at < recording.size(); ++at) {
        const float likeness = Likeness(recording, at, clip, 0);
        if (likeness > best.second) best = {at, likeness};
    }
    return best;
}

class GameSoundTest : public ::testing::Test {
protected:
    void SetUp() override {
        file =
            std::filesystem::temp_directory_path() / ("zedroad_sound_" + std::to_string(::getpid()) + ".raw");
        setenv("SDL_AUDIODRIVER", "disk", 1);
        setenv("SDL_DISKAUDIOFILE", file.c_str(), 1);
        std::string error;
        ASSERT_TRUE(audio.Open(error)) << error;

        game::SessionOptions options;
        auto loaded = game::LoadConfig(game::DefaultSettingsPath(), "");
        ASSERT_TRUE(loaded.ok) << loaded.error;
        options.config = loaded.content;
        session = game::GameSession::Create(std::move(options), error);
        ASSERT_NE(session, nullptr) << error;
        Frames(2);
        auto* guest = scene().Find("Canvas/SignIn/Anonymous")->GetComponent<engine::Button>();
        ASSERT_TRUE(guest->Click());
        Frames(10);
        ASSERT_NE(game::DataManager::instance->playerData, nullptr);
        game::DataManager::instance->playerData->rehber = 5;
        game::Rehber::instance->Rehber_Kontrol();
        Frames(30);
        sound = game::audioManager::instance;
        ASSERT_NE(sound, nullptr);
        scene().SetAudioBackend(&audio);
    }
    void TearDown() override {
        if (session) scene().SetAudioBackend(nullptr);
        std::error_code ignored;
        std::filesystem::remove(file, ignored);
    }
    engine::Scene& scene() { return session->scene(); }
    void Frames(int n) {
        for (int i = 0; i < n; ++i) session->Frame(kFrame);
    }
    static void Wait(int milliseconds) {
        std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds));
    }
    // Waits until the disk driver has written that much more sound (16-bit stereo at the device
    // rate): on a busy machine its thread falls behind the clock, so a plain sleep may record less.
    void WaitForRecorded(float seconds) {
        const auto bytes = [this] {
            std::error_code ignored;
            return std::filesystem::file_size(file, ignored);
        };
        const std::uintmax_t target =
            bytes() + static_cast<std::uintmax_t>(seconds * kDeviceRate) * 2 * sizeof(std::int16_t);
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (bytes() < target && std::chrono::steady_clock::now() < deadline) Wait(10);
        ASSERT_GE(bytes(), target) << "the disk driver wrote too little sound within 20 s";
    }
    std::vector<float> Recording() {
        scene().SetAudioBackend(nullptr);
        audio.Close();
        return ReadLeft(file);
    }
    // A revealed zombie a little ahead of the car, the only target.
    game::ZombieFollow& Zombie() {
        engine::GameObject* car = scene().Find("Car");
        const engine::GameObject& original = *game::ZombieManager::instance->Zombies[1].Get();
        engine::GameObject& zombie = scene().Instantiate(
            original, car->transform().position() + engine::Vec3{0.0f, 0.0f, 30.0f}, {1, 0, 0, 0});
        Frames(70);
        return *zombie.GetComponent<game::ZombieFollow>();
    }

    std::filesystem::path file;
    MixerAudio audio;
    std::unique_ptr<game::GameSession> session;
    game::audioManager* sound = nullptr;
};

TEST_F(GameSoundTest, AKillExplodesAndAVolleyShoots) {
    sound->backgroundmusic->Stop();
    sound->backgroundmusic_battle->Stop();
    game::AutomaticAttack::instance->StopEverything();  // no volley before the one asked for
    Wait(200);
    Zombie().DamageTaken(1e9f);  // the kill
    Frames(1);
    // Until the explosion has died away, and a little silence.
    Wait(static_cast<int>(1000.0f * static_cast<float>(sound->patlamases->samples().size()) /
                          static_cast<float>(sound->patlamases->sampleRate())) +
         300);
    game::ZombieFollow& target = Zombie();
    target.Health = 1e9f;  // stays a target
    game::AutomaticAttack::instance->StartEverything();
    game::AutomaticAttack::instance->DelayTime = 0.0f;
    Frames(1);  // the volley's shot sound
    game::AutomaticAttack::instance->StopEverything();
    Wait(500);

    const std::vector<float> recording = Recording();
    const auto explosion = ConvertClip(*sound->patlamases, kDeviceRate, 1);
    const auto shot = ConvertClip(*sound->mermi, kDeviceRate, 1);
    const std::vector<std::size_t> onsets = Onsets(recording);
    ASSERT_GE(onsets.size(), 2u) << "two sounds, a kill's and a volley's";
    struct Case {
        const char* what;
        std::size_t onset;
        const std::vector<std::int16_t>& expected;
        const std::vector<std::int16_t>& other;
    };
    const Case cases[] = {{"the kill's explosion", onsets[0], explosion, shot},
                          {"the volley's shot", onsets[1], shot, explosion}};
    for (const Case& c : cases) {
        const auto [at, likeness] = Find(recording, c.onset, 64, c.expected);
        EXPECT_GT(likeness, kMatch) << c.what;
        EXPECT_LT(Find(recording, c.onset, 64, c.other).second, likeness)
            << c.what << " is not the other clip";
        (void)at;
    }
}

TEST_F(GameSoundTest, MusicLoopsAndABattleSwitchesIt) {
    sound->backgroundmusic->Stop();
    sound->anases->SetVolume(0.0f);  // effects silent: only the music in the recording
    // Short loops instead of the game's long ones, so a few rounds fit in the recording.
    const auto idle = Tone("idle", 440.0f, 0.15f), battle = Tone("battle", 660.0f, 0.15f);
    sound->backgroundmusic->clip = idle;
    sound->backgroundmusic_battle->clip = battle;
    WaitForRecorded(0.15f);
    sound->backgroundmusic_Calistir();
    WaitForRecorded(0.7f);
    sound->Battlearea_Calistir();  // what the arena calls when a battle starts
    // The file trails what the mixer was told by its buffers, so the switch gets a whole second.
    WaitForRecorded(1.0f);

    const std::vector<float> recording = Recording();
    const auto idleSamples = ConvertClip(*idle, kDeviceRate, 1);
    const auto battleSamples = ConvertClip(*battle, kDeviceRate, 1);
    const std::vector<std::size_t> onsets = Onsets(recording);
    ASSERT_FALSE(onsets.empty());
    const auto [start, likeness] = Find(recording, onsets[0], 64, idleSamples);
    ASSERT_GT(likeness, kMatch) << "the idle music starts";
    // Round after round of the idle loop, each from its start.
    for (std::size_t round = 1; round <= 3; ++round)
        EXPECT_GT(Likeness(recording, start + round * idleSamples.size(), idleSamples, 0), kMatch) << round;
    // Later the battle music takes over, from its own start, and the idle music is gone.
    const std::size_t end = recording.size() - kWindow * 4;
    bool battleFound = false;
    for (std::size_t at = start; at < end && !battleFound; at += battleSamples.size() / 4)
        battleFound = Find(recording, at, battleSamples.size() / 8, battleSamples).second > kMatch;
    EXPECT_TRUE(battleFound) << "the battle music plays";
    float idleAtEnd = 0.0f;
    for (std::size_t from = 0; from < idleSamples.size(); from += 8)
        idleAtEnd = std::max(idleAtEnd, Likeness(recording, end, idleSamples, from));
    EXPECT_LT(idleAtEnd, kMatch) << "the idle music stopped";
}

}  // namespace
}  // namespace client
