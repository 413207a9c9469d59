// zedroad-sim: the game with no window. Reads console commands line by line from standard input
// (or --script FILE) and prints each answer, so scripts and tests play the real game.
#include <CLI/CLI.hpp>
#include <fstream>
#include <iostream>
#include <string>

#include "app/console.h"
#include "app/launcher.h"
#include "engine/log.h"

// Parses the options, launches a session and feeds it to one console, a line at a time, until the
// console reports it is finished or the input ends. A launch that yields no session, or a script
// that cannot be opened, ends with exit code 1 and a message on standard error, which keeps
// standard output for answers.
int main(int argc, char** argv) {
    CLI::App app{"zedroad-sim: the Zedroad game driven by a line console"};
    app::LaunchOptions options;
    std::string scriptPath;
    bool echoLog = false;
    app.add_option("--script", scriptPath, "read commands from FILE instead of standard input");
    app.add_option("--config", options.configPath, "settings file overriding content/settings.toml");
    app.add_option("--server", options.serverUrl,
                   "protocol address of a running zedroad-server (default: embedded)");
    app.add_flag("--offline", options.fakeServices, "in-memory services: no server, nothing is kept");
    app.add_flag("--log-stderr", echoLog, "also write the game's log to standard error");
    // The macro returns from main itself on --help or a bad option, so no game is started then.
    CLI11_PARSE(app, argc, argv);

    engine::StderrSink stderrSink;
    // Added ahead of StartGame so that log lines written during the launch are echoed too.
    if (echoLog) engine::Log::AddSink(&stderrSink);

    std::string error;
    app::Launch launch = app::StartGame(options, error);
    if (!launch.session) {
        std::cerr << "zedroad-sim: " << error << "\n";
        return 1;
    }

    std::ifstream script;
    if (!scriptPath.empty()) {
        script.open(scriptPath);
        if (!script) {
            std::cerr << "zedroad-sim: cannot read " << scriptPath << "\n";
            return 1;
        }
    }
    std::istream& in = scriptPath.empty() ? std::cin : script;

    app::Console console(*launch.session);
    std::string line;
    // finished() is tested first, so no further line is awaited once a command has ended the game.
    while (!console.finished() && std::getline(in, line)) {
        // Only a '#' in the first column marks a comment; " # x" goes to Execute.
        if (line.empty() || line[0] == '#') continue;
        for (const std::string& answer : console.Execute(line)) std::cout << answer << "\n";
        // Flushed per command, so a program driving this through a pipe can read the answers
        // before sending more.
        std::cout.flush();
    }
    // Input that ran out without ending the game still gets a quit, whose answers are not printed.
    if (!console.finished()) console.Execute("quit");
    if (echoLog) engine::Log::RemoveSink(&stderrSink);
    return 0;
}
