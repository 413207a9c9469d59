// Registered players: one name per account, the boards and the random opponent;
// and every query of the protocol served by an index.
#include "server/protocol/players.h"

#include <limits>

#include "protocol_storage_fixture.h"
#include "server/protocol/challenges.h"
#include "server/protocol/friends.h"
#include "server/protocol/presence.h"

namespace server::protocol {
namespace {

using PlayersTest = testing::ProtocolStorageTest;

// Each refusal has its own reason: the account already has a name, or the name already has an
// account.
TEST_P(PlayersTest, AnAccountHoldsOneNameAndANameOneAccount) {
    std::string ali = Name("Ali");
    Register(ali, 10);
    Run([&](SqlTransaction& tx) -> Result<Ok> {
        struct Case {
            std::string uid, name;
            Registration expected;
        };
        for (const Case& c : {Case{"uid-" + ali, ali, Registration::Registered},            // again: accepted
                              Case{"uid-" + ali, Name("Other"), Registration::NameTaken},   // a second name
                              Case{"uid-someone-" + tag, ali, Registration::NameTaken}}) {  // someone's name
            // A refusal is an outcome, not an error: the Result holds NameTaken, and only a
            // failing database takes the return below.
            auto outcome = RegisterPlayer(tx, c.uid, c.name, 0, 1000);
            if (!outcome) return outcome.GetError();
            EXPECT_EQ(*outcome, c.expected) << c.uid << " " << c.name;
        }
        // The refused second name must leave no row behind, or it would be lost to everyone else.
        auto other = PlayerExists(tx, Name("Other"));
        EXPECT_TRUE(other && !*other);
        return Ok{};
    });
}

// With 105 players five fall off each board. Scores rise with i, so the score board runs from p104
// down to p5; offline points fall with i, so the other one runs from p0 to p99.
TEST_P(PlayersTest, BoardsHoldTheBestHundredBestFirst) {
    constexpr int kPlayers = 105;
    // The first and last places hold only while no other player in the database reaches these
    // scores.
    constexpr double base = 1e6;
    for (int i = 0; i < kPlayers; ++i) {
        std::string name = Name("p" + std::to_string(i));
        Register(name, base + i);
        PlayerStats stats;
        // An upload stores the score as well, so it repeats the registered one; the default would
        // replace it.
        stats.score = base + i;
        stats.offlinePts = base - i;  // the reverse order
        Run([&](SqlTransaction& tx) { return UploadStats(tx, name, stats, i); });
    }
    Run([&](SqlTransaction& tx) -> Result<Ok> {
        auto ranking = TopOfBoard(tx, Board::Score);
        if (!ranking) return ranking.GetError();
        EXPECT_EQ(ranking->size(), kBoardSize);
        EXPECT_EQ(ranking->front().name, Name("p104"));
        EXPECT_EQ(ranking->back().name, Name("p5"));
        auto offline = TopOfBoard(tx, Board::OfflinePoints);
        if (!offline) return offline.GetError();
        EXPECT_EQ(offline->front().name, Name("p0"));
        EXPECT_EQ(offline->at(99).name, Name("p99"));
        EXPECT_DOUBLE_EQ(offline->front().score, base);
        return Ok{};
    });
}

// The uploads send five different keys and the row must hold 111 after each of them, while the
// statistics follow the latest upload.
TEST_P(PlayersTest, EveryUploadStoresItsStatisticsAndTheFirstGivesTheMatchKey) {
    std::string ali = Name("Ali");
    Register(ali);
    struct Upload {
        double score, offlinePts, health;
        std::int64_t key;
    };
    // Each upload changes some of the indexed values (score, offline points) and not others.
    for (Upload u : {Upload{10, 5, 100, 111}, Upload{20, 5, 200, 222}, Upload{20, 7, 300, 333},
                     Upload{20, 7, 300, 444}, Upload{-3.5, 1e15, 0.25, 555}}) {
        PlayerStats stats;
        stats.score = u.score;
        stats.offlinePts = u.offlinePts;
        stats.health = u.health;
        Run([&](SqlTransaction& tx) -> Result<Ok> {
            if (auto stored = UploadStats(tx, ali, stats, u.key); !stored) return stored;
            // The score is kept in player_scores and the rest in players, so the join shows
            // whether one upload reached both tables.
            auto rows = tx.Query(
                "SELECT s.score, p.offline_pts, p.health, p.match_key FROM players AS p"
                " JOIN player_scores AS s ON s.name = p.name WHERE p.name = $1",
                {ali});
            if (!rows) return rows.GetError();
            const SqlRow& row = rows->front();
            // The columns are read as text and compared as numbers, so the way a backend writes
            // 1e15 does not matter.
            EXPECT_DOUBLE_EQ(std::stod(row.Text(0)), u.score);
            EXPECT_DOUBLE_EQ(std::stod(row.Text(1)), u.offlinePts);
            EXPECT_DOUBLE_EQ(std::stod(row.Text(2)), u.health);
            EXPECT_EQ(row.Int(3), 111) << "after the upload with key " << u.key;
            return Ok{};
        });
    }
}

TEST_P(PlayersTest, RandomOpponentIsAnotherUploadedPlayerAndTheSearchWrapsRound) {
    // The largest key there is, so no other player's key can lie beyond Veli's and the second
    // search has to wrap.
    constexpr std::int64_t kTop = std::numeric_limits<std::int64_t>::max();
    std::string ali = Name("Ali");
    std::string veli = Name("Veli");
    std::string idle = Name("Idle");  // registered, never uploaded
    for (const std::string& name : {ali, veli, idle}) Register(name);
    PlayerStats stats = testing::NewPlayerStats();
    stats.health = 120.6;
    stats.whichCar = 3;
    Run([&](SqlTransaction& tx) { return UploadStats(tx, ali, stats, kTop - 1); });
    Run([&](SqlTransaction& tx) { return UploadStats(tx, veli, stats, kTop); });
    Run([&](SqlTransaction& tx) -> Result<Ok> {
        // The search starts at Ali's own key and must pass over Ali to reach Veli at kTop.
        auto forAli = PickRandomOpponent(tx, ali, kTop - 1);
        if (!forAli) return forAli.GetError();
        EXPECT_TRUE(*forAli && (*forAli)->name == veli);
        if (*forAli) {
            EXPECT_DOUBLE_EQ((*forAli)->health, 120.6);
        }
        auto forVeli = PickRandomOpponent(tx, veli, kTop);  // nothing after: from the start
        if (!forVeli) return forVeli.GetError();
        // A missing opponent is noted and the lambda left, because the lines below read the value.
        if (!*forVeli) {
            ADD_FAILURE() << "no opponent for " << veli;
            return Ok{};
        }
        EXPECT_NE((*forVeli)->name, veli);
        EXPECT_NE((*forVeli)->name, idle);
        // Ali is the only possible answer: Veli is the one asking, and Idle has no upload.
        EXPECT_EQ((*forVeli)->name, ali);
        return Ok{};
    });
}

// Ali's key 5 lies after the start 0, so the search meets Ali and must not return the asker.
// Finding nobody is an empty optional inside a successful Result, not an error.
TEST_P(PlayersTest, NoOpponentWhenNoOtherPlayerUploaded) {
    std::string ali = Name("Ali");
    Register(ali);
    Register(Name("Idle"));
    Run([&](SqlTransaction& tx) { return UploadStats(tx, ali, PlayerStats{}, 5); });
    Run([&](SqlTransaction& tx) -> Result<Ok> {
        auto picked = PickRandomOpponent(tx, ali, 0);
        if (!picked) return picked.GetError();
        EXPECT_FALSE(*picked);
        return Ok{};
    });
}

// Runs each statement after asking the database how it would run it, and keeps the plans
// that read a whole table, or walk a whole index without a limit: such a statement costs
// more the more players there are.
class PlanCheckingTransaction final : public SqlTransaction {
public:
    // Only refers to the inner transaction, which must outlive this object.
    PlanCheckingTransaction(SqlTransaction& inner, bool sqlite) : inner(inner), sqlite(sqlite) {}

    // The plan is asked for first, with the same parameters, so it is made on the data the
    // statement is about to meet.
    Result<SqlRows> Query(std::string_view sql, const SqlParams& params) override {
        if (auto planned = Check(sql, params); !planned) return planned.GetError();
        return inner.Query(sql, params);
    }

    Result<std::int64_t> ExecCount(std::string_view sql, const SqlParams& params) override {
        if (auto planned = Check(sql, params); !planned) return planned.GetError();
        return inner.ExecCount(sql, params);
    }

    std::vector<std::string> wholeScans;
    // Counts the statements planned, so that an empty wholeScans cannot simply mean that nothing
    // was looked at.
    int checked = 0;

private:
    Result<Ok> Check(std::string_view sql, const SqlParams& params) {
        // Other statements, such as INSERT, run without a check. The match is exact, capitals and
        // space included, so a query that begins with WITH or in small letters is not checked
        // either.
        if (!sql.starts_with("SELECT ") && !sql.starts_with("UPDATE ") && !sql.starts_with("DELETE "))
            return Ok{};
        // Goes to the inner transaction, so the question is not itself checked. A plain EXPLAIN
        // does not run the statement, so an UPDATE or DELETE takes effect only once.
        auto plan = inner.Query((sqlite ? "EXPLAIN QUERY PLAN " : "EXPLAIN ") + std::string(sql), params);
        if (!plan) return plan.GetError();
        std::string text;
        // SQLite gives the readable step in its fourth column, PostgreSQL a line of the plan in
        // its only one.
        for (const SqlRow& row : *plan) text += row.Text(sqlite ? 3 : 0) + "\n";
        // Walking an index in order is bounded only when a limit stops it and no condition can
        // make it skip rows.
        bool bounded =
            sql.find(" LIMIT ") != std::string_view::npos && sql.find(" WHERE ") == std::string_view::npos;
        if (ScansEverything(text, bounded)) wholeScans.push_back(std::string(sql) + "\n" + text);
        ++checked;
        return Ok{};
    }

    bool ScansEverything(const std::string& plan, bool bounded) const {
        auto count = [&](const char* what) {
            int n = 0;
            for (auto at = plan.find(what); at != std::string::npos; at = plan.find(what, at + 1)) ++n;
            return n;
        };
        // SQLite writes SEARCH for a lookup and SCAN for a walk. Without a bound one SCAN is
        // enough to fail. With one, "SCAN p USING INDEX i" counts 1 against 1 and passes, while a
        // bare "SCAN p" counts 1 against 0 and fails.
        if (sqlite)
            return count("SCAN ") > (bounded ? count("USING INDEX") + count("USING COVERING INDEX") : 0);
        int indexScans = count("Index Scan") + count("Index Only Scan");
        // An index scan that looks something up has an "Index Cond" line, and one without it walks
        // the whole index. Two index scans with one condition give 2 > 1, so the statement is kept
        // as a whole scan unless it is bounded.
        return count("Seq Scan") > 0 || (!bounded && indexScans > count("Index Cond"));
    }

    SqlTransaction& inner;
    bool sqlite;
};

TEST_P(PlayersTest, TheProtocolsQueriesWalkIndexesOnly) {
    std::string ali = Name("Ali");
    std::string veli = Name("Veli");
    Register(ali);
    Register(veli);
    Presence presence(*storage);
    Run([&](SqlTransaction& outer) -> Result<Ok> {
        bool sqlite = storage->BackendName() == "sqlite";
        // PostgreSQL plans tiny tables as whole scans; forbidding them shows whether an index serves.
        if (!sqlite) {
            // LOCAL ends with the transaction, so the setting must be made in the one that runs
            // the steps, and it does not reach other tests. It only makes whole scans look very
            // costly: where no index serves, the plan still says "Seq Scan".
            if (auto off = outer.Exec("SET LOCAL enable_seqscan = off"); !off) return off;
        }
        PlanCheckingTransaction tx(outer, sqlite);
        std::vector<Result<Ok>> steps;
        // Takes a Result of any type and keeps only whether it failed; outcomes such as NameTaken
        // count as success here. The calls run at once and in order, and a failure does not stop
        // the next one.
        auto step = [&](auto&& result) { steps.push_back(result ? Result<Ok>(Ok{}) : result.GetError()); };
        step(RegisterPlayer(tx, "uid-" + ali, ali, 5, 1000));
        step(presence.TouchOwnName(tx, "uid-" + ali, ali, 1000));
        step(presence.IsActive(tx, Name("Nobody"), 1000));
        step(UploadStats(tx, ali, PlayerStats{}, 7));
        step(TopOfBoard(tx, Board::Score));
        step(TopOfBoard(tx, Board::OfflinePoints));
        step(PickRandomOpponent(tx, ali, 3));
        step(FindOpponent(tx, veli));
        // The order gives the later steps rows to work on: the request comes before its
        // acceptance, and the challenge before it is listed, accepted and deleted.
        step(AddFriend(tx, ali, veli, 1000));
        step(FriendRequestNames(tx, veli));
        step(AcceptFriend(tx, veli, ali, 1000));
        step(DeclineFriend(tx, veli, ali));
        step(FriendNames(tx, ali));
        step(AddChallenge(tx, ali, veli, 1000));
        step(OpenChallengerNames(tx, veli));
        step(AcceptChallenge(tx, veli, ali));
        step(SentChallengeState(tx, ali, veli));
        step(DeleteChallenge(tx, ali, veli));
        for (const auto& done : steps) {
            // Returns the earliest failure, which matters on PostgreSQL, where one failed
            // statement makes the later ones in the transaction fail too.
            if (!done) return done.GetError();
        }
        // There are 18 steps, so at least some of them must have more than one statement checked.
        EXPECT_GE(tx.checked, 20);
        for (const std::string& scan : tx.wholeScans) ADD_FAILURE() << "whole scan:\n" << scan;
        return Ok{};
    });
}

INSTANTIATE_TEST_SUITE_P(Backends, PlayersTest, ::testing::ValuesIn(server::testing::kBackends),
                         server::testing::BackendName);

}  // namespace
}  // namespace server::protocol
