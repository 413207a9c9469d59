// zedroad-server: the game server as a program.  Reads its settings (command line, environment,
// config file), starts the server and serves until SIGINT or SIGTERM, then stops gracefully:
// no new connections, the requests in flight finished, the queued writes flushed, exit 0.
// `zedroad-server backup ...` copies a database instead.
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <string>
#include <vector>

#include "server/backup.h"
#include "server/server.h"
#include "server/server_settings.h"

int main(int argc, char** argv) {
    if (argc > 1 && std::string(argv[1]) == "backup") return server::RunBackupCommand(argc - 1, argv + 1);
    std::vector<std::string> args(argv + 1, argv + argc);
    server::ParsedSettings settings = server::ParseServerSettings(
        args, [](const char* name) { return std::getenv(name); }, std::cout, std::cerr);
    if (settings.exitCode) return *settings.exitCode;

    // The signals are blocked before any thread starts, so only sigwait below receives them.
    sigset_t stopSignals;
    sigemptyset(&stopSignals);
    sigaddset(&stopSignals, SIGINT);
    sigaddset(&stopSignals, SIGTERM);
    pthread_sigmask(SIG_BLOCK, &stopSignals, nullptr);

    auto started = server::Server::Start(settings.options);
    if (!started) {
        std::fprintf(stderr, "zedroad-server: %s\n", started.GetError().message.c_str());
        return 1;
    }
    std::printf("listening on %s\n", started.Value()->BaseUrl().c_str());
    std::fflush(stdout);

    int received = 0;
    sigwait(&stopSignals, &received);
    std::fprintf(stderr, "zedroad-server: stopping\n");
    started.Value()->Stop();
    started.Value().reset();  // the storage flushes its queued writes as it closes
    return 0;
}
