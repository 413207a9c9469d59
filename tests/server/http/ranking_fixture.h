// A server over a fresh database holding a few players with known scores and battle points,
// written straight into the storage (so names the registration would refuse can be tried).
#pragma once

#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "../protocol/fresh_database.h"
#include "../server_fixture.h"
#include "server/clock.h"
#include "server/protocol/players.h"

namespace server::testing {

struct SeedPlayer {
    std::string name;
    double score;
    double points;
};

// Names that would run as markup if the page did not escape them; each script would set a
// global the tests look for.
inline const std::string kScriptName = "<script>injected=1</script>";
inline const std::string kImageName = "<img src=x onerror=pwn=1>";

inline const std::vector<SeedPlayer> kSeedPlayers = {
    {"Ayşe Yılmaz", 1234567, 40}, {kScriptName, 99999, 120}, {"ZombieHunter", 5000000, 7},
    {"Mehmet_42", 12, 300},       {kImageName, 500, 2},      {"Zed & \"Road\"", 777, 77},
    {"zombiekid", 4000000, 1},
};

class RankingServerTest : public ServerTest {
protected:
    void SetUp() override {
        address = database.Open(GetParam(), dir);
        ZEDROAD_SKIP_WITHOUT_BACKEND(address);
        std::ofstream(dir.File("secret")) << kTestSecret << "\n";
        Seed(kSeedPlayers);
        StartServer();
    }

    void TearDown() override { server.reset(); }  // before the database goes

    void Seed(const std::vector<SeedPlayer>& players) {
        auto storage = OpenStorage(address, 1);
        ASSERT_TRUE(storage) << storage.GetError().message;
        for (const SeedPlayer& player : players) {
            auto done = (*storage)->Transact([&](SqlTransaction& tx) -> Result<Ok> {
                auto registered =
                    protocol::RegisterPlayer(tx, "uid-" + RandomTag(), player.name, 0, NowSeconds());
                if (!registered) return registered.GetError();
                protocol::PlayerStats stats;
                stats.score = player.score;
                stats.offlinePts = player.points;
                return protocol::UploadStats(tx, player.name, stats, protocol::RandomMatchKey());
            });
            ASSERT_TRUE(done) << done.GetError().message;
        }
    }

    protocol::testing::FreshDatabase database;
};

}  // namespace server::testing
