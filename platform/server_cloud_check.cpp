// server_cloud_check: see the header.
#include "platform/server_cloud_check.h"

namespace platform {

// Reduces one request to the server's health path to a two-way dependency status, handed over when
// the reply arrives.
ServerCloudCheck::ServerCloudCheck(HttpClient& http, std::string baseUrl) : api_(http, std::move(baseUrl)) {}

void ServerCloudCheck::CheckAndFixDependencies(DependencyCallback callback) {
    ApiCall call;
    call.path = "/healthz";
    call.expectJson = false;
    api_.Call(std::move(call),
              [alive = std::weak_ptr<int>(alive_), callback = std::move(callback)](ApiReply reply) {
                  if (alive.expired()) return;
                  // The body is matched by prefix, so "ok\n" passes, while a failed reply is
                  // unhealthy whatever its body says.
                  const bool healthy = reply.Ok() && reply.body.rfind("ok", 0) == 0;
                  callback(healthy ? DependencyStatus::Available : DependencyStatus::UnavailableOther);
              });
}

}  // namespace platform
