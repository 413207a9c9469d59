// The schema of the server as a versioned list of migrations, applied in order and recorded
// in the table schema_version.  New tables are added by appending a migration, never by
// editing one that has shipped.
#pragma once

#include <string_view>
#include <vector>

#include "server/result.h"
#include "server/storage/storage.h"

namespace server {

struct Migration {
    int version;
    std::string_view description;
    std::vector<std::string_view> statements;
};

// Every migration, by increasing version.
const std::vector<Migration>& Migrations();

// Applies the migrations above the stored version, each in its own transaction, and
// returns the version the schema is at afterwards; refuses a schema newer than the last
// migration here.
Result<int> Migrate(Storage& storage);

// The version recorded in schema_version (0 when none).
Result<int> SchemaVersion(Storage& storage);

}  // namespace server
