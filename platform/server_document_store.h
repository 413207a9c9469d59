// server_document_store: DocumentStore over zedroad-server's /v1/documents, one queue per document.
#pragma once

#include <deque>
#include <map>

#include "engine/main_thread_queue.h"
#include "platform/auth_service.h"
#include "platform/document_store.h"
#include "platform/server_api.h"

namespace platform {

class ServerDocumentStore : public DocumentStore {
public:
    ServerDocumentStore(HttpClient& http, AuthService& auth, engine::MainThreadQueue& queue,
                        std::string baseUrl);

    void Read(const std::string& collection, const std::string& id, ReadCallback callback) override;
    // A 401 refreshes the token once and sends the operation again.
    void WriteVersion(const std::string& collection, const std::string& id, nlohmann::json fields,
                      ExpectedVersion expected, WriteCallback callback) override;

private:
    struct Operation {
        bool isWrite = false;
        nlohmann::json fields;
        ReadCallback readCallback;
        WriteCallback writeCallback;
        ExpectedVersion expected;
        bool retried = false;  // already sent again after a 401
    };

    void Enqueue(const std::string& path, Operation operation);
    void StartNext(const std::string& path);
    void Send(const std::string& path, std::string token);
    void Complete(const std::string& path, std::optional<Error> error, const ApiReply* reply);
    static void CompleteWrite(Operation& operation, std::optional<Error> error, const ApiReply* reply);
    static void CompleteRead(Operation& operation, std::optional<Error> error, const ApiReply* reply);

    ServerApi api_;
    AuthService& auth_;
    engine::MainThreadQueue& queue_;
    std::map<std::string, std::deque<Operation>> pending_;  // by document path; the front is in flight
    AliveToken alive_ = MakeAliveToken();
};

}  // namespace platform
