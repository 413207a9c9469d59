// The backup subcommand and SQLite's online backup.
#include "server/backup.h"

#include <fcntl.h>
#include <sqlite3.h>
#include <unistd.h>

#include <CLI/CLI.hpp>
#include <cstdio>
#include <filesystem>
#include <memory>

#include "server/storage/storage.h"

namespace server {

namespace {

constexpr int kBusyTimeoutMs = 5000;

struct CloseDb {
    void operator()(sqlite3* db) const { sqlite3_close(db); }
};
using Db = std::unique_ptr<sqlite3, CloseDb>;

Error SqliteFailure(sqlite3* db, std::string_view what) {
    return MakeError(ErrorKind::Unavailable,
                     std::string(what) + ": " + (db ? sqlite3_errmsg(db) : "out of memory"));
}

Result<Db> OpenDb(const std::string& path, int flags) {
    sqlite3* raw = nullptr;
    int rc = sqlite3_open_v2(path.c_str(), &raw, flags, nullptr);
    Db db(raw);
    if (rc != SQLITE_OK) return SqliteFailure(raw, "cannot open " + path);
    sqlite3_busy_timeout(raw, kBusyTimeoutMs);
    return db;
}

// Flushes a file or a folder to the disk; false when it cannot be opened or synced.
bool SyncPath(const std::string& path, int flags) {
    int fd = open(path.c_str(), flags | O_CLOEXEC);
    if (fd < 0) return false;
    bool synced = fsync(fd) == 0;
    close(fd);
    return synced;
}

// The copy itself, into a new file at tempPath.
Result<Ok> CopyInto(sqlite3* source, const std::string& tempPath) {
    auto opened = OpenDb(tempPath, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE);
    if (!opened) return opened.GetError();
    sqlite3* target = opened->get();
    sqlite3_backup* backup = sqlite3_backup_init(target, "main", source, "main");
    if (!backup) return SqliteFailure(target, "cannot start the backup");
    // All pages in one step: one read transaction, so the copy is one snapshot.  In WAL mode
    // it does not hold up the server's writer; copying in parts would start over after each
    // write of another connection.
    int rc = sqlite3_backup_step(backup, -1);
    int finished = sqlite3_backup_finish(backup);
    if (rc != SQLITE_DONE) return SqliteFailure(target, "backup failed");
    if (finished != SQLITE_OK) return SqliteFailure(target, "backup failed");
    // The copy keeps the source's WAL mode in its header; leave it as one self-contained file.
    char* message = nullptr;
    if (sqlite3_exec(target, "PRAGMA journal_mode=DELETE", nullptr, nullptr, &message) != SQLITE_OK) {
        std::string text = message ? message : "unknown error";
        sqlite3_free(message);
        return MakeError(ErrorKind::Unavailable, "cannot finish the copy: " + text);
    }
    return Ok{};
}

}  // namespace

Result<Ok> BackupSqlite(const std::string& databasePath, const std::string& outPath) {
    std::error_code error;
    if (!std::filesystem::is_regular_file(databasePath, error)) {
        return MakeError(ErrorKind::NotFound, "no SQLite database at " + databasePath);
    }
    // The copy must not land on the database it copies (nor on its WAL or shared memory):
    // renaming it there would pull the file from under the running server.
    for (const char* suffix : {"", "-wal", "-shm", "-journal"}) {
        std::filesystem::path live = databasePath + suffix;
        if (std::filesystem::exists(live, error) && std::filesystem::equivalent(live, outPath, error)) {
            return MakeError(ErrorKind::Invalid, "the copy would replace " + live.string());
        }
        if (std::filesystem::weakly_canonical(live, error) ==
            std::filesystem::weakly_canonical(outPath, error))
            return MakeError(ErrorKind::Invalid, "the copy would replace " + live.string());
    }
    // Read-only and never created: a mistyped path must not leave an empty database behind.
    auto source = OpenDb(databasePath, SQLITE_OPEN_READONLY);
    if (!source) return source.GetError();

    std::filesystem::path out(outPath);
    std::filesystem::path folder = out.parent_path().empty() ? std::filesystem::path(".") : out.parent_path();
    std::string tempPath = (folder / ("." + out.filename().string() + ".partial")).string();
    std::filesystem::remove(tempPath, error);  // left by an interrupted run
    auto copied = CopyInto(source->get(), tempPath);
    if (copied && !SyncPath(tempPath, O_RDONLY)) {
        copied = MakeError(ErrorKind::Unavailable, "cannot flush " + tempPath + " to disk");
    }
    if (copied) {
        std::filesystem::rename(tempPath, out, error);
        if (error)
            copied = MakeError(ErrorKind::Unavailable,
                               "cannot move the copy to " + outPath + ": " + error.message());
    }
    if (!copied) {
        std::filesystem::remove(tempPath, error);
        return copied;
    }
    (void)SyncPath(folder.string(), O_RDONLY | O_DIRECTORY);  // the rename itself
    return Ok{};
}

int RunBackupCommand(int argc, char** argv) {
    std::string database;
    std::string out;
    CLI::App app{
        "zedroad-server backup: a consistent copy of a SQLite database, taken while the server runs "
        "(for PostgreSQL use pg_dump)"};
    app.name("zedroad-server backup");
    app.add_option("--db", database, "the server's database, sqlite:PATH")->required();
    app.add_option("OUT", out, "the file to write the copy to (replaced if it exists)")->required();
    try {
        app.parse(argc, argv);
    } catch (const CLI::ParseError& error) {
        int status = app.exit(error);
        return status == 0 ? 0 : 2;
    }
    std::string path = SqlitePathOf(database);
    if (path.empty()) {
        std::fprintf(stderr,
                     "zedroad-server backup: --db must be sqlite:PATH; back up a PostgreSQL database with "
                     "pg_dump\n");
        return 2;
    }
    auto done = BackupSqlite(path, out);
    if (!done) {
        std::fprintf(stderr, "zedroad-server backup: %s\n", done.GetError().message.c_str());
        return 1;
    }
    std::printf("backed up %s to %s\n", path.c_str(), out.c_str());
    return 0;
}

}  // namespace server
