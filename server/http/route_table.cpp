// Matching of requests against the route table.
#include "server/http/route_table.h"

#include <array>

namespace server {

namespace {

std::string_view MethodName(HttpMethod method) {
    static constexpr std::array<std::string_view, 4> names = {"GET", "POST", "PUT", "DELETE"};
    return names.at(static_cast<std::size_t>(method));
}

}  // namespace

RouteTable::RouteTable(std::vector<Route> table) : routes(std::move(table)) {
    patterns.reserve(routes.size());
    for (const Route& route : routes) patterns.emplace_back(route.pattern);
}

const Route* RouteTable::Match(HttpRequest& req) const {
    for (std::size_t i = 0; i < routes.size(); ++i) {
        if (MethodName(routes[i].method) != req.method) continue;
        if (std::regex_match(req.path, req.matches, patterns[i])) return &routes[i];
    }
    req.matches = {};
    return nullptr;
}

}  // namespace server
