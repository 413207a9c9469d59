// app: the desktop game's life: window and interface up, a loading screen while the game (and
// the embedded server) starts and until the sign-in panel or the player record is there, then
// one frame after another (OS events -> interface or scene input, the game's frame, the 3D view,
// the widgets) until the window closes or the game quits; a readable error screen when the
// game cannot start.
#pragma once

#include "client/options.h"

namespace client {

// Runs the game; the process exit code (0, or 1 when the game could not start).
int RunApp(const ClientOptions& options);

}  // namespace client
