// fake_document_store: in-memory DocumentStore with switchable read and write failures.
#pragma once

#include <map>

#include "engine/main_thread_queue.h"
#include "platform/document_store.h"

namespace platform {

// Holds the documents, versions and failure switches of a store whose operations complete through
// a queue. The set-up and inspection methods work on the members directly, so a write becomes
// visible to them only once its task has run. A document and its version share one key, and code
// that stores a document must raise its version too.
class FakeDocumentStore : public DocumentStore {
public:
    explicit FakeDocumentStore(engine::MainThreadQueue& queue) : queue_(queue) {}

    // ---- switches and set-up (failures apply to operations issued while they are set)
    void SetReadFailure(std::optional<Error> error) { readFailure_ = std::move(error); }
    // Passing nullopt turns the failure off again.
    void SetWriteFailure(std::optional<Error> error) { writeFailure_ = std::move(error); }
    void Put(const std::string& collection, const std::string& id, nlohmann::json fields);

    // ---- inspection
    std::optional<nlohmann::json> Get(const std::string& collection, const std::string& id) const;
    // Returns 0 for a document that was never stored.
    std::int64_t Version(const std::string& collection, const std::string& id) const;
    std::size_t DocumentCount() const { return documents_.size(); }
    int ReadCount() const { return readCount_; }
    int WriteCount() const { return writeCount_; }  // writes that were stored
    // JSON null until the first stored write; documents placed with Put do not appear here.
    const nlohmann::json& LastWritten() const { return lastWritten_; }

    // ---- DocumentStore
    void Read(const std::string& collection, const std::string& id, ReadCallback callback) override;
    void WriteVersion(const std::string& collection, const std::string& id, nlohmann::json fields,
                      ExpectedVersion expected, WriteCallback callback) override;

private:
    static std::string Key(const std::string& collection, const std::string& id) {
        // Collection "players" with id "7" gives "players/7".
        return collection + "/" + id;
    }

    // Held by reference, so the queue must outlive the store.
    engine::MainThreadQueue& queue_;
    std::map<std::string, nlohmann::json> documents_;
    std::map<std::string, std::int64_t> versions_;  // raised by every stored write
    std::optional<Error> readFailure_;
    std::optional<Error> writeFailure_;
    int readCount_ = 0;
    int writeCount_ = 0;
    nlohmann::json lastWritten_;
};

}  // namespace platform
