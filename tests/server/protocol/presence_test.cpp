// Presence: a player's own requests keep it active for 15 seconds, at once in the process
// that served them and, once written, in another process sharing the database; another
// account's claim to the name neither counts nor changes anything.
#include "server/protocol/presence.h"

#include <string>
#include <vector>

#include "protocol_storage_fixture.h"

namespace server::protocol {
namespace {

class PresenceTest : public testing::ProtocolStorageTest {
protected:
    void SetUp() override {
        ProtocolStorageTest::SetUp();
        ali = Name("Ali");
        veli = Name("Veli");
    }

    // Registers the players Ali and Veli (at time 1000).
    void RegisterBoth() {
        Register(ali, 0, 1000);
        Register(veli, 0, 1000);
    }

    void Touch(Presence& presence, const std::string& uid, const std::string& name, std::int64_t at,
               bool owned) {
        Run([&](SqlTransaction& tx) -> Result<Ok> {
            auto touched = presence.TouchOwnName(tx, uid, name, at);
            if (!touched) return touched.GetError();
            EXPECT_EQ(*touched, owned) << uid << " as " << name << " at " << at;
            return Ok{};
        });
    }

    // Whether `presence` counts `name` as active at each of the times.
    void ExpectActive(Presence& presence, const std::string& name,
                      std::initializer_list<std::pair<std::int64_t, bool>> cases) {
        auto done = storage->Read([&](SqlTransaction& tx) -> Result<Ok> {
            for (auto [at, active] : cases) {
                auto answer = presence.IsActive(tx, name, at);
                if (!answer) return answer.GetError();
                EXPECT_EQ(*answer, active) << name << " at " << at;
            }
            return Ok{};
        });
        ASSERT_TRUE(done) << done.GetError().message;
    }

    std::string ali;
    std::string veli;
};

TEST_P(PresenceTest, ActiveForFifteenSecondsAfterTheOwnRequestHereAndElsewhere) {
    Register(ali, 0, 1000);
    Presence here(*storage);
    Touch(here, "uid-" + ali, ali, 5000, true);
    ASSERT_TRUE(here.Flush());
    Presence elsewhere(*storage);  // another process: it knows the database only
    for (Presence* presence : {&here, &elsewhere}) {
        ExpectActive(*presence, ali,
                     {{5000, true}, {5014, true}, {5015, true}, {5016, false}, {9000, false}});
    }
}

TEST_P(PresenceTest, AnotherAccountCannotTouchTheNameAndUnknownNamesAreInactive) {
    RegisterBoth();
    Presence presence(*storage);
    // Refused when the name is read from the database, and when it is held in memory.
    Touch(presence, "uid-" + veli, ali, 5000, false);
    ExpectActive(presence, ali, {{5000, false}});
    Touch(presence, "uid-" + ali, ali, 6000, true);
    Touch(presence, "uid-" + veli, ali, 7000, false);
    Touch(presence, "uid-" + veli, "new_player", 7000, false);
    ExpectActive(presence, ali, {{6015, true}, {7000, false}});
    ExpectActive(presence, Name("Nobody"), {{5000, false}});
    // The refused touch was not written either.
    ASSERT_TRUE(presence.Flush());
    Presence elsewhere(*storage);
    ExpectActive(elsewhere, ali, {{6015, true}, {6016, false}});
}

TEST_P(PresenceTest, AForgottenPlayerKeepsItsTimeAndItsBinding) {
    RegisterBoth();
    Presence presence(*storage);
    Touch(presence, "uid-" + ali, ali, 5000, true);
    std::int64_t later = 5000 + kForgetSeconds + 10;
    Touch(presence, "uid-" + veli, veli, later, true);
    ASSERT_TRUE(presence.Flush());  // writes both times
    ASSERT_TRUE(presence.Flush());  // forgets Ali, idle for longer than kForgetSeconds
    Presence elsewhere(*storage);
    ExpectActive(elsewhere, ali, {{5015, true}, {5016, false}});
    Touch(presence, "uid-" + veli, ali, later, false);
    Touch(presence, "uid-" + ali, ali, later, true);
    ExpectActive(presence, ali, {{later, true}});
}

TEST_P(PresenceTest, AFlushWritesEveryPlayerSeenAndMovesNoTimeBack) {
    // More players than one statement writes; one of them was seen later by another process.
    constexpr int kPlayers = 70;
    std::vector<std::string> names;
    for (int i = 0; i < kPlayers; ++i) {
        names.push_back(Name("Player" + std::to_string(i)));
        Register(names.back(), 0, 1000);
    }
    Presence elsewhere(*storage);
    Touch(elsewhere, "uid-" + names[3], names[3], 9000, true);
    ASSERT_TRUE(elsewhere.Flush());
    Presence here(*storage);
    for (int i = 0; i < kPlayers; ++i) Touch(here, "uid-" + names[i], names[i], 5000 + i, true);
    ASSERT_TRUE(here.Flush());
    Presence reader(*storage);  // knows the database only
    for (int i = 0; i < kPlayers; ++i) {
        const std::int64_t seen = i == 3 ? 9000 : 5000 + i;
        ExpectActive(reader, names[i], {{seen + 15, true}, {seen + 16, false}});
    }
}

INSTANTIATE_TEST_SUITE_P(Backends, PresenceTest, ::testing::ValuesIn(server::testing::kBackends),
                         server::testing::BackendName);

}  // namespace
}  // namespace server::protocol
