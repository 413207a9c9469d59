// mixer_audio: the engine's AudioBackend over SDL_mixer. Each source's own clip plays on one
// channel it holds while the clip sounds; one-shots take any free channel. Clips are converted
// once (mono float -> 16-bit at the device's rate and channel count) and kept for as long as
// the backend lives, so no buffer is freed under a playing channel.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/audio.h"

struct Mix_Chunk;

namespace client {

// The clip's samples as interleaved 16-bit frames at `deviceRate` with `channels` copies of
// each sample (linear resampling, values clamped to -1..1).
std::vector<std::int16_t> ConvertClip(const engine::AudioClip& clip, int deviceRate, int channels);

class MixerAudio : public engine::AudioBackend {
public:
    MixerAudio() = default;
    MixerAudio(const MixerAudio&) = delete;
    MixerAudio& operator=(const MixerAudio&) = delete;
    ~MixerAudio() override;

    // Opens the sound device, retrying with SDL's dummy driver when there is no sound card.
    // False with `error` when neither works (the game then runs silent).
    bool Open(std::string& error);
    void Close();
    bool open() const { return open_; }

    void Play(engine::AudioSourceId source, const engine::AudioClipPtr& clip, float volume,
              bool loop) override;
    void Stop(engine::AudioSourceId source) override;
    void PlayOneShot(engine::AudioSourceId source, const engine::AudioClipPtr& clip, float volume) override;
    void SetVolume(engine::AudioSourceId source, float volume) override;
    void Release(engine::AudioSourceId source) override;
    bool IsPlaying(engine::AudioSourceId source) const override;

private:
    struct Converted {
        engine::AudioClipPtr clip;  // keeps the clip alive as long as its chunk
        std::vector<std::int16_t> samples;
        Mix_Chunk* chunk = nullptr;
    };
    struct Voice {
        engine::AudioSourceId source = 0;
        Mix_Chunk* chunk = nullptr;
        bool own = false;  // the source's own clip (not a one-shot)
    };

    Mix_Chunk* ChunkFor(const engine::AudioClipPtr& clip);
    int StartOn(int channel, Mix_Chunk* chunk, float volume, bool loop);
    bool Sounding(int channel) const;
    int OwnChannel(engine::AudioSourceId source) const;

    bool open_ = false;
    int deviceRate_ = 0;
    int deviceChannels_ = 0;
    std::map<const engine::AudioClip*, Converted> clips_;
    std::vector<Voice> voices_;  // by mixer channel
};

}  // namespace client
