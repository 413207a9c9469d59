// audio: clips, the AudioSource component and the recording backend used by tests.
#include "engine/audio.h"

#include <algorithm>
#include <cmath>

#include "engine/scene.h"

namespace engine {

// ---- AudioClip

AudioClip::AudioClip(std::string name, std::vector<float> samples, int sampleRate)
    : name_(std::move(name)), samples_(std::move(samples)), sampleRate_(sampleRate > 0 ? sampleRate : 1) {}

// The sample count is the length times the rate, rounded: 0.5 seconds at 22050 gives 11025 zeros.
// A negative length gives an empty clip.
std::shared_ptr<const AudioClip> AudioClip::Silent(std::string name, float seconds, int sampleRate) {
    auto count =
        static_cast<std::size_t>(std::lround(std::max(0.0f, seconds) * static_cast<float>(sampleRate)));
    return std::make_shared<const AudioClip>(std::move(name), std::vector<float>(count, 0.0f), sampleRate);
}

// The constructor raises a rate below 1 to 1, so this never divides by zero.
float AudioClip::lengthSeconds() const {
    return static_cast<float>(samples_.size()) / static_cast<float>(sampleRate_);
}

// ---- AudioSource

AudioSourceId AudioSource::NextId() {
    // Incremented before use, so the first id is 1.
    static AudioSourceId next = 0;
    return ++next;
}

AudioSource::AudioSource() : id_(NextId()) {}

// The copy takes the settings but a new id, so the backend keeps the two sources apart. started_
// is not copied: a copy of a playing source begins stopped.
AudioSource::AudioSource(const AudioSource& other)
    : ComponentOf(other),
      clip(other.clip),
      loop(other.loop),
      playOnAwake(other.playOnAwake),
      id_(NextId()),
      volume_(other.volume_) {}

AudioBackend* AudioSource::backend() const {
    return scene().audioBackend();
}

// The volume is kept even with no backend, and the next Play passes it on.
void AudioSource::SetVolume(float volume) {
    volume_ = std::clamp(volume, 0.0f, 1.0f);
    if (AudioBackend* b = backend()) b->SetVolume(id_, volume_);
}

// Without a clip nothing happens, and a clip already sounding goes on. Volume and loop are handed
// over here, so a later change to loop waits for the next Play.
void AudioSource::Play() {
    if (!clip) return;
    started_ = true;
    if (AudioBackend* b = backend()) b->Play(id_, clip, volume_, loop);
}

void AudioSource::Stop() {
    started_ = false;
    if (AudioBackend* b = backend()) b->Stop(id_);
}

// The scale multiplies the source's volume before clamping: 0.5 times 3 plays at 1. started_ is
// untouched, since one-shots do not count as playing.
void AudioSource::PlayOneShot(const AudioClipPtr& oneShot, float volumeScale) {
    if (!oneShot) return;
    if (AudioBackend* b = backend())
        b->PlayOneShot(id_, oneShot, std::clamp(volume_ * volumeScale, 0.0f, 1.0f));
}

// A backend's answer wins. Without one, started_ stays true until Stop or OnDestroy, even past the
// clip's length.
bool AudioSource::isPlaying() const {
    if (AudioBackend* b = backend()) return b->IsPlaying(id_);
    return started_;
}

void AudioSource::Awake() {
    if (playOnAwake) Play();
}

// Release also ends the one-shots, which Stop leaves sounding.
void AudioSource::OnDestroy() {
    started_ = false;
    if (AudioBackend* b = backend()) b->Release(id_);
}

// ---- RecordingAudioBackend

void RecordingAudioBackend::Play(AudioSourceId source, const AudioClipPtr& clip, float volume, bool loop) {
    if (!clip) return;
    events_.push_back({EventKind::Play, source, clip->name(), volume, loop});
    // Removing the old voice first keeps at most one own clip per source; one-shots are spared.
    std::erase_if(voices_, [&](const Voice& v) { return v.source == source && !v.oneShot; });
    voices_.push_back({source, clip, volume, loop, false, clock_});
}

void RecordingAudioBackend::Stop(AudioSourceId source) {
    // Recorded even when the source has nothing to stop.
    events_.push_back({EventKind::Stop, source, {}, 0.0f, false});
    std::erase_if(voices_, [&](const Voice& v) { return v.source == source && !v.oneShot; });
}

void RecordingAudioBackend::PlayOneShot(AudioSourceId source, const AudioClipPtr& clip, float volume) {
    if (!clip) return;
    events_.push_back({EventKind::PlayOneShot, source, clip->name(), volume, false});
    // No earlier voice is removed, so one-shots of the same source overlap.
    voices_.push_back({source, clip, volume, false, true, clock_});
}

void RecordingAudioBackend::SetVolume(AudioSourceId source, float volume) {
    events_.push_back({EventKind::SetVolume, source, {}, volume, false});
    // One-shots keep the volume they started with.
    for (Voice& v : voices_)
        if (v.source == source && !v.oneShot) v.volume = volume;
}

void RecordingAudioBackend::Release(AudioSourceId source) {
    events_.push_back({EventKind::Release, source, {}, 0.0f, false});
    std::erase_if(voices_, [&](const Voice& v) { return v.source == source; });
}

// A 2 second clip started at clock 1.5 ends at 3.5. With >= an empty clip has ended as soon as it
// starts.
bool RecordingAudioBackend::Ended(const Voice& voice) const {
    return !voice.loop && clock_ - voice.startedAt >= voice.clip->lengthSeconds();
}

bool RecordingAudioBackend::IsPlaying(AudioSourceId source) const {
    return std::any_of(voices_.begin(), voices_.end(),
                       [&](const Voice& v) { return v.source == source && !v.oneShot && !Ended(v); });
}

// Ended voices are dropped here, but their events stay. Queries still test Ended, since an empty
// clip's voice lingers until the next Advance.
void RecordingAudioBackend::Advance(float seconds) {
    clock_ += seconds;
    std::erase_if(voices_, [&](const Voice& v) { return Ended(v); });
}

std::vector<RecordingAudioBackend::Sounding> RecordingAudioBackend::Playing() const {
    std::vector<Sounding> out;
    for (const Voice& v : voices_)
        if (!Ended(v)) out.push_back({v.source, v.clip->name(), v.volume, v.oneShot});
    return out;
}

}  // namespace engine
