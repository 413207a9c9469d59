// The route table of the HTTP front: each feature of the server contributes a list of routes
// (method, path pattern, handler) and the server installs them all on its listener.
#pragma once

#include <functional>
#include <string>
#include <vector>

namespace httplib {
class Server;
struct Request;
struct Response;
}  // namespace httplib

namespace server {

enum class HttpMethod { Get, Post, Put, Delete };

using RouteHandler = std::function<void(const httplib::Request&, httplib::Response&)>;

struct Route {
    HttpMethod method;
    std::string pattern;  // a regular expression over the whole path; groups land in req.matches
    RouteHandler handler;
};

void InstallRoutes(httplib::Server& listener, const std::vector<Route>& routes);

// True for a POST or PUT that announces no body at all (neither Content-Length nor
// Transfer-Encoding).  The listener would wait for such a body until the connection closes.
bool AnnouncesNoBody(const httplib::Request& req);

// Runs the route matching req as if its body were empty; false when no route matches.
bool DispatchWithEmptyBody(const std::vector<Route>& routes, const httplib::Request& req,
                           httplib::Response& res);

}  // namespace server
