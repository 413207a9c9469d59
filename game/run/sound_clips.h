// sound_clips: the game's sounds, synthesised at start-up so the game ships no audio files.
// Effects (explosion, shot, countdown, mission success, battle lost, battle won, click) and two
// seamless music loops (idle and battle); mono float samples at 44100 Hz, the same every run.
#pragma once

#include <string_view>
#include <vector>

#include "engine/audio.h"

namespace game {

inline constexpr int kSoundSampleRate = 44100;

// Clip names: the audioManager field each clip belongs in.
inline constexpr std::string_view kExplosionClipName = "patlamases";
inline constexpr std::string_view kShotClipName = "mermi";
inline constexpr std::string_view kCountdownClipName = "countdown";
inline constexpr std::string_view kSuccessClipName = "success";
inline constexpr std::string_view kBattleFailClipName = "battle_fail";
inline constexpr std::string_view kBattleSuccessClipName = "battle_success";
inline constexpr std::string_view kClickClipName = "click_sound";
inline constexpr std::string_view kIdleMusicClipName = "backgroundmusic";
inline constexpr std::string_view kBattleMusicClipName = "backgroundmusic_battle";

struct SoundClips {
    engine::AudioClipPtr patlamases;
    engine::AudioClipPtr mermi;
    engine::AudioClipPtr countdown;
    engine::AudioClipPtr success;
    engine::AudioClipPtr battle_fail;
    engine::AudioClipPtr battle_success;
    engine::AudioClipPtr click_sound;
    engine::AudioClipPtr backgroundmusic;         // idle-run loop
    engine::AudioClipPtr backgroundmusic_battle;  // battle loop

    // Every clip, effects first, then the two loops.
    std::vector<engine::AudioClipPtr> All() const;
    // The clip with that name, or null.
    engine::AudioClipPtr Find(std::string_view name) const;
};

// Synthesises every clip afresh (about a tenth of a second in an optimised build).
SoundClips SynthesizeSoundClips();

// The clips of this process: synthesised on the first call, shared (immutable) afterwards, so
// building many scenes in one process pays for the synthesis once.
const SoundClips& GameSoundClips();

}  // namespace game
