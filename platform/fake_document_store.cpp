// fake_document_store: see the header. Every operation takes effect when its completion runs;
// the queue keeps the order of the calls, so a read after a write sees it.
#include "platform/fake_document_store.h"

namespace platform {

// Keeps documents and their version numbers in two maps under the same key. Put changes both at
// once, while Read and WriteVersion post tasks that look at the maps only when they run, with the
// failure switch captured at the call. A write must pass the failure, object and version checks,
// in that order, before it is stored. The tasks capture a raw this, so the store must outlive
// them.
void FakeDocumentStore::Put(const std::string& collection, const std::string& id, nlohmann::json fields) {
    const std::string key = Key(collection, id);
    documents_[key] = std::move(fields);
    ++versions_[key];
}

std::int64_t FakeDocumentStore::Version(const std::string& collection, const std::string& id) const {
    const auto found = versions_.find(Key(collection, id));
    // 0 matches the ExpectedVersion value for "no document yet", so the result can be passed
    // straight to WriteVersion.
    return found == versions_.end() ? 0 : found->second;
}

std::optional<nlohmann::json> FakeDocumentStore::Get(const std::string& collection,
                                                     const std::string& id) const {
    const auto found = documents_.find(Key(collection, id));
    if (found == documents_.end()) return std::nullopt;
    return found->second;
}

void FakeDocumentStore::Read(const std::string& collection, const std::string& id, ReadCallback callback) {
    queue_.Post([this, key = Key(collection, id), failure = readFailure_, callback = std::move(callback)] {
        // Counted when the task runs, failed reads included.
        ++readCount_;
        ReadResult result;
        if (failure) {
            result.error = failure;
        } else {
            // A missing document is still a successful read: ok is true, exists is false and
            // fields stays an empty object.
            result.ok = true;
            const auto found = documents_.find(key);
            if (found != documents_.end()) {
                result.exists = true;
                result.fields = found->second;
                result.version = versions_[key];
            }
        }
        callback(std::move(result));
    });
}

void FakeDocumentStore::WriteVersion(const std::string& collection, const std::string& id,
                                     nlohmann::json fields, ExpectedVersion expected,
                                     WriteCallback callback) {
    queue_.Post([this, key = Key(collection, id), fields = std::move(fields), failure = writeFailure_,
                 expected, callback = std::move(callback)]() mutable {
        if (failure) {
            callback(WriteFailed(*failure));
            return;
        }
        if (!fields.is_object()) {
            callback(WriteFailed(Error{"InvalidArgument", "a document must be a JSON object", {}}));
            return;
        }
        // Creates the entry at 0 for a document not yet stored, so an expected version of 0
        // matches a first write.
        std::int64_t& version = versions_[key];
        // With version 3 stored, expecting 2 is stale, while expecting 3 or nothing stores the
        // document as version 4.
        if (expected && *expected != version) {
            WriteResult stale = WriteFailed(Error{"DocumentError", "the document has changed", {}});
            stale.stale = true;
            // Gives the caller the current version, which a retry would have to expect.
            stale.version = version;
            callback(std::move(stale));
            return;
        }
        ++writeCount_;
        // Copied before the next line moves fields away.
        lastWritten_ = fields;
        documents_[key] = std::move(fields);
        WriteResult stored = WriteSucceeded();
        // Raises the stored version through the reference and reports the new value, 1 for a first
        // write.
        stored.version = ++version;
        callback(std::move(stored));
    });
}

}  // namespace platform
