// zedroad-server backup: a consistent copy of a SQLite database taken while the server runs,
// through SQLite's online backup.  PostgreSQL databases are backed up with pg_dump instead.
#pragma once

#include <string>

#include "server/result.h"

namespace server {

// Copies the SQLite database at `databasePath` into the file `outPath`.  The copy is one
// snapshot of committed data, taken beside the server's writes (which go on meanwhile).  It is
// written beside `outPath` first and renamed into place once complete, so an existing file at
// `outPath` is replaced only by a whole copy.
Result<Ok> BackupSqlite(const std::string& databasePath, const std::string& outPath);

// The "backup" subcommand: `backup --db sqlite:PATH OUT`.  argv[0] is "backup".  Answers with
// the process exit status (0 done, 1 failed, 2 bad arguments) after writing what happened to
// standard output or standard error.
int RunBackupCommand(int argc, char** argv);

}  // namespace server
