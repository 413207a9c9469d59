// console: the line console of zedroad-sim and of the window's --script. One command per line
// in, its answer out, so a script or a test plays the game the way a person would (frames,
// clicks, typing, taps, keys, record).
//
// Every command answers exactly one line, except `log` and `tree` (zero or more lines).
// Bad commands and arguments answer "error: ..." and change nothing.
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/log.h"
#include "game/scene/game_session.h"

namespace app {

class Console {
public:
    explicit Console(game::GameSession& session);

    // Runs one command line; returns its answer lines.
    std::vector<std::string> Execute(std::string_view line);
    // True once `quit` ran.
    bool finished() const { return finished_; }

private:
    using Args = std::vector<std::string>;
    using Handler = std::vector<std::string> (Console::*)(const Args&, std::string_view rest);

    struct Command {
        std::string_view name;
        Handler handler;
    };
    static const Command kCommands[];

    std::vector<std::string> Advance(const Args& args, std::string_view rest);
    std::vector<std::string> Frames(const Args& args, std::string_view rest);
    std::vector<std::string> Click(const Args& args, std::string_view rest);
    std::vector<std::string> Type(const Args& args, std::string_view rest);
    std::vector<std::string> Slide(const Args& args, std::string_view rest);
    std::vector<std::string> TapCommand(const Args& args, std::string_view rest);
    std::vector<std::string> Key(const Args& args, std::string_view rest);
    std::vector<std::string> Pointer(const Args& args, std::string_view rest);
    std::vector<std::string> App(const Args& args, std::string_view rest);
    std::vector<std::string> Get(const Args& args, std::string_view rest);
    std::vector<std::string> Set(const Args& args, std::string_view rest);
    std::vector<std::string> Dump(const Args& args, std::string_view rest);
    std::vector<std::string> TextCommand(const Args& args, std::string_view rest);
    std::vector<std::string> Shown(const Args& args, std::string_view rest);
    std::vector<std::string> Find(const Args& args, std::string_view rest);
    std::vector<std::string> Tree(const Args& args, std::string_view rest);
    std::vector<std::string> Call(const Args& args, std::string_view rest);
    std::vector<std::string> LogCommand(const Args& args, std::string_view rest);
    std::vector<std::string> CultureCommand(const Args& args, std::string_view rest);
    std::vector<std::string> Seed(const Args& args, std::string_view rest);
    std::vector<std::string> TimeScale(const Args& args, std::string_view rest);
    std::vector<std::string> Quit(const Args& args, std::string_view rest);

    // Runs `count` frames of `1 / fps` seconds, letting outside operations complete between frames.
    void RunFrames(long count, float fps);

    game::GameSession& session_;
    engine::CaptureSink log_;
    bool finished_ = false;
};

}  // namespace app
