// Presence: a player's own requests keep it active for 15 seconds; another account's
// claim to the name neither counts nor changes anything.
#include "server/protocol/presence.h"

#include "protocol_storage_fixture.h"

namespace server::protocol {
namespace {

using PresenceTest = testing::ProtocolStorageTest;

TEST_P(PresenceTest, ActiveForFifteenSecondsAfterTheOwnRequest) {
    std::string ali = Name("Ali");
    Register(ali, 0, 1000);
    Run([&](SqlTransaction& tx) -> Result<Ok> {
        auto touched = TouchOwnName(tx, "uid-" + ali, ali, 5000);
        EXPECT_TRUE(touched && *touched);
        struct Case {
            std::int64_t at;
            bool active;
        };
        for (Case c :
             {Case{5000, true}, Case{5014, true}, Case{5015, true}, Case{5016, false}, Case{9000, false}}) {
            auto active = IsActive(tx, ali, c.at);
            if (!active) return active.GetError();
            EXPECT_EQ(*active, c.active) << "at " << c.at;
        }
        return Ok{};
    });
}

TEST_P(PresenceTest, AnotherAccountCannotTouchTheNameAndUnknownNamesAreInactive) {
    std::string ali = Name("Ali");
    std::string veli = Name("Veli");
    Register(ali, 0, 1000);
    Register(veli, 0, 1000);
    Run([&](SqlTransaction& tx) -> Result<Ok> {
        auto forged = TouchOwnName(tx, "uid-" + veli, ali, 5000);
        EXPECT_TRUE(forged && !*forged);
        auto active = IsActive(tx, ali, 5000);
        EXPECT_TRUE(active && !*active);
        auto unknown = IsActive(tx, Name("Nobody"), 5000);
        EXPECT_TRUE(unknown && !*unknown);
        return Ok{};
    });
}

INSTANTIATE_TEST_SUITE_P(Backends, PresenceTest, ::testing::ValuesIn(server::testing::kBackends),
                         server::testing::BackendName);

}  // namespace
}  // namespace server::protocol
