// game_session: one running game: settings, outside services (zedroad-server clients or
// in-memory fakes), the scene built from content, and the frame step. The desktop game and the
// headless console both run the game through this, so they run the same code.
#pragma once

#include <chrono>
#include <memory>
#include <string>

#include "engine/scene.h"
#include "game/config/config.h"
#include "platform/services.h"

namespace game {

struct SessionOptions {
    Config config;
    // Base address of zedroad-server's /v1 API ("http://127.0.0.1:8470"); empty: in-memory fakes.
    std::string serverOrigin;
};

class GameSession {
public:
    // Builds the scene and begins play; answers null with `error` set when the settings are unusable.
    static std::unique_ptr<GameSession> Create(SessionOptions options, std::string& error);
    ~GameSession();

    engine::Scene& scene() { return *scene_; }
    const Config& config() const { return config_; }
    platform::Services& services() { return services_; }
    // The fakes when the session runs without a server, else null.
    platform::FakeServices* fakes() { return fakes_.get(); }

    // One frame: outside transfers advanced (never blocking), then the scene's frame.
    void Frame(float realDeltaSeconds);

    // Advances outside transfers until none is in flight or the timeout passes; true when idle.
    // Only for the console and for shutting down: the game itself never waits.
    bool WaitForOutside(std::chrono::milliseconds timeout);

    // Quits the game (the quit save runs) and waits, at most `flushTimeout`, for the outside
    // operations it started to complete.
    void Quit(std::chrono::milliseconds flushTimeout);

private:
    GameSession() = default;
    bool OutsideBusy() const;

    Config config_;
    std::unique_ptr<engine::Scene> scene_;
    std::unique_ptr<platform::ServerServices> server_;
    std::unique_ptr<platform::FakeServices> fakes_;
    platform::Services services_;
};

}  // namespace game
