// A database of the protocol tests' own: SQLite's is a fresh file already; on PostgreSQL a
// private schema in ZEDROAD_TEST_PG, created for one test and dropped after it, so the
// boards and the matchmaking see only that test's players.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "../test_backends.h"
#include "server/auth/tokens.h"
#include "server/storage/storage.h"

namespace server::protocol::testing {

class FreshDatabase {
public:
    // The address for the backend, or "" when its tests are skipped.
    std::string Open(const std::string& backend, const server::testing::TempDir& dir) {
        std::string address = server::testing::BackendAddress(backend, dir);
        if (backend != "postgresql" || address.empty()) return address;
        auto base = OpenStorage(address, 1);
        if (!base) {
            ADD_FAILURE() << base.GetError().message;
            return "";
        }
        admin = std::move(base.Value());
        schema = "protocol_test_" + RandomHex(6);
        auto created =
            admin->Transact([&](SqlTransaction& tx) { return tx.Exec("CREATE SCHEMA " + schema); });
        if (!created) {
            ADD_FAILURE() << created.GetError().message;
            return "";
        }
        return address + (address.find('?') == std::string::npos ? "?" : "&") + "options=-csearch_path%3D" +
               schema;
    }

    ~FreshDatabase() {
        if (!admin || schema.empty()) return;
        (void)admin->Transact(
            [&](SqlTransaction& tx) { return tx.Exec("DROP SCHEMA " + schema + " CASCADE"); });
    }

private:
    std::unique_ptr<Storage> admin;
    std::string schema;  // a fixed prefix and random hex: safe to write into the statement
};

}  // namespace server::protocol::testing
