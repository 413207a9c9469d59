// Backups of a SQLite database: a copy taken while the server takes writes opens as a whole
// database holding what was committed; the subcommand's arguments and failures.
#include "server/backup.h"

#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <thread>
#include <vector>

#include "server/storage/storage.h"
#include "server_fixture.h"

namespace server {
namespace {

using server::testing::Reply;
using server::testing::TempDir;

// Runs the subcommand with these arguments after "backup".
int RunBackup(std::vector<std::string> args) {
    args.insert(args.begin(), "backup");
    std::vector<char*> argv;
    for (std::string& arg : args) argv.push_back(arg.data());
    return RunBackupCommand(static_cast<int>(argv.size()), argv.data());
}

// One row of a table in the copy, read through the storage the server itself uses.
std::string ReadCell(Storage& storage, const std::string& sql, const SqlParams& params = {}) {
    std::string cell;
    auto done = storage.Read([&](SqlTransaction& tx) -> Result<Ok> {
        auto rows = tx.Query(sql, params);
        if (!rows) return rows.GetError();
        if (!rows->empty()) cell = rows->front().Text(0);
        return Ok{};
    });
    EXPECT_TRUE(done) << done.GetError().message;
    return cell;
}

class BackupTest : public server::testing::ServerTest {};

TEST_P(BackupTest, CopyTakenDuringWritesRestoresTheCommittedData) {
    nlohmann::json session = SignUp();
    std::string uid = session["uid"];
    std::string token = session["idToken"];
    std::string document = "/v1/documents/players/" + uid;
    std::string record = "/v1/records/users/" + uid;
    ASSERT_EQ(Send("PUT", document, R"({"Coin":42})", token).status, 200);

    // A writer keeps counting up in the realtime record while the copy is taken.
    std::atomic<int> committed = 0;
    std::atomic<bool> stop = false;
    std::thread writer([&] {
        httplib::Client writes(server->Host(), server->Port());
        httplib::Headers headers = {{"Authorization", "Bearer " + token}};
        for (int n = 1; !stop; ++n) {
            auto put = writes.Put(record, headers, "{\"n\":" + std::to_string(n) + "}", "application/json");
            if (put && put->status == 200) committed = n;
        }
    });
    while (committed < 50) std::this_thread::yield();
    int before = committed;
    std::string out = dir.File("backup.db");
    EXPECT_EQ(RunBackup({"--db", address, out}), 0);
    int after = committed;
    while (committed < after + 20) std::this_thread::yield();  // the server still takes writes
    stop = true;
    writer.join();

    // The copy is one file, not a database waiting for its WAL.
    EXPECT_FALSE(std::filesystem::exists(out + "-wal"));
    auto copy = OpenStorage("sqlite:" + out, 1);
    ASSERT_TRUE(copy) << copy.GetError().message;
    EXPECT_EQ(ReadCell(**copy, "PRAGMA integrity_check"), "ok");
    EXPECT_EQ(ReadCell(**copy, "SELECT uid FROM users WHERE uid = $1", {uid}), uid);
    EXPECT_EQ(ReadCell(**copy, "SELECT body FROM documents WHERE id = $1", {uid}), R"({"Coin":42})");
    auto copied = nlohmann::json::parse(
        ReadCell(**copy, "SELECT body FROM records WHERE path = $1", {"users/" + uid}), nullptr, false);
    ASSERT_TRUE(copied.contains("n")) << copied.dump();
    // One snapshot: at least what was committed before the copy began, at most what was
    // committed when it ended (one write may have been answered just after).
    EXPECT_GE(copied["n"].get<int>(), before);
    EXPECT_LE(copied["n"].get<int>(), after + 1);
    copy->reset();

    // Restored: a server over the copy (with the same secret) answers the player as before.
    server.reset();
    address = "sqlite:" + out;
    StartServer();
    Reply restored = Send("GET", document, "", token);
    ASSERT_EQ(restored.status, 200) << restored.body;
    EXPECT_EQ(restored.json["fields"]["Coin"], 42);
}

TEST_P(BackupTest, ASecondBackupReplacesTheFirstWhole) {
    std::string out = dir.File("backup.db");
    ASSERT_EQ(RunBackup({"--db", address, out}), 0);
    nlohmann::json session = SignUp();
    ASSERT_EQ(RunBackup({"--db", address, out}), 0);
    auto copy = OpenStorage("sqlite:" + out, 1);
    ASSERT_TRUE(copy) << copy.GetError().message;
    std::string uid = session["uid"];
    EXPECT_EQ(ReadCell(**copy, "SELECT uid FROM users WHERE uid = $1", {uid}), uid);
    for (const auto& entry : std::filesystem::directory_iterator(dir.path))
        EXPECT_EQ(entry.path().string().find(".partial"), std::string::npos) << entry.path();
}

INSTANTIATE_TEST_SUITE_P(Sqlite, BackupTest, ::testing::Values("sqlite"), server::testing::BackendName);

TEST(BackupCommand, RefusesWhatItCannotCopy) {
    TempDir dir;
    std::string missing = dir.File("missing.db");
    std::string live = dir.File("live.db");
    ASSERT_TRUE(OpenStorage("sqlite:" + live, 1));
    struct Case {
        const char* what;
        std::vector<std::string> args;
        int status;
    };
    const Case cases[] = {
        {"no arguments", {}, 2},
        {"no output file", {"--db", "sqlite:" + missing}, 2},
        {"no database", {dir.File("out.db")}, 2},
        {"a PostgreSQL address", {"--db", "postgresql://localhost/zedroad", dir.File("out.db")}, 2},
        {"no such database file", {"--db", "sqlite:" + missing, dir.File("out.db")}, 1},
        {"an output folder that does not exist", {"--db", "sqlite:" + live, dir.File("nowhere/out.db")}, 1},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(RunBackup(c.args), c.status) << c.what;
        EXPECT_FALSE(std::filesystem::exists(missing)) << c.what << ": the source must not be created";
        EXPECT_FALSE(std::filesystem::exists(dir.File("out.db"))) << c.what;
    }
}

TEST(BackupCommand, NeverWritesOverTheDatabaseItCopies) {
    TempDir dir;
    std::string live = dir.File("live.db");
    {
        auto storage = OpenStorage("sqlite:" + live, 1);
        ASSERT_TRUE(storage) << storage.GetError().message;
        ASSERT_TRUE((*storage)->Transact([](SqlTransaction& tx) {
            return tx.Exec("INSERT INTO records (path, body, updated_at) VALUES ('users/a', '{}', 1)");
        }));
        // With the database open, its WAL is there too.
        for (const std::string& out : {live, live + "-wal", dir.path + "/./live.db"}) {
            EXPECT_EQ(RunBackup({"--db", "sqlite:" + live, out}), 1) << out;
        }
    }
    auto storage = OpenStorage("sqlite:" + live, 1);
    ASSERT_TRUE(storage) << storage.GetError().message;
    EXPECT_EQ(ReadCell(**storage, "SELECT body FROM records WHERE path = 'users/a'"), "{}");
}

TEST(BackupCommand, AnUnwritableOutputLeavesNothingBehind) {
    TempDir dir;
    {
        auto storage = OpenStorage("sqlite:" + dir.File("live.db"), 1);
        ASSERT_TRUE(storage) << storage.GetError().message;
    }
    // A folder where the file should go cannot be replaced by the copy.
    std::filesystem::create_directory(dir.File("out.db"));
    EXPECT_EQ(RunBackup({"--db", "sqlite:" + dir.File("live.db"), dir.File("out.db")}), 1);
    EXPECT_TRUE(std::filesystem::is_directory(dir.File("out.db")));
    EXPECT_FALSE(std::filesystem::exists(dir.File(".out.db.partial")));
}

}  // namespace
}  // namespace server
