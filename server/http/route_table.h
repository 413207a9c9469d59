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

}  // namespace server
