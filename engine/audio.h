// audio: sound clips, the AudioSource component and the backend that plays them.
//
// An AudioSource plays its own clip (Play restarts it, Stop ends it) and any number of
// one-shots that overlap freely. The sound itself comes from an AudioBackend set on the
// scene: the client's mixer, or RecordingAudioBackend in tests. With no backend the source
// still remembers whether its clip was started, so game logic reads the same.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/component.h"

namespace engine {

// Immutable mono sound, shared between sources.
class AudioClip {
public:
    AudioClip(std::string name, std::vector<float> samples, int sampleRate);
    // A silent clip of the given length (tests, placeholders).
    static std::shared_ptr<const AudioClip> Silent(std::string name, float seconds, int sampleRate = 22050);

    const std::string& name() const { return name_; }
    const std::vector<float>& samples() const { return samples_; }
    int sampleRate() const { return sampleRate_; }
    float lengthSeconds() const;

private:
    std::string name_;
    std::vector<float> samples_;
    int sampleRate_;
};

using AudioClipPtr = std::shared_ptr<const AudioClip>;
using AudioSourceId = std::uint32_t;

// What a source asks of the sound output. Volumes are 0..1.
class AudioBackend {
public:
    virtual ~AudioBackend() = default;
    // Starts the source's own clip from its beginning, replacing what it played before.
    virtual void Play(AudioSourceId source, const AudioClipPtr& clip, float volume, bool loop) = 0;
    // Ends the source's own clip; its one-shots go on.
    virtual void Stop(AudioSourceId source) = 0;
    // Plays the clip once on top of everything else.
    virtual void PlayOneShot(AudioSourceId source, const AudioClipPtr& clip, float volume) = 0;
    // Volume of the source's own clip from now on.
    virtual void SetVolume(AudioSourceId source, float volume) = 0;
    // The source is gone: end its clip and its one-shots.
    virtual void Release(AudioSourceId source) = 0;
    // Whether the source's own clip still sounds.
    virtual bool IsPlaying(AudioSourceId source) const = 0;
};

class AudioSource : public ComponentOf<AudioSource> {
public:
    static constexpr std::string_view kTypeName = "AudioSource";

    AudioClipPtr clip;
    bool loop = false;
    bool playOnAwake = false;

    AudioSource();
    AudioSource(const AudioSource& other);  // a copy is a new source
    AudioSource& operator=(const AudioSource&) = delete;

    float volume() const { return volume_; }
    void SetVolume(float volume);  // clamped to 0..1

    void Play();
    void Stop();
    void PlayOneShot(const AudioClipPtr& oneShot, float volumeScale = 1.0f);
    bool isPlaying() const;
    AudioSourceId id() const { return id_; }

    void Awake() override;
    void OnDestroy() override;

private:
    AudioBackend* backend() const;
    static AudioSourceId NextId();

    AudioSourceId id_;
    float volume_ = 1.0f;
    bool started_ = false;  // used when the scene has no backend
};

// Records every request and simulates what is sounding on a clock that tests advance.
class RecordingAudioBackend : public AudioBackend {
public:
    enum class EventKind { Play, Stop, PlayOneShot, SetVolume, Release };
    struct Event {
        EventKind kind;
        AudioSourceId source;
        std::string clip;  // empty for Stop, SetVolume, Release
        float volume;
        bool loop;
    };
    struct Sounding {
        AudioSourceId source;
        std::string clip;
        float volume;
        bool oneShot;
    };

    void Play(AudioSourceId source, const AudioClipPtr& clip, float volume, bool loop) override;
    void Stop(AudioSourceId source) override;
    void PlayOneShot(AudioSourceId source, const AudioClipPtr& clip, float volume) override;
    void SetVolume(AudioSourceId source, float volume) override;
    void Release(AudioSourceId source) override;
    bool IsPlaying(AudioSourceId source) const override;

    // Moves the simulated clock; sounds past their length end (looping clips never do).
    void Advance(float seconds);
    const std::vector<Event>& events() const { return events_; }
    // Everything sounding now: own clips and one-shots.
    std::vector<Sounding> Playing() const;
    void ClearEvents() { events_.clear(); }

private:
    struct Voice {
        AudioSourceId source;
        AudioClipPtr clip;
        float volume;
        bool loop;
        bool oneShot;
        float startedAt;
    };
    bool Ended(const Voice& voice) const;

    std::vector<Event> events_;
    std::vector<Voice> voices_;
    float clock_ = 0.0f;
};

}  // namespace engine
