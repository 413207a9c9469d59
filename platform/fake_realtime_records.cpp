// fake_realtime_records: see the header.
#include "platform/fake_realtime_records.h"

namespace platform {

// Stores raw text by path when the posted task runs; the failure switch is captured at the call,
// and a failed write leaves records and count unchanged.
void FakeRealtimeRecords::WriteRaw(const std::string& path, std::string rawJson, RecordCallback callback) {
    queue_.Post([this, path, rawJson = std::move(rawJson), failure = writeFailure_,
                 callback = std::move(callback)]() mutable {
        if (failure) {
            callback(WriteFailed(*failure));
            return;
        }
        ++writeCount_;
        // Copied before the next line moves the text away.
        lastRaw_ = rawJson;
        records_[path] = std::move(rawJson);
        callback(WriteSucceeded());
    });
}

}  // namespace platform
