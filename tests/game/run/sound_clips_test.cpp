// Tests of the synthesised clips: every one audible, within [-1, 1], of a sensible length,
// repeatable, effects starting and ending quietly, music loops without a seam.
#include "game/run/sound_clips.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

namespace game {
namespace {

// The tests read one shared clip set through this accessor and walk the table in Cases(), which
// gives each clip's name, allowed length in seconds and whether it loops. The length test also
// compares the table's size with the set's, so adding a clip to the set needs a new row. The seam
// and repeat tests use the result of Find directly, so a name in the table has to exist in the
// set.
const SoundClips& Clips() {
    return GameSoundClips();
}

struct ClipCase {
    std::string_view name;
    float minSeconds, maxSeconds;
    bool loop;
};

const std::vector<ClipCase>& Cases() {
    static const std::vector<ClipCase> cases = {
        {kExplosionClipName, 0.5f, 2.0f, false},   {kShotClipName, 0.05f, 0.4f, false},
        {kCountdownClipName, 2.0f, 3.0f, false},   {kSuccessClipName, 0.4f, 2.0f, false},
        {kBattleFailClipName, 0.8f, 3.0f, false},  {kBattleSuccessClipName, 0.8f, 3.0f, false},
        {kClickClipName, 0.02f, 0.15f, false},     {kIdleMusicClipName, 6.0f, 30.0f, true},
        {kBattleMusicClipName, 4.0f, 30.0f, true},
    };
    return cases;
}

// Root mean square: {0.5, -0.5} gives sqrt(0.5 / 2) = 0.5. The sum is kept in double because a
// float would lose small squares over a long clip. The samples must not be empty, since their
// count is the divisor.
float Rms(const std::vector<float>& s) {
    double sum = 0.0;
    for (float v : s) sum += static_cast<double>(v) * v;
    return static_cast<float>(std::sqrt(sum / static_cast<double>(s.size())));
}

TEST(SoundClips, EveryClipIsAudibleBoundedAndOfASensibleLength) {
    ASSERT_EQ(Clips().All().size(), Cases().size());
    for (const ClipCase& c : Cases()) {
        SCOPED_TRACE(std::string(c.name));
        const engine::AudioClipPtr clip = Clips().Find(c.name);
        ASSERT_NE(clip, nullptr);
        EXPECT_EQ(clip->name(), c.name);
        EXPECT_EQ(clip->sampleRate(), kSoundSampleRate);
        EXPECT_GE(clip->lengthSeconds(), c.minSeconds);
        EXPECT_LE(clip->lengthSeconds(), c.maxSeconds);
        const auto& s = clip->samples();
        // Fatal on purpose: Rms below divides by the number of samples.
        ASSERT_FALSE(s.empty());
        EXPECT_TRUE(
            std::all_of(s.begin(), s.end(), [](float v) { return std::isfinite(v) && std::abs(v) <= 1.0f; }));
        EXPECT_GT(Rms(s), 0.02f);
    }
}

TEST(SoundClips, EffectsStartAndEndQuietlyAndLoopsHaveNoSeam) {
    for (const ClipCase& c : Cases()) {
        SCOPED_TRACE(std::string(c.name));
        const auto& s = Clips().Find(c.name)->samples();
        if (!c.loop) {
            // A jump from silence to a loud first sample, or back at the end, would be heard as a
            // click.
            EXPECT_LT(std::abs(s.front()), 1e-3f);
            EXPECT_LT(std::abs(s.back()), 1e-3f);
            continue;
        }
        // Going from the last sample back to the first is no bigger a step than inside the clip.
        float largestStep = 0.0f;
        for (std::size_t i = 1; i < s.size(); ++i)
            largestStep = std::max(largestStep, std::abs(s[i] - s[i - 1]));
        EXPECT_LE(std::abs(s.front() - s.back()), largestStep);
        // Sound all the way through: no quarter of the loop is silent.
        const std::size_t quarter = s.size() / 4;
        // The integer division leaves up to three samples at the end out: 10 samples give quarters
        // of 2, and the last two are not measured.
        for (std::size_t q = 0; q < 4; ++q)
            EXPECT_GT(Rms({s.begin() + static_cast<long>(q * quarter),
                           s.begin() + static_cast<long>((q + 1) * quarter)}),
                      0.02f)
                << "quarter " << q;
    }
}

TEST(SoundClips, SynthesisIsRepeatable) {
    // A second synthesis is compared with the shared set sample by sample with no tolerance, so a
    // noise source that carried state from one run to the next would fail here.
    const SoundClips again = SynthesizeSoundClips();
    for (const ClipCase& c : Cases())
        EXPECT_EQ(again.Find(c.name)->samples(), Clips().Find(c.name)->samples()) << c.name;
    EXPECT_EQ(Clips().Find("no such clip"), nullptr);
}

}  // namespace
}  // namespace game
