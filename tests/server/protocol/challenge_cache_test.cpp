// The kept challenge replies: one per player, served until a write changes that player's
// challenges or until a second old; a reply loaded across such a write is not kept.
#include "server/protocol/challenge_cache.h"

#include <gtest/gtest.h>

#include <map>

namespace server::protocol {
namespace {

// A cache over a fake table of replies and a fake clock, counting the loads per player.
struct Probe {
    std::map<std::string, std::string> stored{{"Ali", "hata"}, {"Veli", "Ali"}};
    std::map<std::string, int> loads;
    double now = 100;
    ChallengeCache cache{[this] { return now; }};

    ChallengeCache::Load LoadOf(const std::string& player) {
        return [this, player]() -> Result<std::string> {
            ++loads[player];
            return stored[player];
        };
    }

    std::string Text(const std::string& player) {
        auto text = cache.Text(player, LoadOf(player));
        EXPECT_TRUE(text);
        return text ? *text : std::string();
    }
};

TEST(ChallengeCache, AKeptReplyIsServedUntilItIsASecondOld) {
    Probe probe;
    EXPECT_EQ(probe.Text("Veli"), "Ali");
    probe.stored["Veli"] = "Ali;Can";  // a change the cache is not told of (another process)
    probe.now += ChallengeCache::kMaxAgeSeconds;
    EXPECT_EQ(probe.Text("Veli"), "Ali");
    EXPECT_EQ(probe.loads["Veli"], 1);
    probe.now += 0.01;
    EXPECT_EQ(probe.Text("Veli"), "Ali;Can");
    EXPECT_EQ(probe.loads["Veli"], 2);
}

TEST(ChallengeCache, AWriteDropsOnlyThePlayerItNames) {
    Probe probe;
    probe.Text("Ali");
    probe.Text("Veli");
    probe.stored["Veli"] = "hata";
    probe.cache.Changed("Veli");
    EXPECT_EQ(probe.Text("Veli"), "hata");
    probe.Text("Ali");
    EXPECT_EQ(probe.loads["Veli"], 2);
    EXPECT_EQ(probe.loads["Ali"], 1);
}

TEST(ChallengeCache, AReplyLoadedAcrossAWriteIsNotKept) {
    Probe probe;
    // The load reads the table, then a write commits and drops the reply before it is kept.
    auto racing = probe.cache.Text("Veli", [&]() -> Result<std::string> {
        ++probe.loads["Veli"];
        std::string snapshot = probe.stored["Veli"];
        probe.stored["Veli"] = "hata";
        probe.cache.Changed("Veli");
        return snapshot;
    });
    ASSERT_TRUE(racing);
    EXPECT_EQ(*racing, "Ali");
    EXPECT_EQ(probe.Text("Veli"), "hata");
    EXPECT_EQ(probe.Text("Veli"), "hata");
    EXPECT_EQ(probe.loads["Veli"], 2);
}

TEST(ChallengeCache, AFailedLoadIsPassedOnAndNotKept) {
    Probe probe;
    auto failed = probe.cache.Text(
        "Veli", []() -> Result<std::string> { return MakeError(ErrorKind::Unavailable, "down"); });
    ASSERT_FALSE(failed);
    EXPECT_EQ(failed.GetError().kind, ErrorKind::Unavailable);
    EXPECT_EQ(probe.Text("Veli"), "Ali");
    EXPECT_EQ(probe.loads["Veli"], 1);
}

// More players than the shards keep: shards are emptied as they fill, and every player still
// gets their own reply.
TEST(ChallengeCache, ManyPlayersStillGetTheirOwnReplies) {
    ChallengeCache cache{[] { return 100.0; }};
    const int players = static_cast<int>(ChallengeCache::kMostPerShard) * 17;
    auto text = [&](int i) {
        auto reply =
            cache.Text("p" + std::to_string(i), [i]() -> Result<std::string> { return std::to_string(i); });
        return reply ? *reply : std::string();
    };
    for (int i = 0; i < players; ++i) ASSERT_EQ(text(i), std::to_string(i));
    for (int i = 0; i < players; i += 97) EXPECT_EQ(text(i), std::to_string(i));
}

}  // namespace
}  // namespace server::protocol
