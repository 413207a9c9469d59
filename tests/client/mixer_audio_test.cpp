// The SDL_mixer backend: clip conversion (rate change, channel copies, clamping), and sources
// playing, looping, stopping and overlapping one-shots on SDL's dummy sound device.
#include "client/mixer_audio.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace client {
namespace {

TEST(ConvertClipTest, ResamplesAndCopiesToEveryChannel) {
    const engine::AudioClip clip("ramp", {0.0f, 0.5f, 1.0f, 0.5f}, 22050);
    const std::vector<std::int16_t> out = ConvertClip(clip, 44100, 2);
    ASSERT_EQ(out.size(), 16u);  // twice the frames, two channels each
    for (std::size_t f = 0; f < out.size() / 2; ++f) EXPECT_EQ(out[2 * f], out[2 * f + 1]) << f;
    EXPECT_EQ(out[0], 0);
    EXPECT_NEAR(out[2], 32767 / 4, 1);  // halfway between the first two samples
    EXPECT_EQ(out[8], 32767);           // the peak lands on frame 4
}

TEST(ConvertClipTest, ClampsOutOfRangeSamplesAndHandlesEmptyClips) {
    const engine::AudioClip loud("loud", {2.0f, -3.0f}, 44100);
    const std::vector<std::int16_t> out = ConvertClip(loud, 44100, 1);
    ASSERT_EQ(out.size(), 2u);
    EXPECT_EQ(out[0], 32767);
    EXPECT_EQ(out[1], -32767);
    EXPECT_TRUE(ConvertClip(engine::AudioClip("empty", {}, 44100), 44100, 2).empty());
    EXPECT_TRUE(ConvertClip(loud, 0, 2).empty());
}

class MixerAudioTest : public ::testing::Test {
protected:
    void SetUp() override {
        setenv("SDL_AUDIODRIVER", "dummy", 1);  // no sound card needed, nothing heard
        std::string error;
        ASSERT_TRUE(audio.Open(error)) << error;
    }
    MixerAudio audio;
    // Long enough to still sound while the test looks.
    engine::AudioClipPtr music = engine::AudioClip::Silent("music", 30.0f);
    engine::AudioClipPtr shot = engine::AudioClip::Silent("shot", 30.0f);
};

TEST_F(MixerAudioTest, ASourcePlaysStopsAndKeepsItsOneShots) {
    audio.Play(1, music, 0.5f, true);
    audio.PlayOneShot(1, shot, 1.0f);
    audio.PlayOneShot(2, shot, 1.0f);
    EXPECT_TRUE(audio.IsPlaying(1));
    EXPECT_FALSE(audio.IsPlaying(2)) << "one-shots are not the source's own clip";
    audio.Play(1, shot, 0.5f, false);  // replaces its own clip on the same channel
    EXPECT_TRUE(audio.IsPlaying(1));
    audio.Stop(1);
    EXPECT_FALSE(audio.IsPlaying(1));
    audio.Play(3, music, 1.0f, true);
    audio.Release(3);
    EXPECT_FALSE(audio.IsPlaying(3));
}

TEST_F(MixerAudioTest, EmptyClipsAndMissingClipsPlayNothing) {
    audio.Play(1, std::make_shared<engine::AudioClip>("empty", std::vector<float>{}, 22050), 1.0f, false);
    EXPECT_FALSE(audio.IsPlaying(1));
    audio.Play(2, nullptr, 1.0f, false);
    EXPECT_FALSE(audio.IsPlaying(2));
}

}  // namespace
}  // namespace client
