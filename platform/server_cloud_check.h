// server_cloud_check: CloudCheck that asks zedroad-server's /healthz whether it is up.
#pragma once

#include "platform/cloud_check.h"
#include "platform/server_api.h"

namespace platform {

class ServerCloudCheck : public CloudCheck {
public:
    ServerCloudCheck(HttpClient& http, std::string baseUrl);

    // Available when the server answers "ok"; UnavailableOther when it is unreachable or unwell.
    void CheckAndFixDependencies(DependencyCallback callback) override;

private:
    ServerApi api_;
    AliveToken alive_ = MakeAliveToken();
};

}  // namespace platform
