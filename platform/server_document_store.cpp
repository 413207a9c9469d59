// server_document_store: see the header. Each document has its own queue; only its front
// operation is in flight, so completions keep the order of the calls.
#include "platform/server_document_store.h"

namespace platform {

namespace {

// Turns document reads and writes into HTTP calls. An accepted call becomes an Operation in its
// path's deque; Enqueue, StartNext, Send and Complete carry the front one through token, request
// and reply, and Complete then starts the one behind it. Operations on different documents do not
// wait for each other. The front operation stays in the deque until Complete removes it, because a
// 401 sends it again from there. Replies and tokens that arrive after the store is destroyed are
// dropped.
Error DocumentError(std::string message, std::optional<Error> cause = std::nullopt) {
    return WrapError("DocumentError", std::move(message), std::move(cause));
}

}  // namespace

ServerDocumentStore::ServerDocumentStore(HttpClient& http, AuthService& auth, engine::MainThreadQueue& queue,
                                         std::string baseUrl)
    : api_(http, std::move(baseUrl)), auth_(auth), queue_(queue) {}

void ServerDocumentStore::Read(const std::string& collection, const std::string& id, ReadCallback callback) {
    const auto path = PathFromSegments({"v1", "documents", collection, id});
    // A refused name never enters pending_, so its answer can arrive before those of earlier calls
    // still in flight.
    if (!path) {
        queue_.Post([callback = std::move(callback)] {
            callback(
                ReadResult{false, InvalidArgument("invalid document name"), false, nlohmann::json::object()});
        });
        return;
    }
    Enqueue(*path, Operation{false, nullptr, std::move(callback), nullptr, std::nullopt});
}

void ServerDocumentStore::WriteVersion(const std::string& collection, const std::string& id,
                                       nlohmann::json fields, ExpectedVersion expected,
                                       WriteCallback callback) {
    const auto path = PathFromSegments({"v1", "documents", collection, id});
    if (!path || !fields.is_object()) {
        // The name is judged first: a bad name together with a non-object body is reported as the
        // bad name.
        queue_.Post([callback = std::move(callback), badPath = !path] {
            callback(WriteFailed(
                InvalidArgument(badPath ? "invalid document name" : "a document must be a JSON object")));
        });
        return;
    }
    Enqueue(*path, Operation{true, std::move(fields), nullptr, std::move(callback), expected});
}

void ServerDocumentStore::Enqueue(const std::string& path, Operation operation) {
    auto& queue = pending_[path];
    queue.push_back(std::move(operation));
    // Size 1 means the path was idle, so the operation starts now. At 2 or more the front one is
    // still running and Complete will get to this one; starting here as well would send the front
    // twice.
    if (queue.size() == 1) StartNext(path);
}

void ServerDocumentStore::StartNext(const std::string& path) {
    // The token is asked for at each start, including a resend, because it may change while
    // operations wait.
    auth_.GetIdToken([this, alive = std::weak_ptr<int>(alive_), path](std::optional<std::string> token,
                                                                      std::optional<Error> error) {
        if (alive.expired()) return;
        if (!token) {
            // There is no reply without a token. The null pointer is fine because both completion
            // functions test the error before they touch the reply.
            Complete(path, DocumentError("not signed in", std::move(error)), nullptr);
            return;
        }
        Send(path, std::move(*token));
    });
}

void ServerDocumentStore::Send(const std::string& path, std::string token) {
    // The path must have a front operation here: the lookup would create an empty deque for an
    // unknown path, and front() on that is undefined.
    Operation& operation = pending_[path].front();
    ApiCall call;
    call.method = operation.isWrite ? "PUT" : "GET";
    call.path = path;
    call.bearerToken = std::move(token);
    // The fields are serialized and left in place, so the same operation can be sent again.
    if (operation.isWrite) call.body = operation.fields.dump();
    // The test is for presence, not for a nonzero number: an expected version of 0 still sends
    // "If-Match: 0", and only an unset one sends no header.
    if (operation.isWrite && operation.expected)
        call.headers.emplace_back("If-Match", std::to_string(*operation.expected));
    api_.Call(std::move(call), [this, alive = std::weak_ptr<int>(alive_), path](const ApiReply& reply) {
        if (alive.expired()) return;
        Operation& front = pending_[path].front();
        if (reply.status == 401 && !front.retried) {
            // The token may predate a change of the server's signing secret: one fresh token.
            front.retried = true;
            // The cached token goes first, or StartNext could be given the refused one again. A
            // second 401 finds the flag set and ends as an ordinary failure.
            auth_.InvalidateIdToken();
            StartNext(path);
            return;
        }
        Complete(path, std::nullopt, &reply);
    });
}

void ServerDocumentStore::Complete(const std::string& path, std::optional<Error> error,
                                   const ApiReply* reply) {
    auto& queue = pending_[path];
    // Taken out before its callback runs, so a callback that reads or writes the same document
    // finds the deque already settled.
    Operation operation = std::move(queue.front());
    queue.pop_front();
    if (queue.empty()) {
        // Erasing the entry leaves `queue` dangling, so it must not be used below this point.
        pending_.erase(path);
    } else {
        StartNext(path);
    }
    if (operation.isWrite) {
        CompleteWrite(operation, std::move(error), reply);
    } else {
        CompleteRead(operation, std::move(error), reply);
    }
}

namespace {

// Falls back to 0 when the version is absent or not an integer: {"version": 7} gives 7,
// {"version": "7"} gives 0.
std::int64_t VersionMember(const nlohmann::json& json) {
    return json.is_object() && json.contains("version") && json["version"].is_number_integer()
               ? json["version"].get<std::int64_t>()
               : 0;
}

bool HasCode(const ApiReply& reply, std::string_view code) {
    return reply.json.is_object() && reply.json.contains("code") && reply.json["code"].is_string() &&
           reply.json["code"].get<std::string>() == code;
}

}  // namespace

void ServerDocumentStore::CompleteWrite(Operation& operation, std::optional<Error> error,
                                        const ApiReply* reply) {
    if (error) {
        operation.writeCallback(WriteFailed(std::move(*error)));
        return;
    }
    if (!reply->Ok()) {
        WriteResult result = WriteFailed(DocumentError("write failed", reply->error));
        // Both the status and the code must match. A reply of 409 with {"code": "stale_version",
        // "version": 9} yields stale with version 9; another 409 is a plain failure.
        if (reply->status == 409 && HasCode(*reply, "stale_version")) {
            result.stale = true;
            result.version = VersionMember(reply->json);
        }
        operation.writeCallback(std::move(result));
        return;
    }
    WriteResult result = WriteSucceeded();
    result.version = VersionMember(reply->json);
    operation.writeCallback(std::move(result));
}

void ServerDocumentStore::CompleteRead(Operation& operation, std::optional<Error> error,
                                       const ApiReply* reply) {
    ReadResult result;
    if (!error && reply->status == 404 && HasCode(*reply, "no_document")) {
        // Only the server's own "no document" answer is a successful read of nothing; any other
        // 404 (a wrong address, a proxy) is a failed read, so no new player overwrites a save.
        result.ok = true;
    } else if (!error && !reply->Ok()) {
        error = DocumentError("read failed", reply->error);
    } else if (!error) {
        const auto& json = reply->json;
        // A reply that is not a JSON object also ends in the error branch, since contains() is
        // false for it.
        if (json.contains("fields") && json["fields"].is_object()) {
            result.ok = true;
            result.exists = true;
            result.fields = json["fields"];
            result.version = VersionMember(json);
        } else {
            error = DocumentError("the server's document reply has no fields", std::nullopt);
        }
    }
    result.error = std::move(error);
    operation.readCallback(std::move(result));
}

}  // namespace platform
