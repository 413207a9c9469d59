// Both storage backends: schema migration, atomic transactions, conflicts, concurrency and
// reads beside the writer.
#include "server/storage/storage.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <functional>
#include <optional>
#include <thread>
#include <utility>
#include <vector>

#include "../test_backends.h"
#include "server/auth/tokens.h"
#include "server/clock.h"
#include "server/storage/migrations.h"
#include "server/storage/shared_update.h"
#include "server/storage/sqlite_storage.h"

namespace server {
namespace {

using server::testing::BackendAddress;
using server::testing::TempDir;

class StorageTest : public ::testing::TestWithParam<const char*> {
protected:
    void SetUp() override {
        address = BackendAddress(GetParam(), dir);
        ZEDROAD_SKIP_WITHOUT_BACKEND(address);
        auto opened = OpenStorage(address, 4);
        ASSERT_TRUE(opened) << opened.GetError().message;
        storage = std::move(opened.Value());
        key = "storage-test-" + RandomHex(8);
    }

    // The body of the record at `path` (the test's key when empty), as a read sees it.
    Result<std::optional<std::string>> ReadRecord(const std::string& path = "") {
        std::optional<std::string> body;
        auto done = storage->Read([&](SqlTransaction& tx) -> Result<Ok> {
            auto rows = tx.Query("SELECT body FROM records WHERE path = $1", {path.empty() ? key : path});
            if (!rows) return rows.GetError();
            if (!rows->empty()) body = rows->front().Text(0);
            return Ok{};
        });
        if (!done) return done.GetError();
        return body;
    }

    // A write under `writeKey` ("" for one apart from all keys) that holds its writer until
    // `count` others are queued, so that they are committed together after it; started first.
    std::thread HoldWriter(const std::string& writeKey, std::atomic<int>& queued, int count) {
        std::thread holder([this, writeKey, &queued, count] {
            auto held = storage->TransactFor(writeKey, [&](SqlTransaction&) -> Result<Ok> {
                auto until = std::chrono::steady_clock::now() + std::chrono::seconds(5);
                while (queued.load() < count && std::chrono::steady_clock::now() < until)
                    std::this_thread::sleep_for(std::chrono::milliseconds(1));
                std::this_thread::sleep_for(std::chrono::milliseconds(50));  // the last one reaches the queue
                return Ok{};
            });
            EXPECT_TRUE(held);
        });
        std::this_thread::sleep_for(std::chrono::milliseconds(20));  // the holder goes first
        return holder;
    }

    TempDir dir;
    std::string address;
    std::unique_ptr<Storage> storage;
    std::string key;
};

TEST_P(StorageTest, SchemaIsAtTheLatestMigrationAndMigratingAgainChangesNothing) {
    int latest = Migrations().back().version;
    auto version = SchemaVersion(*storage);
    ASSERT_TRUE(version);
    EXPECT_EQ(*version, latest);
    auto again = Migrate(*storage);
    ASSERT_TRUE(again) << again.GetError().message;
    EXPECT_EQ(*again, latest);
}

TEST_P(StorageTest, FailedTransactionLeavesNothingBehind) {
    auto failed = storage->Transact([&](SqlTransaction& tx) -> Result<Ok> {
        auto written = tx.Exec("INSERT INTO records (path, body, updated_at) VALUES ($1, $2, $3)",
                               {key, "{}", NowSeconds()});
        if (!written) return written.GetError();
        return MakeError(ErrorKind::Invalid, "give up after the write");
    });
    ASSERT_FALSE(failed);
    EXPECT_EQ(failed.GetError().kind, ErrorKind::Invalid);
    auto body = ReadRecord();
    ASSERT_TRUE(body);
    EXPECT_FALSE(body->has_value());
}

TEST_P(StorageTest, DuplicateKeyIsAConflictAndBindsTextVerbatim) {
    // A value that would break SQL built by concatenation is stored as it stands.
    const std::string tricky = "'); DROP TABLE records; --";
    const char* insert = "INSERT INTO records (path, body, updated_at) VALUES ($1, $2, $3)";
    auto first = storage->Transact([&](SqlTransaction& tx) {
        return tx.Exec(insert, {key, tricky, NowSeconds()});
    });
    ASSERT_TRUE(first) << first.GetError().message;
    auto second = storage->Transact([&](SqlTransaction& tx) {
        return tx.Exec(insert, {key, "{}", NowSeconds()});
    });
    ASSERT_FALSE(second);
    EXPECT_EQ(second.GetError().kind, ErrorKind::Conflict);
    auto body = ReadRecord();
    ASSERT_TRUE(body && body->has_value());
    EXPECT_EQ(**body, tricky);
}

TEST_P(StorageTest, ConcurrentReadModifyWriteTransactionsLoseNoUpdate) {
    ASSERT_TRUE(storage->Transact([&](SqlTransaction& tx) {
        return tx.Exec("INSERT INTO records (path, body, updated_at) VALUES ($1, '0', 0)", {key});
    }));
    constexpr int kThreads = 4;
    constexpr int kIncrements = 25;
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        threads.emplace_back([&] {
            for (int i = 0; i < kIncrements; ++i) {
                auto done = storage->Transact([&](SqlTransaction& tx) -> Result<Ok> {
                    // Locks the row first (both backends), then writes the incremented value.
                    if (auto locked =
                            tx.Exec("UPDATE records SET updated_at = updated_at + 1 WHERE path = $1", {key});
                        !locked) {
                        return locked.GetError();
                    }
                    auto rows = tx.Query("SELECT body FROM records WHERE path = $1", {key});
                    if (!rows) return rows.GetError();
                    std::int64_t next = std::stoll(rows->front().Text(0)) + 1;
                    return tx.Exec("UPDATE records SET body = $2 WHERE path = $1",
                                   {key, std::to_string(next)});
                });
                EXPECT_TRUE(done) << done.GetError().message;
            }
        });
    }
    for (auto& thread : threads) thread.join();
    auto body = ReadRecord();
    ASSERT_TRUE(body && body->has_value());
    EXPECT_EQ(**body, std::to_string(kThreads * kIncrements));
}

TEST_P(StorageTest, ConcurrentWritesEachKeepTheirOwnOutcome) {
    // Writes arriving together may share one transaction; each must still commit or fail
    // alone.  Every third write conflicts with a stored key, every third gives up after writing.
    const std::string taken = key + "-taken";
    const char* insert = "INSERT INTO records (path, body, updated_at) VALUES ($1, '{}', 0)";
    ASSERT_TRUE(storage->Transact([&](SqlTransaction& tx) { return tx.Exec(insert, {taken}); }));
    constexpr int kThreads = 8;
    constexpr int kWrites = 30;
    enum Kind { Stored, Conflicting, GivenUp };
    auto path = [&](int t, int i) { return key + "-" + std::to_string(t) + "-" + std::to_string(i); };
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        threads.emplace_back([&, t] {
            for (int i = 0; i < kWrites; ++i) {
                auto kind = static_cast<Kind>((t + i) % 3);
                auto done = storage->Transact([&](SqlTransaction& tx) -> Result<Ok> {
                    if (auto written = tx.Exec(insert, {path(t, i)}); !written) return written;
                    if (kind == Conflicting) return tx.Exec(insert, {taken});
                    if (kind == GivenUp) return MakeError(ErrorKind::Invalid, "given up");
                    return Ok{};
                });
                if (kind == Stored) {
                    EXPECT_TRUE(done) << done.GetError().message;
                } else {
                    ASSERT_FALSE(done);
                    EXPECT_EQ(done.GetError().kind,
                              kind == Conflicting ? ErrorKind::Conflict : ErrorKind::Invalid);
                }
            }
        });
    }
    for (auto& thread : threads) thread.join();
    auto checked = storage->Read([&](SqlTransaction& tx) -> Result<Ok> {
        for (int t = 0; t < kThreads; ++t) {
            for (int i = 0; i < kWrites; ++i) {
                auto rows = tx.Query("SELECT 1 FROM records WHERE path = $1", {path(t, i)});
                if (!rows) return rows.GetError();
                EXPECT_EQ(rows->size(), (t + i) % 3 == Stored ? 1u : 0u) << path(t, i);
            }
        }
        return Ok{};
    });
    ASSERT_TRUE(checked) << checked.GetError().message;
}

TEST_P(StorageTest, WritesQueuedTogetherEachKeepTheirOwnOutcome) {
    // The first write holds the writer until the others are queued behind it, so they are
    // committed together.  Whichever way one of them fails, the others keep what they wrote.
    const std::string taken = key + "-taken";
    const char* insert = "INSERT INTO records (path, body, updated_at) VALUES ($1, '{}', 0)";
    ASSERT_TRUE(storage->Transact([&](SqlTransaction& tx) { return tx.Exec(insert, {taken}); }));
    enum Kind { Stored, RefusedAfterReading, GivenUpAfterWriting, Conflicting };
    struct Case {
        Kind kind;
        std::optional<ErrorKind> error;
    };
    const std::vector<Case> cases = {
        {Stored, std::nullopt},
        {RefusedAfterReading, ErrorKind::Forbidden},
        {Stored, std::nullopt},
        {GivenUpAfterWriting, ErrorKind::Invalid},
        {Conflicting, ErrorKind::Conflict},
        {Stored, std::nullopt},
        {GivenUpAfterWriting, ErrorKind::Invalid},
        {Stored, std::nullopt},
    };
    auto path = [&](std::size_t i) { return key + "-" + std::to_string(i); };
    std::atomic<int> queued = 0;
    std::thread holder = HoldWriter("", queued, static_cast<int>(cases.size()));
    std::vector<std::thread> writers;
    for (std::size_t i = 0; i < cases.size(); ++i) {
        writers.emplace_back([&, i] {
            queued++;
            auto done = storage->Transact([&](SqlTransaction& tx) -> Result<Ok> {
                if (cases[i].kind == RefusedAfterReading) {
                    if (auto read = tx.Query("SELECT 1 FROM records WHERE path = $1", {taken}); !read)
                        return read.GetError();
                    return MakeError(ErrorKind::Forbidden, "refused");
                }
                if (auto written = tx.Exec(insert, {path(i)}); !written) return written;
                if (cases[i].kind == Conflicting) return tx.Exec(insert, {taken});
                if (cases[i].kind == GivenUpAfterWriting) return MakeError(ErrorKind::Invalid, "given up");
                return Ok{};
            });
            if (!cases[i].error) {
                EXPECT_TRUE(done) << i << ": " << done.GetError().message;
            } else {
                ASSERT_FALSE(done) << i;
                EXPECT_EQ(done.GetError().kind, *cases[i].error) << i;
            }
        });
    }
    for (auto& writer : writers) writer.join();
    holder.join();
    for (std::size_t i = 0; i < cases.size(); ++i) {
        auto body = ReadRecord(path(i));
        ASSERT_TRUE(body);
        EXPECT_EQ(body->has_value(), cases[i].kind == Stored) << i;
    }
}

TEST_P(StorageTest, UsualUpdatesQueuedTogetherLandOrLeaveTheWorkToTheirBodies) {
    // A record's body is set by the usual update when its stored time is the one given, else
    // by the write's body.  The first write holds the writer until the others are queued
    // behind it, so a backend may share their updates in one statement.
    const SharedUpdate update("records", {{"path", "text"}, {"updated_at", "bigint"}, {"body", "text"}}, 2,
                              "updated_at = {updated_at}");
    enum Kind { Usual, Fallback, Missing, Twice, Malformed };
    // Text as a player may send it, with what would end a quoted value or a list.
    const std::string kText = R"(usual","quoted \ {braced}, 'single')";
    struct Case {
        Kind kind;
        std::string stored;  // the record's body afterwards ("" for none)
    };
    // Two batches: in the second, one write's update fails the shared statement.
    const std::vector<std::vector<Case>> batches = {
        {
            {Usual, kText},         // its time matches: the update does it
            {Fallback, "by body"},  // another time is stored: the body does it
            {Missing, "by body"},   // no record: the body inserts it
            {Twice, "second"},      // two writes of one key, in the order they came
            {Usual, kText},
        },
        {
            {Usual, kText},
            {Malformed, "untouched"},  // a value the database refuses fails this write alone
            {Usual, kText},
        },
    };
    for (std::size_t b = 0; b < batches.size(); ++b) {
        SCOPED_TRACE(b);
        const std::vector<Case>& cases = batches[b];
        auto path = [&](std::size_t i) { return key + "-" + std::to_string(b) + "-" + std::to_string(i); };
        ASSERT_TRUE(storage->Transact([&](SqlTransaction& tx) -> Result<Ok> {
            for (std::size_t i = 0; i < cases.size(); ++i) {
                if (cases[i].kind == Missing) continue;
                const std::int64_t time = cases[i].kind == Fallback ? 5 : 0;
                auto inserted =
                    tx.Exec("INSERT INTO records (path, body, updated_at) VALUES ($1, 'untouched', $2)",
                            {path(i), time});
                if (!inserted) return inserted;
            }
            return Ok{};
        }));
        std::vector<std::pair<std::size_t, std::string>> writes;  // case, body to set
        for (std::size_t i = 0; i < cases.size(); ++i) {
            if (cases[i].kind == Twice) writes.emplace_back(i, "first");
            writes.emplace_back(i, cases[i].kind == Twice ? "second" : kText);
        }
        std::atomic<int> queued = 0;
        std::thread holder = HoldWriter("holder", queued, static_cast<int>(writes.size()));
        std::vector<std::thread> writers;
        for (std::size_t w = 0; w < writes.size(); ++w) {
            // The second write of a key waits a moment, so that it queues after the first.
            if (w > 0 && writes[w].first == writes[w - 1].first)
                std::this_thread::sleep_for(std::chrono::milliseconds(10));
            writers.emplace_back([&, w] {
                const std::size_t i = writes[w].first;
                const std::string& body = writes[w].second;
                SharedRow row{&update, {path(i), std::int64_t{0}, body}};
                if (cases[i].kind == Malformed) row.values[1] = std::string("not a time");
                bool bodyRan = false;
                queued++;
                auto done = storage->TransactFor(
                    path(i),
                    [&](SqlTransaction& tx) -> Result<Ok> {
                        bodyRan = true;
                        if (cases[i].kind == Malformed) return MakeError(ErrorKind::Invalid, "refused");
                        if (cases[i].kind == Missing)
                            return tx.Exec(
                                "INSERT INTO records (path, body, updated_at) VALUES ($1, 'by body', 0)",
                                {path(i)});
                        return tx.Exec("UPDATE records SET body = 'by body' WHERE path = $1", {path(i)});
                    },
                    &row);
                if (cases[i].kind == Malformed) {
                    EXPECT_FALSE(done) << i;
                    return;
                }
                EXPECT_TRUE(done) << i << ": " << done.GetError().message;
                const bool byUpdate = cases[i].kind == Usual || cases[i].kind == Twice;
                EXPECT_EQ(row.changed, byUpdate) << i;
                EXPECT_EQ(bodyRan, !byUpdate) << i;
            });
        }
        for (auto& writer : writers) writer.join();
        holder.join();
        for (std::size_t i = 0; i < cases.size(); ++i) {
            auto body = ReadRecord(path(i));
            ASSERT_TRUE(body);
            EXPECT_EQ(body->value_or(""), cases[i].stored) << i;
        }
    }
}

TEST_P(StorageTest, AReadSeesCommittedDataOnlyAndWritesNothing) {
    const char* insert = "INSERT INTO records (path, body, updated_at) VALUES ($1, '{}', 0)";
    auto written = storage->Transact([&](SqlTransaction& tx) -> Result<Ok> {
        if (auto inserted = tx.Exec(insert, {key}); !inserted) return inserted;
        // A read beside the open write neither waits for it nor sees it.
        auto beside = ReadRecord();
        EXPECT_TRUE(beside && !beside->has_value());
        return Ok{};
    });
    ASSERT_TRUE(written) << written.GetError().message;
    auto body = ReadRecord();
    ASSERT_TRUE(body);
    EXPECT_TRUE(body->has_value());

    const std::string other = key + "-read";
    auto refused = storage->Read([&](SqlTransaction& tx) { return tx.Exec(insert, {other}); });
    EXPECT_FALSE(refused);
    auto refusedCounted = storage->Read([&](SqlTransaction& tx) -> Result<Ok> {
        auto changed = tx.ExecCount(insert, {other});
        if (!changed) return changed.GetError();
        return Ok{};
    });
    EXPECT_FALSE(refusedCounted);
    auto after = ReadRecord(other);
    ASSERT_TRUE(after);
    EXPECT_FALSE(after->has_value());
}

TEST_P(StorageTest, ExecCountCountsTheRowsAStatementChanged) {
    const char* insert = "INSERT INTO records (path, body, updated_at) VALUES ($1, '{}', $2)";
    const char* touch = "UPDATE records SET body = '[]' WHERE path LIKE $1 AND updated_at >= $2";
    struct Case {
        std::int64_t since;
        std::int64_t changed;
    };
    auto done = storage->Transact([&](SqlTransaction& tx) -> Result<Ok> {
        for (std::int64_t at = 0; at < 3; ++at) {
            if (auto inserted = tx.Exec(insert, {key + "-" + std::to_string(at), at}); !inserted)
                return inserted;
        }
        for (Case c : {Case{0, 3}, Case{2, 1}, Case{5, 0}}) {
            auto changed = tx.ExecCount(touch, {key + "-%", c.since});
            if (!changed) return changed.GetError();
            EXPECT_EQ(*changed, c.changed) << "updated since " << c.since;
        }
        return Ok{};
    });
    ASSERT_TRUE(done) << done.GetError().message;
}

TEST_P(StorageTest, PlayersWritesBesideAWriteOfAllOfThemLoseNothing) {
    // Each player bumps its own row, keyed by its name, while unkeyed writes bump every row
    // in one transaction (as the presence flush does); two friends bump both their rows in
    // crossed order, keyed by the pair.  Every write lands, none meets another in a deadlock.
    constexpr int kPlayers = 12;
    constexpr int kBumps = 15;
    constexpr int kAllRows = 5;
    // A storage for a server of many workers, which writes on several lanes.
    auto opened = OpenStorage(address, 32);
    ASSERT_TRUE(opened) << opened.GetError().message;
    storage = std::move(opened.Value());
    auto path = [&](int p) { return key + "-" + std::to_string(p); };
    const char* bump = "UPDATE records SET updated_at = updated_at + 1 WHERE path = $1";
    ASSERT_TRUE(storage->Transact([&](SqlTransaction& tx) -> Result<Ok> {
        for (int p = 0; p < kPlayers; ++p) {
            if (auto inserted =
                    tx.Exec("INSERT INTO records (path, body, updated_at) VALUES ($1, '', 0)", {path(p)});
                !inserted)
                return inserted;
        }
        return Ok{};
    }));
    std::vector<std::thread> threads;
    for (int p = 0; p < kPlayers; ++p) {
        threads.emplace_back([&, p] {
            // Players 0 and 1 are friends: each write of theirs bumps both rows, in crossed order.
            const int other = p < 2 ? 1 - p : -1;
            for (int i = 0; i < kBumps; ++i) {
                const std::string writeKey = other < 0 ? "player-" + std::to_string(p) : "friends-0-1";
                auto done = storage->TransactFor(writeKey, [&](SqlTransaction& tx) {
                    if (auto own = tx.Exec(bump, {path(p)}); !own || other < 0) return own;
                    return tx.Exec(bump, {path(other)});
                });
                EXPECT_TRUE(done) << p << ": " << done.GetError().message;
            }
        });
    }
    threads.emplace_back([&] {
        for (int i = 0; i < kAllRows; ++i) {
            auto done = storage->Transact([&](SqlTransaction& tx) -> Result<Ok> {
                for (int p = 0; p < kPlayers; ++p) {
                    if (auto bumped = tx.Exec(bump, {path(p)}); !bumped) return bumped;
                }
                return Ok{};
            });
            EXPECT_TRUE(done) << done.GetError().message;
        }
    });
    for (auto& thread : threads) thread.join();
    auto checked = storage->Read([&](SqlTransaction& tx) -> Result<Ok> {
        for (int p = 0; p < kPlayers; ++p) {
            auto rows = tx.Query("SELECT updated_at FROM records WHERE path = $1", {path(p)});
            if (!rows) return rows.GetError();
            EXPECT_EQ(rows->at(0).Int(0), kBumps * (p < 2 ? 2 : 1) + kAllRows) << p;
        }
        return Ok{};
    });
    ASSERT_TRUE(checked) << checked.GetError().message;
}

INSTANTIATE_TEST_SUITE_P(Backends, StorageTest, ::testing::ValuesIn(server::testing::kBackends),
                         server::testing::BackendName);

TEST(PostgresStorage, WritesOfTwoProcessesThatDeadlockAreRunAgain) {
    // Two storages over one database, as two server processes are: each locks one row and
    // then wants the other's.  The database ends one of them; it is run again and both land.
    const char* pg = std::getenv("ZEDROAD_TEST_PG");
    if (!pg || !*pg) GTEST_SKIP() << "ZEDROAD_TEST_PG is not set";
    auto first = OpenStorage(pg, 1);
    auto second = OpenStorage(pg, 1);
    ASSERT_TRUE(first && second);
    const std::string key = "deadlock-test-" + RandomHex(8);
    const std::string rows[] = {key + "-a", key + "-b"};
    ASSERT_TRUE((*first)->Transact([&](SqlTransaction& tx) -> Result<Ok> {
        for (const std::string& row : rows) {
            if (auto inserted =
                    tx.Exec("INSERT INTO records (path, body, updated_at) VALUES ($1, '', 0)", {row});
                !inserted)
                return inserted;
        }
        return Ok{};
    }));
    std::atomic<int> locked = 0;
    auto crossWrite = [&](Storage& storage, const std::string& mine, const std::string& theirs) {
        bool firstAttempt = true;
        return storage.Transact([&](SqlTransaction& tx) -> Result<Ok> {
            const char* bump = "UPDATE records SET updated_at = updated_at + 1 WHERE path = $1";
            if (auto own = tx.Exec(bump, {mine}); !own) return own;
            if (std::exchange(firstAttempt, false)) {
                locked++;
                while (locked.load() < 2) std::this_thread::yield();
            }
            return tx.Exec(bump, {theirs});
        });
    };
    Result<Ok> outcomes[2] = {Ok{}, Ok{}};
    std::thread other([&] { outcomes[1] = crossWrite(**second, rows[1], rows[0]); });
    outcomes[0] = crossWrite(**first, rows[0], rows[1]);
    other.join();
    for (const Result<Ok>& outcome : outcomes) EXPECT_TRUE(outcome) << outcome.GetError().message;
    auto checked = (*first)->Read([&](SqlTransaction& tx) -> Result<Ok> {
        for (const std::string& row : rows) {
            auto found = tx.Query("SELECT updated_at FROM records WHERE path = $1", {row});
            if (!found) return found.GetError();
            EXPECT_EQ(found->at(0).Int(0), 2) << row;
        }
        return Ok{};
    });
    ASSERT_TRUE(checked) << checked.GetError().message;
}

// The database ends a connection (a restart, an operator): the write or read that meets it
// fails as unavailable, and the next one on the same lane or pool opens a new connection.
TEST(PostgresStorage, ALostConnectionFailsOneRequestAndIsReopened) {
    const char* pg = std::getenv("ZEDROAD_TEST_PG");
    if (!pg || !*pg) GTEST_SKIP() << "ZEDROAD_TEST_PG is not set";
    auto opened = OpenStorage(pg, 1);
    ASSERT_TRUE(opened) << opened.GetError().message;
    Storage& storage = **opened;
    const std::string key = "lost-connection-" + RandomHex(8);
    auto pidOf = [](SqlTransaction& tx, std::int64_t& pid) -> Result<Ok> {
        auto rows = tx.Query("SELECT pg_backend_pid()", {});
        if (!rows) return rows.GetError();
        pid = rows->at(0).Int(0);
        return Ok{};
    };
    // Each side ends the other's connection: a read the lane's, a write the pool's.
    auto end = [](SqlTransaction& tx, std::int64_t pid) -> Result<Ok> {
        auto rows = tx.Query("SELECT pg_terminate_backend($1)", {pid});
        if (!rows) return rows.GetError();
        EXPECT_EQ(rows->at(0).Text(0), "t");
        return Ok{};
    };
    struct Side {
        std::function<Result<Ok>(const TransactionBody&)> run;
        std::function<Result<Ok>(const TransactionBody&)> other;
    };
    const Side sides[] = {
        {[&](const TransactionBody& body) { return storage.TransactFor(key, body); },
         [&](const TransactionBody& body) { return storage.Read(body); }},
        {[&](const TransactionBody& body) { return storage.Read(body); },
         [&](const TransactionBody& body) { return storage.TransactFor(key, body); }},
    };
    for (const Side& side : sides) {
        std::int64_t before = 0;
        ASSERT_TRUE(side.run([&](SqlTransaction& tx) { return pidOf(tx, before); }));
        ASSERT_TRUE(side.other([&](SqlTransaction& tx) { return end(tx, before); }));
        // The backend may take a moment to go; until then the old connection may still answer.
        std::int64_t after = before;
        int failures = 0;
        for (int attempt = 0; attempt < 50 && after == before; ++attempt) {
            auto again = side.run([&](SqlTransaction& tx) { return pidOf(tx, after); });
            if (!again) {
                EXPECT_EQ(again.GetError().kind, ErrorKind::Unavailable) << again.GetError().message;
                ++failures;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        EXPECT_NE(after, before);
        EXPECT_LE(failures, 1);
    }
}

TEST(SqliteStorage, RunsInWalMode) {
    TempDir dir;
    auto opened = SqliteStorage::Open(dir.File("wal.db"));
    ASSERT_TRUE(opened) << opened.GetError().message;
    EXPECT_EQ(opened.Value()->JournalMode(), "wal");
}

// A server older than the database's schema (another process migrated it further) does not
// start; the database is left as it was.  SQLite only: the PostgreSQL tests share one schema.
TEST(OpenStorage, ASchemaNewerThanTheServerIsRefused) {
    TempDir dir;
    const std::string address = "sqlite:" + dir.File("newer.db");
    const int newer = Migrations().back().version + 1;
    {
        auto opened = OpenStorage(address, 1);
        ASSERT_TRUE(opened) << opened.GetError().message;
        auto marked = opened.Value()->Transact([&](SqlTransaction& tx) {
            return tx.Exec("INSERT INTO schema_version (version, applied_at) VALUES ($1, $2)",
                           {std::int64_t{newer}, NowSeconds()});
        });
        ASSERT_TRUE(marked) << marked.GetError().message;
    }
    auto again = OpenStorage(address, 1);
    ASSERT_FALSE(again);
    EXPECT_EQ(again.GetError().kind, ErrorKind::Invalid);
    EXPECT_NE(again.GetError().message.find("version " + std::to_string(newer)), std::string::npos)
        << again.GetError().message;
    auto opened = SqliteStorage::Open(dir.File("newer.db"));
    ASSERT_TRUE(opened) << opened.GetError().message;
    auto version = SchemaVersion(*opened.Value());
    ASSERT_TRUE(version);
    EXPECT_EQ(*version, newer);
}

TEST(OpenStorage, UnknownAddressIsRefused) {
    auto opened = OpenStorage("mysql://somewhere", 1);
    ASSERT_FALSE(opened);
    EXPECT_EQ(opened.GetError().kind, ErrorKind::Invalid);
}

}  // namespace
}  // namespace server
