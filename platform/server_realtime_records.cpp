// server_realtime_records: see the header.
#include "platform/server_realtime_records.h"

namespace platform {

namespace {

// Sends each record write as its own PUT. WriteRaw checks the path, then Send gets a token, makes
// the call and may call itself once more after a 401. Writes are not queued behind one another, so
// two to the same path may finish in either order. Results that arrive after this object is
// destroyed are dropped without a callback.
Error RecordError(std::string message, std::optional<Error> cause = std::nullopt) {
    return WrapError("RecordError", std::move(message), std::move(cause));
}

}  // namespace

ServerRealtimeRecords::ServerRealtimeRecords(HttpClient& http, AuthService& auth,
                                             engine::MainThreadQueue& queue, std::string baseUrl)
    : api_(http, std::move(baseUrl)), auth_(auth), queue_(queue) {}

void ServerRealtimeRecords::WriteRaw(const std::string& path, std::string rawJson, RecordCallback callback) {
    std::vector<std::string> segments{"v1", "records"};
    for (auto& segment : SplitPath(path)) segments.push_back(std::move(segment));
    const auto urlPath = PathFromSegments(segments);
    if (!urlPath) {
        queue_.Post([callback = std::move(callback)] {
            callback(WriteFailed(InvalidArgument("invalid record path")));
        });
        return;
    }
    Send(*urlPath, std::move(rawJson), std::move(callback), false);
}

void ServerRealtimeRecords::Send(std::string urlPath, std::string rawJson, RecordCallback callback,
                                 bool retried) {
    // The lambda is mutable so that the callback can be moved on to the reply handler.
    auth_.GetIdToken([this, alive = std::weak_ptr<int>(alive_), urlPath = std::move(urlPath),
                      rawJson = std::move(rawJson), callback = std::move(callback),
                      retried](std::optional<std::string> token, std::optional<Error> error) mutable {
        if (alive.expired()) return;
        if (!token) {
            callback(WriteFailed(RecordError("not signed in", std::move(error))));
            return;
        }
        ApiCall call;
        call.method = "PUT";
        call.path = urlPath;
        // Path and body are copied into the call, because the reply handler needs them again for a
        // resend.
        call.body = rawJson;
        call.bearerToken = *token;
        // The reply's body is not read; Ok() alone decides success.
        call.expectJson = false;
        api_.Call(std::move(call), [this, alive, urlPath, rawJson, callback = std::move(callback),
                                    retried](ApiReply reply) mutable {
            if (alive.expired()) return;
            if (reply.status == 401 && !retried) {
                // A token signed with a secret the server no longer has: one fresh token.
                auth_.InvalidateIdToken();
                // Passing true bounds the recursion: a second 401 skips this branch and reaches
                // the callback as a failed write.
                Send(std::move(urlPath), std::move(rawJson), std::move(callback), true);
                return;
            }
            callback(reply.Ok() ? WriteSucceeded()
                                : WriteFailed(RecordError("write failed", std::move(reply.error))));
        });
    });
}

}  // namespace platform
