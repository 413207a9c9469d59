// Recording at the route table, and the /metrics route.
#include "server/http/metrics_routes.h"

#include <chrono>

namespace server {

namespace {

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
        RequestStats& stats =
            metrics.AddRequests("zedroad_http", "HTTP requests by route",
                                Labels({{"method", MethodName(route.method)}, {"route", route.pattern}}));
        route.handler = [&stats, handler = std::move(route.handler)](const HttpRequest& req,
                                                                     HttpResponse& res) {
            auto started = std::chrono::steady_clock::now();
            handler(req, res);
            // A handler that sets no status answers 200.
            stats.Record(res.status < 0 ? 200 : res.status, std::chrono::steady_clock::now() - started);
        };
    }
}

Route MetricsRoute(const Metrics& metrics) {
    return {HttpMethod::Get, "/metrics", [&metrics](const HttpRequest&, HttpResponse& res) {
                res.status = 200;
                res.set_content(metrics.Render(), Metrics::kContentType);
            }};
}

}  // namespace server
