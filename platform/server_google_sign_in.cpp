// server_google_sign_in: see the header.
#include "platform/server_google_sign_in.h"

namespace platform {

// Trades the configured e-mail address and name for an identity token with one POST, then reports
// a token, an error or a cancellation through the callback. An empty address is answered through
// the queue without any request.
ServerGoogleSignIn::ServerGoogleSignIn(HttpClient& http, engine::MainThreadQueue& queue,
                                       ServerGoogleSignInConfig config)
    : queue_(queue), api_(http, config.baseUrl), config_(std::move(config)) {}

void ServerGoogleSignIn::SignIn(GoogleSignInConfig config, GoogleSignInCallback callback) {
    if (config_.email.empty()) {
        queue_.Post([callback = std::move(callback)] {
            GoogleSignInResult result;
            result.cancelled = true;
            callback(std::move(result));
        });
        return;
    }
    ApiCall call;
    call.method = "POST";
    call.path = "/v1/dev/google/token";
    call.body = nlohmann::json{{"email", config_.email}, {"name", config_.name}}.dump();
    api_.Call(std::move(call), [alive = std::weak_ptr<int>(alive_), email = config_.email,
                                name = config_.name, callback = std::move(callback)](ApiReply reply) {
        if (alive.expired()) return;
        GoogleSignInResult result;
        // A failed call keeps its own error as the cause; a reply that succeeds but has no string
        // token gets an error without one.
        if (!reply.Ok()) {
            result.error = WrapError("GoogleSignInError", "no identity token", std::move(reply.error));
        } else if (!reply.json.contains("idToken") || !reply.json["idToken"].is_string()) {
            result.error = WrapError("GoogleSignInError", "the identity provider's reply has no token");
        } else {
            result.idToken = reply.json["idToken"].get<std::string>();
            // The reply supplies only the token; address and name are the ones captured when the
            // request was sent.
            result.email = email;
            result.displayName = name;
        }
        callback(std::move(result));
    });
}

}  // namespace platform
