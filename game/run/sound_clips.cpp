// sound_clips: a small additive synthesiser (tones with envelopes, filtered noise) and the
// notes of each clip. Music loops wrap their tails to the start, so they loop without a seam.
#include "game/run/sound_clips.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

namespace game {
namespace {

using Samples = std::vector<float>;

constexpr double kTwoPi = 6.283185307179586;
// Normalise scales each finished clip to one of these two peaks, so loops peak at about 65 percent
// of the level of effects.
constexpr float kEffectPeak = 0.85f;
constexpr float kMusicPeak = 0.55f;
constexpr double kEdgeFadeSeconds = 0.003;

std::size_t SampleCount(double seconds) {
    // Rounds to the nearest sample: 0.003 s is 132.3, giving 132. The clamp matters because a
    // negative count cast to an unsigned type would become huge.
    return static_cast<std::size_t>(std::lround(std::max(0.0, seconds) * kSoundSampleRate));
}

float MidiHz(int note) {
    // Equal temperament around note 69 at 440 Hz: every 12 notes double the pitch, so 81 gives 880
    // Hz and 57 gives 220 Hz.
    return 440.0f * std::pow(2.0f, static_cast<float>(note - 69) / 12.0f);
}

// ---- sources

// Repeatable white noise in [-1, 1] (xorshift).
class Noise {
public:
    float Next() {
        // The state must never be zero, because shifts and xors would then return zero for good. A
        // nonzero seed is enough, since these steps never turn a nonzero state into zero.
        state_ ^= state_ << 13;
        state_ ^= state_ >> 17;
        state_ ^= state_ << 5;
        // Scales the full 32-bit range to 0..1, then stretches it to -1..1.
        return static_cast<float>(state_) / 4294967295.0f * 2.0f - 1.0f;
    }

private:
    // The seed is fixed, so each new Noise yields the same sequence and a clip built with its own
    // generator comes out identical each time.
    std::uint32_t state_ = 0x9E3779B9u;
};

// Sine of a phase given in turns (1 = one period), read from a table with linear steps: the
// clips are made of millions of samples, and a table keeps start-up quick.
class SineTable {
public:
    // Fills kSize + 1 entries. The extra one closes the period, so a lookup in the last interval
    // can read its right-hand neighbour without wrapping the index.
    SineTable() {
        for (int i = 0; i <= kSize; ++i)
            table_[static_cast<std::size_t>(i)] = static_cast<float>(std::sin(kTwoPi * i / kSize));
    }
    // `turns` is never negative here, so truncation is the fractional part (and cheaper than floor).
    float operator()(double turns) const {
        // Keeps only the fraction of a turn, scaled to table steps: 1.25 turns gives 0.25 * 4096 =
        // 1024, the sine's peak. A negative input would give a negative x and an invalid index.
        const double x = (turns - static_cast<double>(static_cast<std::int64_t>(turns))) * kSize;
        const auto i = static_cast<std::size_t>(x);
        const float frac = static_cast<float>(x - static_cast<double>(i));
        // Since x stays below kSize, i is at most 4095 and i + 1 is at most 4096, the last entry.
        return table_[i] + (table_[i + 1] - table_[i]) * frac;
    }

private:
    static constexpr int kSize = 4096;
    std::array<float, kSize + 1> table_{};
};

const SineTable& Sine() {
    // Built on the first call and shared by all later ones; the language makes this initialisation
    // happen once even with several threads.
    static const SineTable table;
    return table;
}

enum class Wave { Sine, Warm, Drive, Triangle };

float WaveAt(Wave wave, double turns) {
    const SineTable& sine = Sine();
    const float s = sine(turns);
    switch (wave) {
        case Wave::Sine:
            return s;
        case Wave::Warm:
            // Adds the second and third harmonics. Dividing by 1 + 0.25 + 0.1 keeps the sum within
            // -1..1.
            return (s + 0.25f * sine(2.0 * turns) + 0.1f * sine(3.0 * turns)) / 1.35f;
        case Wave::Drive:
            // Flattens the sine's peaks, which adds harmonics; dividing by tanh(2.5) brings the
            // peak back to 1.
            return std::tanh(2.5f * s) / std::tanh(2.5f);
        case Wave::Triangle: {
            const double f = turns - static_cast<double>(static_cast<std::int64_t>(turns));
            // Runs in step with the sine: f = 0 gives 0, 0.25 gives 1, 0.5 gives 0 and 0.75 gives
            // -1.
            return static_cast<float>(f < 0.25 ? 4.0 * f : f < 0.75 ? 2.0 - 4.0 * f : 4.0 * f - 4.0);
        }
    }
    // Reached only when `wave` holds a value outside the enumerators.
    return s;
}

// The clips fill this with designated initialisers, which C++ requires in declaration order, so
// reordering fields here breaks those calls. Omitted fields take the defaults below, for example a
// plain sine with no decay or glide.
struct Tone {
    double start = 0.0;   // seconds
    double length = 0.1;  // seconds
    float hz = 440.0f;
    float amp = 0.5f;
    Wave wave = Wave::Sine;
    float attack = 0.005f;  // seconds of linear rise
    float decay = 0.0f;     // time constant of the exponential fall; 0: none
    float release = 0.02f;  // seconds of linear fall at the end
    float glideTo = 0.0f;   // end pitch (exponential glide); 0: none
    float vibrato = 0.0f;   // depth as a share of the pitch, at 5.5 Hz
};

// A stretch of filtered noise. Unlike Tone it has no attack or release field, because AddBurst
// uses fixed ones.
struct Burst {
    double start = 0.0;
    double length = 0.1;
    float amp = 0.5f;
    float decay = 0.05f;      // time constant of the exponential fall
    float filterFrom = 0.5f;  // one-pole coefficient at the start (0..1, higher is brighter)
    float filterTo = 0.5f;    // and at the end
    bool highpass = false;    // keep what the low-pass removes instead
};

// Envelope of a sound `t` seconds into its `length`: linear rise and end fall; the exponential
// fall is applied by the callers as a running factor.
float Envelope(double t, double length, float attack, float release) {
    // A zero attack starts at full level and avoids dividing by zero.
    float env = attack > 0.0f ? static_cast<float>(std::min(1.0, t / attack)) : 1.0f;
    // Multiplies rather than replaces, so a short sound whose rise and fall overlap stays
    // continuous. With length 0.3 and release 0.05, t = 0.275 gives 0.5.
    if (release > 0.0f && t > length - release)
        env *= static_cast<float>(std::max(0.0, (length - t) / release));
    return env;
}

// Per-sample factor of an exponential fall with time constant `decay` (0: no fall).
double DecayFactor(float decay) {
    // Multiplying by this once per sample replaces an exp call per sample. After `decay` seconds
    // the product has fallen to 1/e, about 0.37.
    return decay > 0.0f ? std::exp(-1.0 / (decay * kSoundSampleRate)) : 1.0;
}

// Adds at `first + i`; past the end, wraps to the start for loops and drops otherwise.
bool Mix(Samples& out, std::size_t index, float value, bool wrap) {
    // Returning false tells the caller that no later sample can land either, so it can stop. An
    // empty buffer must be caught here, before the modulo by its size.
    if (out.empty()) return false;
    if (index >= out.size()) {
        if (!wrap) return false;
        // A modulo rather than one subtraction, so a sound longer than the whole loop still lands
        // in range.
        index %= out.size();
    }
    // Adds instead of assigning, so layers overlap freely; the sum may pass 1 until Normalise
    // scales it.
    out[index] += value;
    return true;
}

void AddTone(Samples& out, const Tone& tone, bool wrap = false) {
    const std::size_t first = SampleCount(tone.start);
    const std::size_t count = SampleCount(tone.length);
    // Leaves before the division by `count` in the glide below.
    if (count == 0) return;
    // The per-sample pitch ratio that reaches glideTo after `count` steps. From 90 to 30 Hz the
    // midpoint is about 52 Hz, the geometric mean, so the pitch falls evenly to the ear.
    const double glide =
        tone.glideTo > 0.0f ? std::pow(static_cast<double>(tone.glideTo) / tone.hz, 1.0 / count) : 1.0;
    const double fall = DecayFactor(tone.decay);
    double hz = tone.hz;
    double level = 1.0;
    double turns = 0.0;
    for (std::size_t i = 0; i < count; ++i) {
        const double t = static_cast<double>(i) / kSoundSampleRate;
        // Swings the pitch by the given share either way: a depth of 0.012 means 1.2 percent up
        // and down, 5.5 times a second.
        const double vibrato = tone.vibrato > 0.0f ? 1.0 + tone.vibrato * Sine()(5.5 * t) : 1.0;
        // Accumulates phase instead of computing pitch times t, so a glide or vibrato changes the
        // pitch without a jump in the waveform.
        turns += hz * vibrato / kSoundSampleRate;
        // One subtraction is enough while the pitch stays below the sample rate. It keeps the
        // phase in 0..1, as the sine table needs.
        if (turns >= 1.0) turns -= 1.0;
        const float env = Envelope(t, tone.length, tone.attack, tone.release) * static_cast<float>(level);
        if (!Mix(out, first + i, tone.amp * env * WaveAt(tone.wave, turns), wrap)) return;
        hz *= glide;
        level *= fall;
    }
}

// The generator is passed by reference so that successive bursts continue one noise sequence
// instead of repeating the same hit. The order of bursts within a clip therefore affects its
// samples.
void AddBurst(Samples& out, Noise& noise, const Burst& burst, bool wrap = false) {
    const std::size_t first = SampleCount(burst.start);
    const std::size_t count = SampleCount(burst.length);
    const double fall = DecayFactor(burst.decay);
    double level = 1.0;
    float low = 0.0f;
    for (std::size_t i = 0; i < count; ++i) {
        const double t = static_cast<double>(i) / kSoundSampleRate;
        // Runs from 0 towards 1 and slides the filter coefficient. A zero length never reaches
        // this division, because the loop then has no passes.
        const float share = static_cast<float>(t / burst.length);
        const float coefficient = burst.filterFrom + (burst.filterTo - burst.filterFrom) * share;
        const float white = noise.Next();
        // A one-pole low-pass: `low` moves towards the new noise value by the coefficient's share
        // of the gap. At 0.5 it follows quickly and sounds bright; at 0.02 it barely moves,
        // leaving a rumble.
        low += coefficient * (white - low);
        // What the low-pass failed to follow is the fast part of the noise, so the difference
        // serves as the high-pass.
        const float filtered = burst.highpass ? white - low : low;
        // The rise is fixed at 2 ms and the end fall at 10 ms, so the 12 ms burst in Click has no
        // level stretch between them.
        const float env = Envelope(t, burst.length, 0.002f, 0.01f) * static_cast<float>(level);
        if (!Mix(out, first + i, burst.amp * env * filtered, wrap)) return;
        level *= fall;
    }
}

// ---- finishing

void Normalise(Samples& samples, float peak) {
    // Because the whole clip is rescaled, the `amp` values in the recipes set only the balance
    // between layers. Making one layer louder can make the others quieter in the result.
    float loudest = 0.0f;
    for (float s : samples) loudest = std::max(loudest, std::abs(s));
    // A silent or empty clip is left alone, which avoids dividing by zero.
    if (loudest <= 0.0f) return;
    const float gain = peak / loudest;
    for (float& s : samples) s *= gain;
}

// Short fades at both ends so an effect starts and stops without a click.
void FadeEdges(Samples& samples) {
    // Capped at half the clip so the two fades never overlap. At 44100 Hz the usual length is 132
    // samples.
    const std::size_t fade = std::min(SampleCount(kEdgeFadeSeconds), samples.size() / 2);
    for (std::size_t i = 0; i < fade; ++i) {
        // Starts at 0, so the first and last samples become exactly zero.
        const float g = static_cast<float>(i) / static_cast<float>(fade);
        samples[i] *= g;
        samples[samples.size() - 1 - i] *= g;
    }
}

engine::AudioClipPtr Effect(std::string_view name, Samples samples) {
    // Scaling comes before the fades, which only lower samples, so the peak never exceeds
    // kEffectPeak.
    Normalise(samples, kEffectPeak);
    FadeEdges(samples);
    return std::make_shared<const engine::AudioClip>(std::string(name), std::move(samples), kSoundSampleRate);
}

engine::AudioClipPtr Loop(std::string_view name, Samples samples) {
    // No edge fades here: they would cut a dip into the point where the loop repeats.
    Normalise(samples, kMusicPeak);
    return std::make_shared<const engine::AudioClip>(std::string(name), std::move(samples), kSoundSampleRate);
}

// ---- effects

engine::AudioClipPtr Explosion() {
    // The buffer outlasts its longest layer, 1.25 s. Without wrapping, anything beyond the end
    // would be cut off.
    Samples s(SampleCount(1.3));
    Noise noise;
    AddBurst(
        s, noise,
        {.start = 0.0, .length = 1.25, .amp = 1.0f, .decay = 0.3f, .filterFrom = 0.5f, .filterTo = 0.02f});
    // A low thump under the noise, with its pitch dropping from 90 to 30 Hz as it dies away.
    AddTone(s, {.start = 0.0,
                .length = 0.7,
                .hz = 90.0f,
                .amp = 0.9f,
                .attack = 0.002f,
                .decay = 0.2f,
                .release = 0.1f,
                .glideTo = 30.0f});
    return Effect(kExplosionClipName, std::move(s));
}

engine::AudioClipPtr Shot() {
    Samples s(SampleCount(0.2));
    Noise noise;
    // High-passed noise gives the crack; with a decay of 25 ms it is nearly gone well before its
    // 0.15 s are up.
    AddBurst(s, noise,
             {.start = 0.0,
              .length = 0.15,
              .amp = 0.7f,
              .decay = 0.025f,
              .filterFrom = 0.3f,
              .filterTo = 0.3f,
              .highpass = true});
    // The fast drop from 1000 to 220 Hz gives the shot its falling chirp.
    AddTone(s, {.start = 0.0,
                .length = 0.14,
                .hz = 1000.0f,
                .amp = 0.5f,
                .wave = Wave::Drive,
                .attack = 0.001f,
                .decay = 0.03f,
                .release = 0.02f,
                .glideTo = 220.0f});
    return Effect(kShotClipName, std::move(s));
}

// Two short beeps a second apart, then a higher "go" at two seconds: it ends with the
// battle's three-second countdown when played one second into it.
engine::AudioClipPtr Countdown() {
    // Leaves room for the last tones, which end at 2.0 + 0.55 = 2.55 s.
    Samples s(SampleCount(2.6));
    for (double at : {0.0, 1.0})
        AddTone(s, {.start = at,
                    .length = 0.2,
                    .hz = MidiHz(76),
                    .amp = 0.6f,
                    .wave = Wave::Warm,
                    .release = 0.05f});
    // Note 81 is 880 Hz; the next call adds note 69, 440 Hz, an octave below at half the
    // amplitude. Neither has a decay, so both hold level until the release.
    AddTone(
        s,
        {.start = 2.0, .length = 0.55, .hz = MidiHz(81), .amp = 0.6f, .wave = Wave::Warm, .release = 0.2f});
    AddTone(
        s,
        {.start = 2.0, .length = 0.55, .hz = MidiHz(69), .amp = 0.3f, .wave = Wave::Warm, .release = 0.2f});
    return Effect(kCountdownClipName, std::move(s));
}

// A rising major arpeggio that lands on the octave.
engine::AudioClipPtr Success() {
    Samples s(SampleCount(1.1));
    const int notes[] = {72, 76, 79};
    // Notes start 0.09 s apart but last 0.3 s, so they ring into each other.
    for (int i = 0; i < 3; ++i)
        AddTone(s, {.start = 0.09 * i,
                    .length = 0.3,
                    .hz = MidiHz(notes[i]),
                    .amp = 0.5f,
                    .wave = Wave::Warm,
                    .decay = 0.2f,
                    .release = 0.05f});
    // Starts at 3 * 0.09 = 0.27 s, where a fourth arpeggio note would fall. Changing the spacing
    // above means moving this and the tone after it.
    AddTone(s, {.start = 0.27,
                .length = 0.8,
                .hz = MidiHz(84),
                .amp = 0.6f,
                .wave = Wave::Warm,
                .decay = 0.35f,
                .release = 0.2f});
    AddTone(s, {.start = 0.27,
                .length = 0.8,
                .hz = MidiHz(79),
                .amp = 0.3f,
                .wave = Wave::Warm,
                .decay = 0.35f,
                .release = 0.2f});
    return Effect(kSuccessClipName, std::move(s));
}

// Three falling steps and a long, wavering last note.
engine::AudioClipPtr BattleFail() {
    Samples s(SampleCount(2.2));
    const int steps[] = {67, 66, 65};
    // Each step lasts 0.3 s of a 0.32 s slot, which leaves a short gap between notes.
    for (int i = 0; i < 3; ++i)
        AddTone(s, {.start = 0.32 * i,
                    .length = 0.3,
                    .hz = MidiHz(steps[i]),
                    .amp = 0.5f,
                    .wave = Wave::Warm,
                    .attack = 0.01f,
                    .release = 0.06f});
    // Takes the fourth slot, 3 * 0.32 = 0.96 s, and ends at 2.11 s, inside the buffer. It sinks
    // one semitone, from 64 to 63, while wavering.
    AddTone(s, {.start = 0.96,
                .length = 1.15,
                .hz = MidiHz(64),
                .amp = 0.5f,
                .wave = Wave::Warm,
                .attack = 0.01f,
                .release = 0.5f,
                .glideTo = MidiHz(63),
                .vibrato = 0.012f});
    return Effect(kBattleFailClipName, std::move(s));
}

// A quick fanfare up to a held major chord.
engine::AudioClipPtr BattleSuccess() {
    Samples s(SampleCount(1.9));
    const int run[] = {67, 72, 76, 79};
    // The last run note starts at 0.42 s and ends at 0.62 s, so it overlaps the chord that enters
    // at 0.6 s.
    for (int i = 0; i < 4; ++i)
        AddTone(s, {.start = 0.14 * i,
                    .length = 0.2,
                    .hz = MidiHz(run[i]),
                    .amp = 0.5f,
                    .wave = Wave::Warm,
                    .attack = 0.01f,
                    .release = 0.05f});
    // Four notes sound at once at 0.3 each; their sum can pass 1 before Effect scales the clip.
    // They end at 1.85 s, within the 1.9 s buffer.
    for (int note : {72, 76, 79, 84})
        AddTone(s, {.start = 0.6,
                    .length = 1.25,
                    .hz = MidiHz(note),
                    .amp = 0.3f,
                    .wave = Wave::Warm,
                    .attack = 0.02f,
                    .decay = 0.6f,
                    .release = 0.3f,
                    .vibrato = 0.004f});
    return Effect(kBattleSuccessClipName, std::move(s));
}

engine::AudioClipPtr Click() {
    Samples s(SampleCount(0.06));
    Noise noise;
    // The decay of 10 ms makes this a tick rather than a beep, and the burst after it roughens the
    // onset.
    AddTone(s, {.start = 0.0,
                .length = 0.05,
                .hz = 1400.0f,
                .amp = 0.8f,
                .attack = 0.001f,
                .decay = 0.01f,
                .release = 0.01f});
    AddBurst(s, noise,
             {.start = 0.0,
              .length = 0.012,
              .amp = 0.2f,
              .decay = 0.003f,
              .filterFrom = 0.4f,
              .filterTo = 0.4f,
              .highpass = true});
    return Effect(kClickClipName, std::move(s));
}

// ---- music

struct Bar {
    int bass;                // MIDI note of the bass
    std::array<int, 3> pad;  // MIDI notes of the chord
};

// Idle loop: 105 beats a minute, C - Am - F - G, soft pad, plucked arpeggio, walking bass.
engine::AudioClipPtr IdleMusic() {
    // A whole number of samples, 44100 * 60 / 105, so beats fall exactly on the sample grid and
    // the loop length has no rounding error.
    constexpr std::size_t kBeatSamples = 25200;  // 105 beats a minute
    constexpr double kBeat = static_cast<double>(kBeatSamples) / kSoundSampleRate;
    constexpr Bar kBars[] = {{48, {60, 64, 67}}, {45, {57, 60, 64}}, {41, {57, 60, 65}}, {43, {59, 62, 67}}};
    constexpr int kArp[] = {0, 1, 2, 3, 2, 1, 2, 3};  // 3: the chord's first note an octave up
    // Four bars of four beats: 25200 * 16 = 403200 samples, about 9.1 s. The length must stay a
    // whole number of bars for the rhythm to carry across the repeat.
    Samples s(kBeatSamples * 4 * std::size(kBars));
    Noise noise;
    for (std::size_t b = 0; b < std::size(kBars); ++b) {
        const Bar& bar = kBars[b];
        const double start = b * 4 * kBeat;
        // Each chord runs 0.3 s past its bar and begins its release 0.2 s before the bar line, so
        // it crossfades with the next. The last bar's tail wraps into the first.
        for (int note : bar.pad)
            AddTone(s,
                    {.start = start,
                     .length = 4 * kBeat + 0.3,
                     .hz = MidiHz(note),
                     .amp = 0.12f,
                     .wave = Wave::Warm,
                     .attack = 0.25f,
                     .release = 0.5f},
                    true);
        for (int i = 0; i < 8; ++i) {
            const int step = kArp[i];
            // Everything is raised an octave above the pad, and step 3 one octave more. In the
            // first bar, step 0 gives 60 + 12 = 72 and step 3 gives 60 + 12 + 12 = 84.
            const int note = (step == 3 ? bar.pad[0] + 12 : bar.pad[static_cast<std::size_t>(step)]) + 12;
            AddTone(s,
                    {.start = start + i * kBeat / 2,
                     .length = 0.4,
                     .hz = MidiHz(note),
                     .amp = 0.22f,
                     .wave = Wave::Warm,
                     .attack = 0.004f,
                     .decay = 0.15f,
                     .release = 0.05f},
                    true);
            // The half step in the start time puts each tick midway between two arpeggio notes.
            AddBurst(s, noise,
                     {.start = start + (i + 0.5) * kBeat / 2,
                      .length = 0.05,
                      .amp = 0.04f,
                      .decay = 0.015f,
                      .filterFrom = 0.5f,
                      .filterTo = 0.5f,
                      .highpass = true},
                     true);
        }
        // The note at beat 3.5 leads into the next bar: it lasts 0.6 s, but only about 0.29 s of
        // the bar is left, so it needs wrapping in the last bar.
        for (double beat : {0.0, 2.0, 3.5})
            AddTone(s,
                    {.start = start + beat * kBeat,
                     .length = 0.6,
                     .hz = MidiHz(bar.bass),
                     .amp = 0.45f,
                     .wave = Wave::Triangle,
                     .attack = 0.01f,
                     .decay = 0.35f,
                     .release = 0.1f},
                    true);
    }
    return Loop(kIdleMusicClipName, std::move(s));
}

// Battle loop: 140 beats a minute, Am - F - G - E, kick on every beat, snare on two and four,
// driving eighth-note bass and off-beat stabs.
engine::AudioClipPtr BattleMusic() {
    // Again a whole number, 44100 * 60 / 140, which keeps the beats on the sample grid.
    constexpr std::size_t kBeatSamples = 18900;  // 140 beats a minute
    constexpr double kBeat = static_cast<double>(kBeatSamples) / kSoundSampleRate;
    constexpr Bar kBars[] = {{45, {57, 60, 64}}, {41, {57, 60, 65}}, {43, {59, 62, 67}}, {40, {56, 59, 64}}};
    // Here 18900 * 16 = 302400 samples, about 6.9 s.
    Samples s(kBeatSamples * 4 * std::size(kBars));
    Noise noise;
    for (std::size_t b = 0; b < std::size(kBars); ++b) {
        const Bar& bar = kBars[b];
        const double start = b * 4 * kBeat;
        for (int beat = 0; beat < 4; ++beat) {
            const double at = start + beat * kBeat;
            // The kick is a sine whose pitch falls from 130 to 45 Hz; the drop gives it its punch.
            AddTone(s,
                    {.start = at,
                     .length = 0.3,
                     .hz = 130.0f,
                     .amp = 0.9f,
                     .attack = 0.002f,
                     .decay = 0.12f,
                     .release = 0.05f,
                     .glideTo = 45.0f},
                    true);
            // Beats count from zero, so the odd values 1 and 3 are the second and fourth beats of
            // the bar.
            if (beat % 2 == 1) {
                AddBurst(s, noise,
                         {.start = at,
                          .length = 0.2,
                          .amp = 0.35f,
                          .decay = 0.08f,
                          .filterFrom = 0.35f,
                          .filterTo = 0.35f,
                          .highpass = true},
                         true);
                // A short 190 Hz tone gives the snare's noise a body.
                AddTone(s,
                        {.start = at,
                         .length = 0.12,
                         .hz = 190.0f,
                         .amp = 0.3f,
                         .attack = 0.001f,
                         .decay = 0.05f},
                        true);
            }
            // A quiet high-passed tick halfway through each beat, between the kicks.
            AddBurst(s, noise,
                     {.start = at + kBeat / 2,
                      .length = 0.04,
                      .amp = 0.12f,
                      .decay = 0.012f,
                      .filterFrom = 0.3f,
                      .filterTo = 0.3f,
                      .highpass = true},
                     true);
            // Each note lasts exactly half a beat, 9450 samples, so the notes follow one another
            // without overlap; the release separates them.
            for (int half = 0; half < 2; ++half)
                AddTone(s,
                        {.start = at + half * kBeat / 2,
                         .length = kBeat / 2,
                         .hz = MidiHz(bar.bass),
                         .amp = 0.3f,
                         .wave = Wave::Drive,
                         .attack = 0.003f,
                         .decay = 0.12f,
                         .release = 0.03f},
                        true);
            // The stabs come half a beat after beats one and three, an octave above the listed
            // chord.
            if (beat % 2 == 0)
                for (int note : bar.pad)
                    AddTone(s,
                            {.start = at + kBeat / 2,
                             .length = 0.18,
                             .hz = MidiHz(note + 12),
                             .amp = 0.12f,
                             .wave = Wave::Warm,
                             .attack = 0.003f,
                             .decay = 0.08f,
                             .release = 0.03f},
                            true);
        }
    }
    return Loop(kBattleMusicClipName, std::move(s));
}

}  // namespace

std::vector<engine::AudioClipPtr> SoundClips::All() const {
    // Fields that were never filled appear as null entries, which is why Find tests each pointer
    // first.
    return {patlamases,  mermi,           countdown,
            success,     battle_fail,     battle_success,
            click_sound, backgroundmusic, backgroundmusic_battle};
}

engine::AudioClipPtr SoundClips::Find(std::string_view name) const {
    // Builds the full list and compares names on each call, so keep the returned pointer rather
    // than searching repeatedly.
    for (const engine::AudioClipPtr& clip : All())
        if (clip && clip->name() == name) return clip;
    return nullptr;
}

SoundClips SynthesizeSoundClips() {
    SoundClips clips;
    // Each builder names its clip with a constant that matches the field assigned here; keep the
    // two in step, because Find goes by the clip's name and not by the field.
    clips.patlamases = Explosion();
    clips.mermi = Shot();
    clips.countdown = Countdown();
    clips.success = Success();
    clips.battle_fail = BattleFail();
    clips.battle_success = BattleSuccess();
    clips.click_sound = Click();
    clips.backgroundmusic = IdleMusic();
    clips.backgroundmusic_battle = BattleMusic();
    return clips;
}

const SoundClips& GameSoundClips() {
    // If several threads make the first call together, one synthesises and the others wait. The
    // reference stays valid until static objects are destroyed at exit.
    static const SoundClips clips = SynthesizeSoundClips();
    return clips;
}

}  // namespace game
