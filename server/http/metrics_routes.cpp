// Recording at the route table, and the /metrics route.
#include "server/http/metrics_routes.h"

#include <chrono>

namespace server {

namespace {

// Wraps route handlers so that their status and duration reach the metrics, and offers a route
// that renders those metrics. InstrumentRoutes changes the routes in place, so it has to run
// before they are handed to the server, and a route added afterwards goes unrecorded. The method
// name becomes a label value.
const char* MethodName(HttpMethod method) {
    switch (method) {
        case HttpMethod::Get:
            return "GET";
        case HttpMethod::Post:
            return "POST";
        case HttpMethod::Put:
            return "PUT";
        case HttpMethod::Delete:
            return "DELETE";
    }
    return "";
}

}  // namespace

void InstrumentRoutes(std::vector<Route>& routes, Metrics& metrics) {
    for (Route& route : routes) {
        // The wrappers keep a reference to this object beyond the loop, so the metrics must
        // outlive the routes.
        RequestStats& stats =
            metrics.AddRequests("zedroad_http", "HTTP requests by route",
                                Labels({{"method", MethodName(route.method)}, {"route", route.pattern}}));
        // A handler that sets no status answers 200.
        auto record = [&stats](const HttpResponse& res, std::chrono::steady_clock::time_point started) {
            stats.Record(res.status < 0 ? 200 : res.status, std::chrono::steady_clock::now() - started);
        };
        // The original handler is moved into the wrapper before the assignment replaces it, so the
        // wrapper owns what it calls.
        route.handler = [record, handler = std::move(route.handler)](const HttpRequest& req,
                                                                     HttpResponse& res) {
            auto started = std::chrono::steady_clock::now();
            handler(req, res);
            record(res, started);
        };
        if (!route.firstTry) continue;
        // A request the first try hands on is recorded once, when its rest is done.
        route.firstTry = [record, firstTry = std::move(route.firstTry)](const HttpRequest& req,
                                                                        HttpResponse& res) -> RouteRest {
            auto started = std::chrono::steady_clock::now();
            RouteRest rest = firstTry(req, res);
            // An empty rest means the first try has already filled in the reply, so it is recorded
            // here.
            if (!rest) {
                record(res, started);
                return {};
            }
            // The start time travels with the rest, so the recorded duration includes any wait
            // before the rest runs.
            return rest.Followed([record, started](HttpResponse& out) { record(out, started); });
        };
    }
}

Route MetricsRoute(const Metrics& metrics) {
    // Rendering happens per request, from a reference that must stay valid while the route exists.
    return {HttpMethod::Get, "/metrics", [&metrics](const HttpRequest&, HttpResponse& res) {
                res.status = 200;
                res.set_content(metrics.Render(), Metrics::kContentType);
            }};
}

}  // namespace server
