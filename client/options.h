// options: the desktop game's command line.
//   zedroad [--config FILE] [--server URL] [--offline] [--screenshot FILE --after SECONDS]
//           [--script FILE] [--size WxH] [--stats] [--no-vsync] [--log-stderr]
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "app/launcher.h"
#include "client/window.h"

namespace client {

struct ClientOptions {
    app::LaunchOptions launch;
    std::string screenshotPath;  // saved after `screenshotAfter` seconds of play, then the game quits
    float screenshotAfter = 0.0f;
    std::string scriptPath;  // console commands, one run per frame, answers on standard output
    WindowSize size;
    bool stats = false;  // prints frame rate and draw calls once a second
    bool vsync = true;
    bool logToStderr = false;  // the game's log lines also go to standard error
    // Above 0: every frame advances the game by this many seconds, however long it took, so a
    // benchmark plays the same frames in every run.
    float fixedFrameSeconds = 0.0f;
};

struct ParsedOptions {
    std::optional<ClientOptions> options;  // empty: exit with `exitCode`
    int exitCode = 0;
    std::string message;  // help or the error, for the terminal
};

ParsedOptions ParseOptions(int argc, const char* const* argv);

// "540x960" -> {540, 960}; nothing for anything else (both sides 1..16384).
std::optional<WindowSize> ParseSize(std::string_view text);

}  // namespace client
