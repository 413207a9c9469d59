// Installs a route table on a cpp-httplib listener.
#include "server/http/route_table.h"

#include <httplib.h>

#include <map>
#include <regex>

namespace server {

void InstallRoutes(httplib::Server& listener, const std::vector<Route>& routes) {
    for (const Route& route : routes) {
        switch (route.method) {
            case HttpMethod::Get:
                listener.Get(route.pattern, route.handler);
                break;
            case HttpMethod::Post:
                listener.Post(route.pattern, route.handler);
                break;
            case HttpMethod::Put:
                listener.Put(route.pattern, route.handler);
                break;
            case HttpMethod::Delete:
                listener.Delete(route.pattern, route.handler);
                break;
        }
    }
}

bool AnnouncesNoBody(const httplib::Request& req) {
    return (req.method == "POST" || req.method == "PUT") && !req.has_header("Content-Length") &&
           !req.has_header("Transfer-Encoding");
}

bool DispatchWithEmptyBody(const std::vector<Route>& routes, const httplib::Request& req,
                           httplib::Response& res) {
    static const std::map<HttpMethod, std::string> methodNames = {{HttpMethod::Get, "GET"},
                                                                  {HttpMethod::Post, "POST"},
                                                                  {HttpMethod::Put, "PUT"},
                                                                  {HttpMethod::Delete, "DELETE"}};
    for (const Route& route : routes) {
        if (methodNames.at(route.method) != req.method) continue;
        httplib::Request copy = req;
        copy.body.clear();
        if (!std::regex_match(copy.path, copy.matches, std::regex(route.pattern))) continue;
        route.handler(copy, res);
        return true;
    }
    return false;
}

}  // namespace server
