// The /v1 routes of the server: accounts, the development identity provider, player
// documents and realtime records.  The contract is written at the top of api_routes.cpp.
#pragma once

#include <cstdint>
#include <functional>
#include <vector>

#include "server/auth/accounts.h"
#include "server/auth/dev_identity.h"
#include "server/documents/document_store.h"
#include "server/http/route_table.h"
#include "server/server_log.h"

namespace server {

// What the routes work with; it must outlive the listener they are installed on.
struct ApiContext {
    Accounts& accounts;
    DevIdentity& devIdentity;
    DocumentStore& documents;
    const ServerLog& log;
    bool devIdentityEnabled = true;
    std::function<std::int64_t()> now;
};

std::vector<Route> ApiRoutes(const ApiContext& context);

}  // namespace server
