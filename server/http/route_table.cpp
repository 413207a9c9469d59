// Installs a route table on a cpp-httplib listener.
#include "server/http/route_table.h"

#include <httplib.h>

namespace server {

void InstallRoutes(httplib::Server& listener, const std::vector<Route>& routes) {
    for (const Route& route : routes) {
        switch (route.method) {
            case HttpMethod::Get: listener.Get(route.pattern, route.handler); break;
            case HttpMethod::Post: listener.Post(route.pattern, route.handler); break;
            case HttpMethod::Put: listener.Put(route.pattern, route.handler); break;
            case HttpMethod::Delete: listener.Delete(route.pattern, route.handler); break;
        }
    }
}

}  // namespace server
