// Clip conversion for the mixer: rate change, channel copies, clamping.
#include "client/mixer_audio.h"

#include <gtest/gtest.h>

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

}  // namespace
}  // namespace client
