// options: see the header.
#include "client/options.h"

#include <CLI/CLI.hpp>
#include <charconv>

namespace client {

namespace {

// Turns the command line into ClientOptions, or into an exit code and a message when the game
// should not start. CLI11 fills the fields; what it cannot judge is checked afterwards: the window
// size text, split and range-checked by the two helpers, and the sign of --after. The options are
// put in the result as the last step, so an early return leaves them empty.
constexpr int kMaxSide = 16384;

// The number must use up the whole text, so "960px" and an empty side are refused, and a value too
// large for int fails through ec.
std::optional<int> ParseSide(std::string_view text) {
    int value = 0;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (ec != std::errc() || end != text.data() + text.size() || value < 1 || value > kMaxSide)
        return std::nullopt;
    return value;
}

}  // namespace

std::optional<WindowSize> ParseSize(std::string_view text) {
    // The first x splits the text: in "540x960x2" the second side becomes "960x2", which ParseSide
    // refuses.
    const std::size_t x = text.find('x');
    if (x == std::string_view::npos) return std::nullopt;
    const std::optional<int> width = ParseSide(text.substr(0, x));
    const std::optional<int> height = ParseSide(text.substr(x + 1));
    if (!width || !height) return std::nullopt;
    return WindowSize{*width, *height};
}

ParsedOptions ParseOptions(int argc, const char* const* argv) {
    CLI::App app{"zedroad: the Zedroad game"};
    ClientOptions options;
    std::string size;
    bool noVsync = false;
    app.add_option("--config", options.launch.configPath, "settings file overriding content/settings.toml");
    app.add_option("--server", options.launch.serverUrl,
                   "address of a running zedroad-server (default: embedded)");
    app.add_flag("--offline", options.launch.fakeServices, "in-memory services: no server, nothing is kept");
    auto* shot =
        app.add_option("--screenshot", options.screenshotPath, "save a PNG of the window, then quit");
    // Given without --screenshot, this option is a parse error.
    app.add_option("--after", options.screenshotAfter, "seconds of play before the screenshot")->needs(shot);
    app.add_option("--script", options.scriptPath, "console commands to run, one per frame");
    app.add_option("--size", size, "window size WxH (default 540x960)");
    app.add_flag("--stats", options.stats, "print frames per second and draw calls once a second");
    app.add_flag("--no-vsync", noVsync, "do not wait for the display between frames");
    app.add_flag("--log-stderr", options.logToStderr, "also write the game's log to standard error");

    ParsedOptions parsed;
    try {
        app.parse(argc, argv);
    } catch (const CLI::ParseError& e) {
        // A request for help also arrives as a ParseError, with exit code 0, and then the message
        // is the help text.
        parsed.exitCode = e.get_exit_code();
        parsed.message = e.get_exit_code() == 0 ? app.help() : std::string(e.what());
        return parsed;
    }
    if (!size.empty()) {
        const std::optional<WindowSize> parsedSize = ParseSize(size);
        if (!parsedSize) {
            parsed.exitCode = 2;
            parsed.message = "--size: expected WIDTHxHEIGHT, got " + size;
            return parsed;
        }
        options.size = *parsedSize;
    }
    if (options.screenshotAfter < 0.0f) {
        parsed.exitCode = 2;
        parsed.message = "--after: seconds cannot be negative";
        return parsed;
    }
    options.vsync = !noVsync;
    parsed.options = std::move(options);
    return parsed;
}

}  // namespace client
