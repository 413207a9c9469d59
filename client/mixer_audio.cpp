// mixer_audio: see the header.
#include "client/mixer_audio.h"

#include <SDL.h>
#include <SDL_mixer.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace client {

namespace {

// Plays engine audio clips through SDL_mixer and remembers which source started which chunk on
// which channel. Open has to succeed first, because it fixes the rate and channel count that clips
// are converted to. Play and PlayOneShot fetch a cached chunk, start it and note it in voices_,
// which the other calls search to find a source's sound again. A finished sound leaves its entry
// behind, so an entry counts only while the mixer still plays that same chunk on that channel.
constexpr int kChannels = 32;
constexpr int kFrequency = 44100;
constexpr int kChunkFrames = 1024;

int MixerVolume(float volume) {
    // A volume of 0.5 becomes 64 on SDL_mixer's scale of 0 to 128. Clamping comes first because
    // Mix_Volume takes a negative number as a query and changes nothing.
    return static_cast<int>(std::lround(std::clamp(volume, 0.0f, 1.0f) * MIX_MAX_VOLUME));
}

bool OpenDevice() {
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) return false;
    if (Mix_OpenAudio(kFrequency, AUDIO_S16SYS, 2, kChunkFrames) == 0) return true;
    // Undoes the init so that a second call starts the subsystem afresh and picks up a changed
    // SDL_AUDIODRIVER.
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    return false;
}

}  // namespace

std::vector<std::int16_t> ConvertClip(const engine::AudioClip& clip, int deviceRate, int channels) {
    const std::vector<float>& in = clip.samples();
    std::vector<std::int16_t> out;
    if (in.empty() || clip.sampleRate() <= 0 || deviceRate <= 0 || channels <= 0) return out;
    // Input samples per output frame: a 22050 Hz clip on a 44100 Hz device gives 0.5, so 100
    // samples become 200 frames and frame 3 reads position 1.5, halfway between samples 1 and 2.
    const double step = static_cast<double>(clip.sampleRate()) / deviceRate;
    const auto frames = static_cast<std::size_t>(std::ceil(static_cast<double>(in.size()) / step));
    out.reserve(frames * static_cast<std::size_t>(channels));
    for (std::size_t f = 0; f < frames; ++f) {
        const double at = static_cast<double>(f) * step;
        const auto i = static_cast<std::size_t>(at);
        const double frac = at - static_cast<double>(i);
        const float a = in[std::min(i, in.size() - 1)], b = in[std::min(i + 1, in.size() - 1)];
        const double value = std::clamp(a + (b - a) * frac, -1.0, 1.0);
        const auto sample = static_cast<std::int16_t>(std::lround(value * 32767.0));
        for (int c = 0; c < channels; ++c) out.push_back(sample);
    }
    return out;
}

MixerAudio::~MixerAudio() {
    Close();
}

bool MixerAudio::Open(std::string& error) {
    if (!OpenDevice()) {
        // No sound card: the dummy driver keeps the mixer's timing without output.
        setenv("SDL_AUDIODRIVER", "dummy", 1);
        if (!OpenDevice()) {
            error = std::string("no sound: ") + Mix_GetError();
            return false;
        }
    }
    Uint16 format = 0;
    Mix_QuerySpec(&deviceRate_, &format, &deviceChannels_);
    Mix_AllocateChannels(kChannels);
    voices_.assign(kChannels, Voice{});
    open_ = true;
    return true;
}

void MixerAudio::Close() {
    if (!open_) return;
    Mix_HaltChannel(-1);
    // Chunks are freed before the map is cleared, because each one points into the sample vector
    // stored beside it.
    for (auto& [key, converted] : clips_) Mix_FreeChunk(converted.chunk);
    clips_.clear();
    voices_.clear();
    Mix_CloseAudio();
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    open_ = false;
}

Mix_Chunk* MixerAudio::ChunkFor(const engine::AudioClipPtr& clip) {
    if (!open_ || !clip) return nullptr;
    auto it = clips_.find(clip.get());
    if (it != clips_.end()) return it->second.chunk;
    Converted converted;
    converted.clip = clip;
    converted.samples = ConvertClip(*clip, deviceRate_, deviceChannels_);
    if (converted.samples.empty()) return nullptr;
    // Mix_QuickLoad_RAW does not copy: the chunk plays straight from converted.samples, which must
    // neither resize nor die before the chunk is freed.
    converted.chunk = Mix_QuickLoad_RAW(reinterpret_cast<Uint8*>(converted.samples.data()),
                                        static_cast<Uint32>(converted.samples.size() * sizeof(std::int16_t)));
    if (converted.chunk == nullptr) return nullptr;
    // The vector's buffer does not move when the Converted is moved into the map.
    Mix_Chunk* chunk = converted.chunk;
    clips_.emplace(clip.get(), std::move(converted));
    return chunk;
}

bool MixerAudio::Sounding(int channel) const {
    return channel >= 0 && Mix_Playing(channel) != 0 &&
           Mix_GetChunk(channel) == voices_[static_cast<std::size_t>(channel)].chunk;
}

int MixerAudio::OwnChannel(engine::AudioSourceId source) const {
    for (std::size_t c = 0; c < voices_.size(); ++c)
        if (voices_[c].own && voices_[c].source == source && Sounding(static_cast<int>(c)))
            return static_cast<int>(c);
    return -1;
}

int MixerAudio::StartOn(int channel, Mix_Chunk* chunk, float volume, bool loop) {
    // With channel -1 the mixer picks a free one, so the volume can be set only after the call has
    // returned the number.
    const int played = Mix_PlayChannel(channel, chunk, loop ? -1 : 0);
    if (played >= 0) Mix_Volume(played, MixerVolume(volume));
    return played;
}

void MixerAudio::Play(engine::AudioSourceId source, const engine::AudioClipPtr& clip, float volume,
                      bool loop) {
    Mix_Chunk* chunk = ChunkFor(clip);
    if (chunk == nullptr) return;
    // A source whose clip still sounds gets its own channel back and the new clip replaces the old
    // one there; otherwise the -1 asks for any free channel.
    const int held = OwnChannel(source);
    const int channel = StartOn(held, chunk, volume, loop);
    if (channel < 0) return;  // every channel busy: the sound is dropped
    voices_[static_cast<std::size_t>(channel)] = {source, chunk, true};
}

void MixerAudio::Stop(engine::AudioSourceId source) {
    const int channel = OwnChannel(source);
    if (channel >= 0) Mix_HaltChannel(channel);
}

void MixerAudio::PlayOneShot(engine::AudioSourceId source, const engine::AudioClipPtr& clip, float volume) {
    Mix_Chunk* chunk = ChunkFor(clip);
    if (chunk == nullptr) return;
    const int channel = StartOn(-1, chunk, volume, false);
    // Marked as not the source's own, so Stop, SetVolume and IsPlaying pass over it, while Release
    // still halts it.
    if (channel >= 0) voices_[static_cast<std::size_t>(channel)] = {source, chunk, false};
}

void MixerAudio::SetVolume(engine::AudioSourceId source, float volume) {
    const int channel = OwnChannel(source);
    if (channel >= 0) Mix_Volume(channel, MixerVolume(volume));
}

void MixerAudio::Release(engine::AudioSourceId source) {
    for (std::size_t c = 0; c < voices_.size(); ++c) {
        // Visits all channels, since one source can have several one-shots sounding beside its own
        // clip.
        if (voices_[c].source != source) continue;
        if (Sounding(static_cast<int>(c))) Mix_HaltChannel(static_cast<int>(c));
        voices_[c] = Voice{};
    }
}

bool MixerAudio::IsPlaying(engine::AudioSourceId source) const {
    return OwnChannel(source) >= 0;
}

}  // namespace client
