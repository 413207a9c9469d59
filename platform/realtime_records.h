// realtime_records: the realtime database: raw JSON written under a path such as "users/<uid>".
#pragma once

#include <functional>
#include <string>

#include "platform/error.h"

namespace platform {

using RecordCallback = std::function<void(WriteResult)>;

class RealtimeRecords {
public:
    virtual ~RealtimeRecords() = default;

    // Replaces the whole node at `path` with `rawJson`.
    virtual void WriteRaw(const std::string& path, std::string rawJson, RecordCallback callback) = 0;
};

}  // namespace platform
