// The route table of the HTTP front: each feature of the server contributes a list of routes
// (method, path pattern, handler) and the front matches every request against them all.
#pragma once

#include <cstddef>
#include <functional>
#include <regex>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

#include "server/http/http_message.h"

namespace server {

enum class HttpMethod { Get, Post, Put, Delete };

using RouteHandler = std::function<void(const HttpRequest&, HttpResponse&)>;

// What is left of a request that its route's first try could not answer from memory, with
// the request still in place.  Empty when the first try answered.  The front runs a plain
// rest on the worker pool.  A rest made by Later hands its work on (to a storage's write
// thread, say) without waiting for it, so the front starts it right on its I/O thread; once
// the work is done it calls `finished`, from any thread, with what fills in the response,
// which the front then runs on the I/O thread.  A Later rest throws only before it has handed
// its work on, and calls `finished` exactly once otherwise.
class RouteRest {
public:
    using Fill = std::function<void(HttpResponse&)>;
    using Finished = std::function<void(Fill)>;
    using Afterwards = std::function<void(Finished)>;

    RouteRest() = default;
    RouteRest(std::nullptr_t) {}
    template <class F, class = std::enable_if_t<std::is_invocable_v<F&, HttpResponse&>>>
    RouteRest(F now) : now(std::move(now)) {}
    static RouteRest Later(Afterwards rest);

    explicit operator bool() const { return now || later; }
    bool HandsOn() const { return static_cast<bool>(later); }

    // Runs it here, and returns once the response is filled in.
    void operator()(HttpResponse& res) const;
    // Starts a Later rest (see above).
    void Start(Finished finished) const { later(std::move(finished)); }
    // The same rest with `after` run on the response once it is filled in.
    RouteRest Followed(Fill after) const;

private:
    Fill now;
    Afterwards later;
};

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
