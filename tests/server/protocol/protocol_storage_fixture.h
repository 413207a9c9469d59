// Storage over a fresh database of one backend for the protocol's modules.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "../test_backends.h"
#include "fresh_database.h"
#include "server/auth/tokens.h"
#include "server/protocol/players.h"
#include "server/storage/storage.h"

namespace server::protocol::testing {

// The upload of a new player driving the starting car: every statistic within the game's reach.
inline PlayerStats NewPlayerStats() {
    PlayerStats stats;
    stats.health = 102;
    stats.defense = 8;
    stats.attack = 14;
    stats.bulletMultiple = 1;
    stats.attackSpeed = 3;
    stats.damage2x = 1;
    return stats;
}

class ProtocolStorageTest : public ::testing::TestWithParam<const char*> {
protected:
    void SetUp() override {
        address = database.Open(GetParam(), dir);
        ZEDROAD_SKIP_WITHOUT_BACKEND(address);
        auto opened = OpenStorage(address, 2);
        ASSERT_TRUE(opened) << opened.GetError().message;
        storage = std::move(opened.Value());
        tag = RandomHex(4);
    }

    // A name unique to this run: stem (at most 20 characters) and a tag.
    std::string Name(const std::string& stem) const { return stem + "_" + tag; }

    // Runs body in one transaction and expects it to commit.
    void Run(const TransactionBody& body) {
        auto done = storage->Transact(body);
        ASSERT_TRUE(done) << done.GetError().message;
    }

    // Registers a player for a new account (uid "uid-" + name) at time `now`.
    void Register(const std::string& name, double score = 0, std::int64_t now = 1000) {
        Run([&](SqlTransaction& tx) -> Result<Ok> {
            auto done = RegisterPlayer(tx, "uid-" + name, name, score, now);
            if (!done) return done.GetError();
            EXPECT_EQ(*done, Registration::Registered) << name;
            return Ok{};
        });
    }

    server::testing::TempDir dir;
    FreshDatabase database;
    std::string address;
    std::unique_ptr<Storage> storage;
    std::string tag;
};

}  // namespace server::protocol::testing
