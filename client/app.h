// app: the desktop game's life: window and interface up, a loading screen while the game (and
// the embedded server) starts and until the sign-in panel or the player record is there, then
// one frame after another (OS events -> interface or scene input, the game's frame, the 3D view,
// the widgets) until the window closes or the game quits; a readable error screen when the
// game cannot start.
#pragma once

#include <cstddef>
#include <functional>

#include "client/options.h"

namespace game {
class GameSession;
}

namespace client {

// What one frame cost, for a benchmark driving the window.
struct FrameReport {
    float frameSeconds = 0.0f;  // the whole frame, wall clock
    float gameSeconds = 0.0f;   // the game's own frame (logic)
    float drawSeconds = 0.0f;   // the world, the interface and the swap
    int sceneDrawCalls = 0;
    int interfaceDrawCalls = 0;
    std::size_t shapes = 0;
    std::size_t widgets = 0;
};
// Called after every frame once the game runs; returning false closes the window.
using FrameHook = std::function<bool(game::GameSession& session, const FrameReport& frame)>;

// Runs the game; the process exit code (0, or 1 when the game could not start).
int RunApp(const ClientOptions& options, FrameHook hook = {});

}  // namespace client
