// server_google_sign_in: the Google sign-in stand-in. The account is a configured e-mail
// address; its identity token comes from zedroad-server's development identity provider.
#pragma once

#include "engine/main_thread_queue.h"
#include "platform/google_sign_in.h"
#include "platform/server_api.h"

namespace platform {

struct ServerGoogleSignInConfig {
    std::string baseUrl;
    std::string email;  // empty: no account on this device, the sign-in is cancelled
    std::string name;
};

class ServerGoogleSignIn : public GoogleSignIn {
public:
    ServerGoogleSignIn(HttpClient& http, engine::MainThreadQueue& queue, ServerGoogleSignInConfig config);

    void SignIn(GoogleSignInConfig config, GoogleSignInCallback callback) override;

private:
    engine::MainThreadQueue& queue_;
    ServerApi api_;
    ServerGoogleSignInConfig config_;
    AliveToken alive_ = MakeAliveToken();
};

}  // namespace platform
