// Tests of the play clock: distance with and without a bonus, and the start gate.
#include "game/data/play_clock.h"

#include <gtest/gtest.h>

namespace game {
namespace {

// Drives AdvancePlayClock frame by frame over a player record and checks distance and play time
// with a bonus, without one and with the gate closed. State builds up only in the record, so each
// test starts from a fresh one.
TEST(PlayClockTest, OneSecondAtSixtyFramesWithBonusTwo) {
    SaveData record = NewPlayerSaveData();
    const float dt = 1.0f / 60.0f;
    float expectedKm = 0;
    float expectedMinutes = 0;
    float expectedSeconds = 0;
    for (int frame = 0; frame < 60; ++frame) {
        AdvancePlayClock(record, true, dt, 2);
        // The bonus is added per frame and not scaled by dt: 60 frames give 60 * 2 * 2.5 = 300,
        // plus 2.5 for the elapsed second, so 302.5.
        expectedKm += (dt + 2.0f) * 2.5f;
        expectedMinutes += dt / 60.0f;
        expectedSeconds += dt;
    }
    // Exact equality holds only while the clock adds the same float terms in the same order as
    // this loop.
    EXPECT_EQ(record.character_km, expectedKm);
    EXPECT_EQ(record.mission_km_pass, expectedKm);
    EXPECT_NEAR(record.character_km, 302.5f, 1e-3f);
    EXPECT_EQ(record.playtime, expectedSeconds);
    EXPECT_NEAR(record.playtime, 1.0f, 1e-5f);
    EXPECT_EQ(record.mission_playtime, expectedMinutes);
    EXPECT_NEAR(record.mission_playtime, 1.0f / 60.0f, 1e-6f);
}

TEST(PlayClockTest, WithoutBonusDistanceFollowsGameTime) {
    SaveData record;
    for (int frame = 0; frame < 30; ++frame) AdvancePlayClock(record, true, 0.1f, 0);
    EXPECT_NEAR(record.character_km, 7.5f, 1e-4f);
    EXPECT_NEAR(record.mission_km_pass, 7.5f, 1e-4f);
    EXPECT_NEAR(record.playtime, 3.0f, 1e-5f);
}

TEST(PlayClockTest, ClosedGateChangesNothing) {
    SaveData record = NewPlayerSaveData();
    record.playtime = 10;
    const SaveData before = record;
    for (int frame = 0; frame < 60; ++frame) AdvancePlayClock(record, false, 1.0f / 60.0f, 3);
    EXPECT_EQ(record, before);
}

}  // namespace
}  // namespace game
