// The reach of the uploaded statistics: what the economy and the garage can produce passes,
// anything that would make a battle that cannot end, or that no player could reach, does not;
// and the random opponent is never a stored record out of reach.
#include "server/protocol/stat_bounds.h"

#include "protocol_storage_fixture.h"

namespace server::protocol {
namespace {

using testing::NewPlayerStats;

// One row of the table: the test starts from a new player's statistics, applies change and
// compares the field the check names with refusedField. label appears in the failure messages.
struct ReachCase {
    const char* label;
    // A plain function pointer, so a row's lambda must capture nothing.
    void (*change)(PlayerStats&);
    const char* refusedField;  // nullptr: within reach
};

class StatReachTest : public ::testing::TestWithParam<ReachCase> {};

// FieldOutOfReach answers with the name of a field, or with nothing when the upload passes.
// Checking the name as well as the refusal keeps a row from succeeding because some other
// statistic was refused.
TEST_P(StatReachTest, OnlyWhatTheGameCanProducePasses) {
    PlayerStats stats = NewPlayerStats();
    GetParam().change(stats);
    auto refused = FieldOutOfReach(stats);
    if (GetParam().refusedField) {
        // Must be fatal: the next line dereferences refused.
        ASSERT_TRUE(refused) << GetParam().label;
        EXPECT_EQ(*refused, GetParam().refusedField) << GetParam().label;
    } else {
        // The streamed message is evaluated only when the expectation fails, which is when refused
        // holds a name to dereference.
        EXPECT_FALSE(refused) << GetParam().label << ": refused " << *refused;
    }
}

// Each refused row leaves the other statistics at values that pass, so exactly one rule can refuse
// it. For the points rules, 4 wins pay up to 60, so 40 fails only for not being a multiple of 15,
// while 60 is a multiple but exceeds the 45 that 3 wins pay. No name generator is given, so the
// tests are numbered by position.
INSTANTIATE_TEST_SUITE_P(
    Uploads, StatReachTest,
    ::testing::Values(
        ReachCase{"new player", [](PlayerStats&) {}, nullptr},
        ReachCase{"before the garage applies the car",
                  [](PlayerStats& s) { s.health = 100, s.defense = 5, s.attack = 13; }, nullptr},
        // A long game: hundreds of upgrades, the air balloon, double damage, a 6-bullet pickup.
        ReachCase{"far into the game",
                  [](PlayerStats& s) {
                      // Comes to health 3000, defense 1705 and attack 8526, all of which must
                      // pass, while 1e6 in any of the three is refused below.
                      s.health = 100 + 7 * 400 + 100, s.defense = 5 + 2 * 800 + 100,
                      s.attack = (13 + 5 * 800 + 250) * 2;
                      // These sit close to the limits: 22 bullets, attack speed 0.3000006, car 6
                      // and hat 6 are refused in the rows below.
                      s.bulletMultiple = 21, s.attackSpeed = 0.4000006, s.damage2x = 2, s.whichCar = 5,
                      s.whichHat = 5;
                      // 40 wins at 15 points each pay at most 600, so this is exactly the cap; the
                      // 70 losses take nothing off it.
                      s.offlineW = 40, s.offlineL = 70, s.offlinePts = 600;
                  },
                  nullptr},
        ReachCase{"health 0", [](PlayerStats& s) { s.health = 0; }, "health"},
        ReachCase{"health -5", [](PlayerStats& s) { s.health = -5; }, "health"},
        ReachCase{"health below the new player's", [](PlayerStats& s) { s.health = 99; }, "health"},
        ReachCase{"health beyond every upgrade", [](PlayerStats& s) { s.health = 1e6; }, "health"},
        ReachCase{"defense 0", [](PlayerStats& s) { s.defense = 0; }, "defense"},
        ReachCase{"negative defense", [](PlayerStats& s) { s.defense = -3; }, "defense"},
        ReachCase{"defense beyond every upgrade", [](PlayerStats& s) { s.defense = 1e6; }, "defense"},
        ReachCase{"attack 0", [](PlayerStats& s) { s.attack = 0; }, "attack"},
        ReachCase{"attack beyond every upgrade", [](PlayerStats& s) { s.attack = 1e6; }, "attack"},
        ReachCase{"no bullets", [](PlayerStats& s) { s.bulletMultiple = 0; }, "bullet_multiple"},
        ReachCase{"22 bullets", [](PlayerStats& s) { s.bulletMultiple = 22; }, "bullet_multiple"},
        ReachCase{"attack speed past the last upgrade", [](PlayerStats& s) { s.attackSpeed = 0.3000006; },
                  "attack_speed"},
        ReachCase{"attack speed 0", [](PlayerStats& s) { s.attackSpeed = 0; }, "attack_speed"},
        ReachCase{"attack speed slower than new", [](PlayerStats& s) { s.attackSpeed = 3.1; },
                  "attack_speed"},
        ReachCase{"double damage 0", [](PlayerStats& s) { s.damage2x = 0; }, "damage2x"},
        ReachCase{"double damage 1.5", [](PlayerStats& s) { s.damage2x = 1.5; }, "damage2x"},
        ReachCase{"double damage 4", [](PlayerStats& s) { s.damage2x = 4; }, "damage2x"},
        ReachCase{"car 6", [](PlayerStats& s) { s.whichCar = 6; }, "which_car"},
        ReachCase{"car -1", [](PlayerStats& s) { s.whichCar = -1; }, "which_car"},
        ReachCase{"car 2.5", [](PlayerStats& s) { s.whichCar = 2.5; }, "which_car"},
        ReachCase{"hat 6", [](PlayerStats& s) { s.whichHat = 6; }, "which_hat"},
        ReachCase{"negative wins", [](PlayerStats& s) { s.offlineW = -1; }, "offline_w"},
        ReachCase{"half a loss", [](PlayerStats& s) { s.offlineL = 0.5; }, "offline_l"},
        ReachCase{"losses past the float counter", [](PlayerStats& s) { s.offlineL = 16777217; },
                  "offline_l"},
        ReachCase{"points not in steps of 15", [](PlayerStats& s) { s.offlineW = 4, s.offlinePts = 40; },
                  "offline_pts"},
        ReachCase{"more points than wins pay", [](PlayerStats& s) { s.offlineW = 3, s.offlinePts = 60; },
                  "offline_pts"},
        ReachCase{"negative points", [](PlayerStats& s) { s.offlineW = 3, s.offlinePts = -15; },
                  "offline_pts"},
        ReachCase{"every win kept", [](PlayerStats& s) { s.offlineW = 3, s.offlineL = 9, s.offlinePts = 45; },
                  nullptr}));

// Checks the limits themselves rather than sample uploads, so that a later change to a bound
// cannot let in a battle without an end even if every row above still passes.
TEST(StatBounds, EveryRangeIsAFightableBattle) {
    const StatBounds& b = GameStatBounds();
    // A battle ends only when hits take health: health above 0, defense at least 1, attack above 0.
    EXPECT_GT(b.health.least, 0);
    EXPECT_GE(b.defense.least, 1);
    EXPECT_GT(b.attack.least, 0);
    EXPECT_GT(b.attackSpeed.least, 0);
    // A fully upgraded car stays far below 32-bit float trouble (whole numbers exact to 2^24).
    for (const StatRange& range : {b.health, b.defense, b.attack}) EXPECT_LT(range.most, 16777216.0);
}

// ---- the random opponent over stored records

class StoredReachTest : public testing::ProtocolStorageTest {};

// The seeker is the only record within reach at first, so finding nobody shows both that broken
// records are passed over and that a player is never matched with themselves. This relies on the
// fixture's fresh database, as any other valid record could be picked.
TEST_P(StoredReachTest, TheRandomOpponentPassesOverRecordsOutOfReach) {
    std::string seeker = Name("Seeker");
    Register(seeker);
    Run([&](SqlTransaction& tx) { return UploadStats(tx, seeker, NewPlayerStats(), 0); });
    // Records stored before uploads were checked, each out of reach in one way.
    const std::pair<const char*, double> broken[] = {
        {"health", 0},       {"health", -5},         {"defense", 0},  {"defense", -2},  {"attack", 0},
        {"attack_speed", 0}, {"bullet_multiple", 0}, {"damage2x", 0}, {"which_car", 7}, {"which_hat", -1},
    };
    // The broken records take the search keys 100 to 109, one each, in the order of the table.
    std::int64_t key = 100;
    for (const auto& [column, value] : broken) {
        std::string name = Name(std::string("Bad") + std::to_string(key));
        Register(name);
        // Structured bindings cannot be captured by a lambda before C++20, hence the copies made
        // in the capture list.
        Run([&, column = column, value = value](SqlTransaction& tx) -> Result<Ok> {
            // A valid upload puts the record at its key first; the UPDATE then spoils a single
            // column, so each record has just one reason to be passed over.
            if (auto stored = UploadStats(tx, name, NewPlayerStats(), key); !stored) return stored;
            // A column name cannot be a bound parameter, so it is joined into the text from the
            // fixed table above; the value and the name are bound.
            return tx.Exec(std::string("UPDATE players SET ") + column + " = $1 WHERE name = $2",
                           {value, name});
        });
        ++key;
    }
    Run([&](SqlTransaction& tx) -> Result<Ok> {
        // Starts before, at the first of and in the middle of the broken keys, so the search meets
        // them from different sides.
        for (std::int64_t from : {std::int64_t{0}, std::int64_t{100}, std::int64_t{105}}) {
            // Two layers: the result is false when the query failed, and the optional inside it is
            // empty when there is no opponent.
            auto picked = PickRandomOpponent(tx, seeker, from);
            if (!picked) return picked.GetError();
            EXPECT_FALSE(*picked) << "picked " << (*picked)->name << " searching from " << from;
        }
        return Ok{};
    });
    // A record within reach among them is found from anywhere.
    std::string good = Name("Good");
    Register(good);
    // Key 103 is shared with the broken record whose defense is -2, so a search reaching that key
    // must still tell the two apart.
    Run([&](SqlTransaction& tx) { return UploadStats(tx, good, NewPlayerStats(), 103); });
    Run([&](SqlTransaction& tx) -> Result<Ok> {
        // From 0 the record lies ahead, past broken ones. From 104 and 1000 it lies behind the
        // start, so the search has to wrap around to the lowest keys to find it.
        for (std::int64_t from : {std::int64_t{0}, std::int64_t{104}, std::int64_t{1000}}) {
            auto picked = PickRandomOpponent(tx, seeker, from);
            if (!picked) return picked.GetError();
            EXPECT_TRUE(*picked && (*picked)->name == good) << "searching from " << from;
        }
        return Ok{};
    });
}

// Runs the stored-record test once for each backend in kBackends, with BackendName supplying the
// readable part of the test's name.
INSTANTIATE_TEST_SUITE_P(Backends, StoredReachTest, ::testing::ValuesIn(server::testing::kBackends),
                         server::testing::BackendName);

}  // namespace
}  // namespace server::protocol
