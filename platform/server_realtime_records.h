// server_realtime_records: RealtimeRecords over zedroad-server's /v1/records.
#pragma once

#include "engine/main_thread_queue.h"
#include "platform/auth_service.h"
#include "platform/realtime_records.h"
#include "platform/server_api.h"

namespace platform {

class ServerRealtimeRecords : public RealtimeRecords {
public:
    ServerRealtimeRecords(HttpClient& http, AuthService& auth, engine::MainThreadQueue& queue,
                          std::string baseUrl);

    void WriteRaw(const std::string& path, std::string rawJson, RecordCallback callback) override;

private:
    // A 401 refreshes the token once and sends the record again.
    void Send(std::string urlPath, std::string rawJson, RecordCallback callback, bool retried);
    ServerApi api_;
    AuthService& auth_;
    engine::MainThreadQueue& queue_;
    AliveToken alive_ = MakeAliveToken();
};

}  // namespace platform
