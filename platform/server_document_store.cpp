// server_document_store: see the header. Each document has its own queue; only its front
// operation is in flight, so completions keep the order of the calls.
#include "platform/server_document_store.h"

namespace platform {

namespace {

Error DocumentError(std::string message, std::optional<Error> cause = std::nullopt) {
    return WrapError("DocumentError", std::move(message), std::move(cause));
}

}  // namespace

ServerDocumentStore::ServerDocumentStore(HttpClient& http, AuthService& auth, engine::MainThreadQueue& queue,
                                         std::string baseUrl)
    : api_(http, std::move(baseUrl)), auth_(auth), queue_(queue) {}

void ServerDocumentStore::Read(const std::string& collection, const std::string& id, ReadCallback callback) {
    const auto path = PathFromSegments({"v1", "documents", collection, id});
    if (!path) {
        queue_.Post([callback = std::move(callback)] {
            callback(
                ReadResult{false, InvalidArgument("invalid document name"), false, nlohmann::json::object()});
        });
        return;
    }
    Enqueue(*path, Operation{false, nullptr, std::move(callback), nullptr});
}

void ServerDocumentStore::Write(const std::string& collection, const std::string& id, nlohmann::json fields,
                                WriteCallback callback) {
    const auto path = PathFromSegments({"v1", "documents", collection, id});
    if (!path || !fields.is_object()) {
        queue_.Post([callback = std::move(callback), badPath = !path] {
            callback(WriteFailed(
                InvalidArgument(badPath ? "invalid document name" : "a document must be a JSON object")));
        });
        return;
    }
    Enqueue(*path, Operation{true, std::move(fields), nullptr, std::move(callback)});
}

void ServerDocumentStore::Enqueue(const std::string& path, Operation operation) {
    auto& queue = pending_[path];
    queue.push_back(std::move(operation));
    if (queue.size() == 1) StartNext(path);
}

void ServerDocumentStore::StartNext(const std::string& path) {
    auth_.GetIdToken([this, alive = std::weak_ptr<int>(alive_), path](std::optional<std::string> token,
                                                                      std::optional<Error> error) {
        if (alive.expired()) return;
        if (!token) {
            Complete(path, DocumentError("not signed in", std::move(error)), nullptr);
            return;
        }
        Operation& operation = pending_[path].front();
        ApiCall call;
        call.method = operation.isWrite ? "PUT" : "GET";
        call.path = path;
        call.bearerToken = *token;
        if (operation.isWrite) call.body = operation.fields.dump();
        api_.Call(std::move(call), [this, alive, path](ApiReply reply) {
            if (alive.expired()) return;
            Complete(path, std::nullopt, &reply);
        });
    });
}

void ServerDocumentStore::Complete(const std::string& path, std::optional<Error> error,
                                   const ApiReply* reply) {
    auto& queue = pending_[path];
    Operation operation = std::move(queue.front());
    queue.pop_front();
    if (queue.empty()) {
        pending_.erase(path);
    } else {
        StartNext(path);
    }

    if (operation.isWrite) {
        if (!error && !reply->Ok()) error = DocumentError("write failed", reply->error);
        operation.writeCallback(error ? WriteFailed(std::move(*error)) : WriteSucceeded());
        return;
    }
    ReadResult result;
    if (!error && reply->status == 404) {
        result.ok = true;  // a missing document is a successful read
    } else if (!error && !reply->Ok()) {
        error = DocumentError("read failed", reply->error);
    } else if (!error) {
        const auto& json = reply->json;
        if (json.contains("fields") && json["fields"].is_object()) {
            result.ok = true;
            result.exists = true;
            result.fields = json["fields"];
        } else {
            error = DocumentError("the server's document reply has no fields", std::nullopt);
        }
    }
    result.error = std::move(error);
    operation.readCallback(std::move(result));
}

}  // namespace platform
