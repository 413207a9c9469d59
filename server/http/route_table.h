// The route table of the HTTP front: each feature of the server contributes a list of routes
// (method, path pattern, handler) and the front matches every request against them all.
#pragma once

#include <functional>
#include <regex>
#include <string>
#include <vector>

#include "server/http/http_message.h"

namespace server {

enum class HttpMethod { Get, Post, Put, Delete };

using RouteHandler = std::function<void(const HttpRequest&, HttpResponse&)>;

// What is left of a request that its route's first try could not answer from memory: the
// front runs it on the worker pool, with the request still in place.  Empty when the first
// try answered.
using RouteRest = std::function<void(HttpResponse&)>;

// A route's first try at a request, on the I/O thread: it answers what memory can answer and
// hands back the rest of the work otherwise.  It never waits for the database, nor for a lock
// that is held across database work.
using RouteFirstTry = std::function<RouteRest(const HttpRequest&, HttpResponse&)>;

struct Route {
    HttpMethod method;
    std::string pattern;  // a regular expression over the whole path; groups land in req.matches
    RouteHandler handler;
    bool quick = false;  // touches no database: the front may run it on its I/O thread
    // When set, the front calls this instead of the handler and sends only its rest to a
    // worker; the handler does the same work in one go (both, then the rest at once).
    RouteFirstTry firstTry = nullptr;
};

// The routes with their patterns compiled once.
class RouteTable {
public:
    explicit RouteTable(std::vector<Route> routes);

    // The route for req's method and path, with req.matches filled in; nullptr when none.
    const Route* Match(HttpRequest& req) const;

private:
    std::vector<Route> routes;
    std::vector<std::regex> patterns;
};

}  // namespace server
