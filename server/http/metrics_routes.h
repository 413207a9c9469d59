// Metrics at the route table: every route's requests counted by status and timed, and the
// route GET /metrics that shows them all.
#pragma once

#include <vector>

#include "server/http/route_table.h"
#include "server/metrics.h"

namespace server {

// Wraps the handler of every route so that its requests are recorded under
// zedroad_http{method, route}; the route label is the route's path pattern.
void InstrumentRoutes(std::vector<Route>& routes, Metrics& metrics);

// GET /metrics: the Prometheus text format.
Route MetricsRoute(const Metrics& metrics);

}  // namespace server
