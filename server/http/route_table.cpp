// Matching of requests against the route table.
#include "server/http/route_table.h"

#include <array>
#include <chrono>

#include "server/storage/completion.h"

namespace server {

namespace {

// The array follows the order of HttpMethod, so a new method needs its name at the same position;
// at() throws for a value past the end.
std::string_view MethodName(HttpMethod method) {
    static constexpr std::array<std::string_view, 4> names = {"GET", "POST", "PUT", "DELETE"};
    return names.at(static_cast<std::size_t>(method));
}

}  // namespace

RouteRest RouteRest::Later(Afterwards rest) {
    RouteRest made;
    made.later = std::move(rest);
    return made;
}

void RouteRest::operator()(HttpResponse& res) const {
    if (now) {
        now(res);
        return;
    }
    Completion finished;
    Fill fill;
    later([&](Fill filled) {
        // The fill is stored before Signal, so the waiting thread finds it set.
        fill = std::move(filled);
        finished.Signal();
    });
    finished.Wait(std::chrono::microseconds(50));
    fill(res);
}

RouteRest RouteRest::Followed(Fill after) const {
    if (now) {
        return [now = now, after = std::move(after)](HttpResponse& res) {
            now(res);
            after(res);
        };
    }
    return Later([later = later, after = std::move(after)](Finished finished) {
        // `after` travels inside the fill handed to `finished`, so it runs with that fill and not
        // on the thread that ends the work.
        later([finished = std::move(finished), after](Fill fill) {
            finished([fill = std::move(fill), after](HttpResponse& res) {
                fill(res);
                after(res);
            });
        });
    });
}

RouteTable::RouteTable(std::vector<Route> table) : routes(std::move(table)) {
    patterns.reserve(routes.size());
    for (const Route& route : routes) patterns.emplace_back(route.pattern);
}

// Routes are tried in table order and the first fit wins, so a narrow pattern must stand before a
// wider one of the same method. The matches point into req.path, which must stay unchanged while
// they are used.
const Route* RouteTable::Match(HttpRequest& req) const {
    for (std::size_t i = 0; i < routes.size(); ++i) {
        if (MethodName(routes[i].method) != req.method) continue;
        if (std::regex_match(req.path, req.matches, patterns[i])) return &routes[i];
    }
    req.matches = {};
    return nullptr;
}

}  // namespace server
