// server_auth_service: see the header. Tokens never leave this class except through
// GetIdToken, and nothing here logs them: the log gets file names and reasons only.
#include "platform/server_auth_service.h"

#include "engine/log.h"
#include "platform/credentials_file.h"
#include "platform/private_files.h"

namespace platform {

namespace {

// A token this close to its expiry is treated as expired, so it does not lapse in flight.
constexpr std::chrono::seconds kExpiryMargin{30};

// Puts every failure of this service under one error type, with the underlying transport or server
// error attached as the cause when there is one.
Error AuthError(std::string message, std::optional<Error> cause = std::nullopt) {
    return WrapError("AuthError", std::move(message), std::move(cause));
}

// A missing member and one of the wrong type both give an empty string, so ParseSession needs only
// an empty() test to reject them.
std::string StringMember(const nlohmann::json& json, const char* key) {
    return json.contains(key) && json[key].is_string() ? json[key].get<std::string>() : std::string();
}

// The server's own answer that the refresh token is revoked or unknown; anything else (a proxy's
// 404, a 500, no answer) leaves the sign-in alone.
bool IsRefreshTokenRefused(const ApiReply& reply) {
    // The exact text is required besides the status, because this answer makes StartRefresh end
    // the sign-in and set the credentials file aside.
    return reply.status == 401 && reply.json.is_object() && reply.json.contains("error") &&
           reply.json["error"].is_string() &&
           reply.json["error"].get<std::string>() == "unknown refresh token";
}

}  // namespace

ServerAuthService::ServerAuthService(HttpClient& http, engine::MainThreadQueue& queue,
                                     ServerAuthConfig config)
    : queue_(queue),
      api_(http, std::move(config.baseUrl)),
      credentialsPath_(std::move(config.credentialsPath)) {
    // Runs inside the constructor, so a remembered user is present as soon as the object exists;
    // no state-change notification is posted for it.
    RestoreRememberedSignIn();
}

void ServerAuthService::RestoreRememberedSignIn() {
    if (credentialsPath_.empty()) return;
    // An unwritable directory is only recorded and logged. Reading goes on, since credentials
    // saved earlier may still be usable.
    if (auto error = CheckWritableDirectory(ParentDirectory(credentialsPath_))) {
        localFileProblem_ = "The sign-in cannot be remembered on this device: " + error->message;
        engine::Log::Error(localFileProblem_);
    }
    CredentialsFound found = FindCredentials(credentialsPath_);
    if (found.damaged) {
        // Kept, not overwritten by the next sign-in: it may be the only key of an account.
        const SetAside aside = SetFileAside(credentialsPath_, "damaged");
        localFileProblem_ = aside.error ? "The saved sign-in is damaged: " + aside.error->message
                                        : "The saved sign-in was damaged and is kept as " + aside.newPath;
        engine::Log::Error(localFileProblem_);
    }
    if (found.signIn) {
        // Only the user and refresh token are restored, not an ID token, so the first GetIdToken
        // has to go through a refresh.
        user_ = found.signIn->user;
        refreshToken_ = found.signIn->refreshToken;
    }
}

// A failed save is recorded and logged but not returned: the session stays valid in memory and is
// merely not remembered for the next launch.
void ServerAuthService::Remember(const Session& session) {
    if (credentialsPath_.empty()) return;
    if (auto error =
            SaveCredentials(credentialsPath_, RememberedSignIn{session.user, session.refreshToken})) {
        localFileProblem_ = "The sign-in cannot be remembered on this device: " + error->message;
        engine::Log::Error(localFileProblem_);
    }
}

// ---- state-change listeners

SubscriptionId ServerAuthService::SubscribeStateChanged(std::function<void()> listener) {
    // Ids only count up, so an old id passed to UnsubscribeStateChanged cannot remove a newer
    // listener.
    const SubscriptionId id = nextSubscription_++;
    listeners_.emplace(id, std::move(listener));
    return id;
}

void ServerAuthService::UnsubscribeStateChanged(SubscriptionId id) {
    listeners_.erase(id);
}

void ServerAuthService::NotifyStateChanged() {
    // The task may still be queued when this service is destroyed; the weak token lets it notice
    // that before it touches any member.
    queue_.Post([this, alive = std::weak_ptr<int>(alive_)] {
        if (alive.expired()) return;
        // Copy: a listener may subscribe or unsubscribe while it runs.
        auto listeners = listeners_;
        // The copy is taken when the task runs, so listeners added after posting are included, and
        // one removed by an earlier listener in this round is still called.
        for (auto& [id, listener] : listeners) listener();
    });
}

// ---- sign-in, linking, sign-out

nlohmann::json ServerAuthService::CredentialBody(const Credential& credential) {
    if (credential.provider == CredentialProvider::PlayGames)
        return {{"provider", "playgames"}, {"code", credential.secret}};
    // Any provider other than PlayGames is sent as google, so a new provider value needs its own
    // branch above.
    return {{"provider", "google"}, {"idToken", credential.secret}};
}

std::optional<ServerAuthService::Session> ServerAuthService::ParseSession(const nlohmann::json& json) {
    Session session;
    session.user.uid = StringMember(json, "uid");
    session.idToken = StringMember(json, "idToken");
    session.refreshToken = StringMember(json, "refreshToken");
    // The uid and both tokens are required; without any one of them the reply is rejected as a
    // whole and the current session stays untouched.
    if (session.user.uid.empty() || session.idToken.empty() || session.refreshToken.empty())
        return std::nullopt;
    session.user.displayName = StringMember(json, "displayName");
    session.user.email = StringMember(json, "email");
    session.user.isAnonymous =
        json.contains("isAnonymous") && json["isAnonymous"].is_boolean() && json["isAnonymous"].get<bool>();
    session.user.isValid = true;
    // Used when the server gives no integer lifetime. With 3600 the token counts as valid for 3570
    // seconds, after the 30-second margin is taken off.
    long long expiresIn = 3600;
    if (json.contains("expiresIn") && json["expiresIn"].is_number_integer())
        expiresIn = json["expiresIn"].get<long long>();
    session.expiresAt = Clock::now() + std::chrono::seconds(expiresIn) - kExpiryMargin;
    return session;
}

// Installs a parsed session in memory and saves it. Despite its name, notify only advances
// generation_; queueing the listeners is left to the caller.
void ServerAuthService::ApplySession(const Session& session, bool notify) {
    user_ = session.user;
    idToken_ = session.idToken;
    refreshToken_ = session.refreshToken;
    expiresAt_ = session.expiresAt;
    // A new sign-in makes replies still in flight for the previous one stale. Refresh and link
    // continue the same sign-in and pass false.
    if (notify) ++generation_;
    Remember(session);
}

void ServerAuthService::PostResult(AuthCallback callback, AuthResult result) {
    // Used for failures known before any request is made, so the caller still gets its answer from
    // the queue and not inside its own call.
    queue_.Post([callback = std::move(callback), result = std::move(result)]() mutable {
        callback(std::move(result));
    });
}

// Common path of both sign-in methods. The session is applied before the callback runs, so the
// callback already sees the new user, and a failure leaves the earlier sign-in as it was.
void ServerAuthService::SignInWith(std::string path, nlohmann::json body, AuthCallback callback) {
    ApiCall call;
    call.method = "POST";
    call.path = std::move(path);
    call.body = body.dump();
    api_.Call(std::move(call),
              [this, alive = std::weak_ptr<int>(alive_), callback = std::move(callback)](ApiReply reply) {
                  if (alive.expired()) return;
                  AuthResult result;
                  if (!reply.Ok()) {
                      result.error = AuthError("sign-in failed", std::move(reply.error));
                  } else if (auto session = ParseSession(reply.json)) {
                      ApplySession(*session, true);
                      result.user = session->user;
                  } else {
                      result.error = AuthError("the server's session reply is incomplete");
                  }
                  // Read before the move below, which leaves result unusable for this test.
                  const bool signedIn = result.Succeeded();
                  callback(std::move(result));
                  // Only a successful sign-in notifies, and only after the callback; listeners
                  // hear of it later from the queue.
                  if (signedIn) NotifyStateChanged();
              });
}

void ServerAuthService::SignInAnonymously(AuthCallback callback) {
    SignInWith("/v1/auth/anonymous", nlohmann::json::object(), std::move(callback));
}

void ServerAuthService::SignInWithCredential(Credential credential, AuthCallback callback) {
    SignInWith("/v1/auth/signin", CredentialBody(credential), std::move(callback));
}

// Works in two asynchronous steps, first obtaining a valid ID token and then posting the
// credential with it. generation_ is compared after each, so a sign-out or new sign-in in between
// makes the link fail.
void ServerAuthService::LinkWithCredential(Credential credential, AuthCallback callback) {
    if (!user_) {
        PostResult(std::move(callback), AuthResult{false, AuthError("no user is signed in"), {}});
        return;
    }
    const unsigned generation = generation_;
    GetIdToken([this, alive = std::weak_ptr<int>(alive_), generation, body = CredentialBody(credential),
                callback = std::move(callback)](std::optional<std::string> token,
                                                std::optional<Error> error) mutable {
        if (alive.expired()) return;
        // A token can arrive although the sign-in has changed since; it may belong to another
        // user, so it is not used. In that case the error has no cause attached.
        if (!token || generation != generation_) {
            callback(AuthResult{false, AuthError("link failed", std::move(error)), {}});
            return;
        }
        ApiCall call;
        call.method = "POST";
        call.path = "/v1/auth/link";
        call.body = body.dump();
        call.bearerToken = *token;
        api_.Call(std::move(call), [this, alive, generation, callback = std::move(callback)](ApiReply reply) {
            if (alive.expired()) return;
            AuthResult result;
            if (!reply.Ok()) {
                result.error = AuthError("link failed", std::move(reply.error));
            } else if (auto session = ParseSession(reply.json); !session) {
                // Checked before generation_, so an incomplete reply is reported as such even if
                // the sign-in has also ended.
                result.error = AuthError("the server's session reply is incomplete");
            } else if (generation != generation_) {
                result.error = AuthError("the sign-in ended while linking");
            } else {
                // The link keeps the current sign-in, so generation_ stands still and listeners
                // are not notified; the caller learns the updated user from its callback.
                ApplySession(*session, false);
                result.user = session->user;
            }
            callback(std::move(result));
        });
    });
}

// Clears the session in memory and then deals with the file: an empty reason deletes the
// credentials, any other keeps them under a new name carrying that reason.
void ServerAuthService::EndSignIn(const std::string& setAsideReason) {
    // Must be read before the reset; it keeps a call without a signed-in user from notifying
    // listeners.
    const bool hadUser = user_.has_value();
    user_.reset();
    idToken_.clear();
    refreshToken_.clear();
    // Refresh and link replies still under way compare this number and drop their session instead
    // of restoring the one just ended.
    ++generation_;
    if (setAsideReason.empty()) {
        ForgetCredentials(credentialsPath_);
    } else if (!credentialsPath_.empty()) {
        const SetAside aside = SetFileAside(credentialsPath_, setAsideReason);
        if (!aside.error)
            engine::Log::Warning("The saved sign-in was refused and is kept as " + aside.newPath);
    }
    if (hadUser) NotifyStateChanged();
}

void ServerAuthService::SignOut() {
    EndSignIn();
}

// ---- ID tokens

void ServerAuthService::GetIdToken(TokenCallback callback) {
    // Each outcome of this method reaches the callback later: the first two through the queue, the
    // third when the refresh reply arrives.
    if (!user_) {
        queue_.Post(
            [callback = std::move(callback)] { callback(std::nullopt, AuthError("no user is signed in")); });
        return;
    }
    if (!idToken_.empty() && Clock::now() < expiresAt_) {
        // The token is copied into the task, so a sign-out before it runs does not change what the
        // callback receives.
        queue_.Post([callback = std::move(callback), token = idToken_] { callback(token, std::nullopt); });
        return;
    }
    // Callers arriving during a refresh join the same list, so three requests with an expired
    // token cause one server call and get the same result.
    tokenWaiters_.push_back(std::move(callback));
    if (!refreshing_) StartRefresh();
}

// Every path that passes the alive check ends in one FinishRefresh; otherwise refreshing_ would
// stay set and later callers would wait forever.
void ServerAuthService::StartRefresh() {
    refreshing_ = true;
    const unsigned generation = generation_;
    ApiCall call;
    call.method = "POST";
    call.path = "/v1/auth/refresh";
    call.body = nlohmann::json{{"refreshToken", refreshToken_}}.dump();
    api_.Call(std::move(call), [this, alive = std::weak_ptr<int>(alive_), generation](ApiReply reply) {
        if (alive.expired()) return;
        // The reply belongs to a sign-in that is over. Applying it would bring that user back, so
        // it is dropped and only the waiters are told.
        if (generation != generation_) {
            FinishRefresh(std::nullopt, AuthError("the sign-in ended while its token was refreshed"));
            return;
        }
        if (!reply.Ok()) {
            FinishRefresh(std::nullopt, AuthError("token refresh failed", std::move(reply.error)));
            // The check reads status and json, which are still intact after the error was moved
            // out. Other failures keep the user and file, so a later GetIdToken can try again.
            if (IsRefreshTokenRefused(reply)) EndSignIn("revoked");
            return;
        }
        auto session = ParseSession(reply.json);
        if (!session) {
            FinishRefresh(std::nullopt, AuthError("the server's refresh reply is incomplete"));
            return;
        }
        // user_ is set here: a refresh starts only with a user, and ending the sign-in would have
        // changed generation_ and been caught above.
        if (session->user.uid != user_->uid) {
            // The remembered uid and its token disagree: back to the sign-in panel, file kept.
            FinishRefresh(std::nullopt,
                          AuthError("the server's refresh reply does not match the signed-in user"));
            EndSignIn("mismatch");
            return;
        }
        // Applied before the waiters run, so idToken_ is already the new one. generation_ is
        // unchanged, which lets a waiting LinkWithCredential pass its own check.
        ApplySession(*session, false);
        FinishRefresh(idToken_, std::nullopt);
    });
}

void ServerAuthService::FinishRefresh(std::optional<std::string> token, std::optional<Error> error) {
    refreshing_ = false;
    // The list is detached and refreshing_ cleared before any waiter runs, because a waiter may
    // call GetIdToken again, adding to tokenWaiters_ or starting a new refresh.
    auto waiters = std::move(tokenWaiters_);
    tokenWaiters_.clear();
    for (auto& waiter : waiters) waiter(token, error);
}

}  // namespace platform
