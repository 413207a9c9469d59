// fake_realtime_records: in-memory RealtimeRecords keeping the raw text written at each path.
#pragma once

#include <map>

#include "engine/main_thread_queue.h"
#include "platform/realtime_records.h"

namespace platform {

// Keeps the latest raw text for each path, with a switch that makes writes fail. Records, count
// and last text change together when a write's task runs, not at the call.
class FakeRealtimeRecords : public RealtimeRecords {
public:
    explicit FakeRealtimeRecords(engine::MainThreadQueue& queue) : queue_(queue) {}

    // Applies to writes issued from now on; nullopt lets them succeed again.
    void SetWriteFailure(std::optional<Error> error) { writeFailure_ = std::move(error); }

    const std::map<std::string, std::string>& Records() const { return records_; }
    int WriteCount() const { return writeCount_; }
    // Empty until a write has been stored.
    const std::string& LastRaw() const { return lastRaw_; }

    void WriteRaw(const std::string& path, std::string rawJson, RecordCallback callback) override;

private:
    engine::MainThreadQueue& queue_;
    std::map<std::string, std::string> records_;
    std::optional<Error> writeFailure_;
    int writeCount_ = 0;
    std::string lastRaw_;
};

}  // namespace platform
