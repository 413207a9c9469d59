// zedroad-server: the game server as a program.  Parses the command line, starts the server
// and serves until SIGINT or SIGTERM; `zedroad-server backup ...` copies a database instead.
#include <CLI/CLI.hpp>
#include <csignal>
#include <cstdio>
#include <string>

#include "server/backup.h"
#include "server/server.h"

namespace {

// "HOST:PORT" into its parts; false when it is not of that form.
bool SplitListen(const std::string& listen, std::string& host, int& port) {
    std::size_t colon = listen.rfind(':');
    if (colon == std::string::npos || colon == 0) return false;
    try {
        std::size_t used = 0;
        port = std::stoi(listen.substr(colon + 1), &used);
        if (used != listen.size() - colon - 1 || port < 0 || port > 65535) return false;
    } catch (const std::exception&) {
        return false;
    }
    host = listen.substr(0, colon);
    if (host.size() > 2 && host.front() == '[' && host.back() == ']') host = host.substr(1, host.size() - 2);
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc > 1 && std::string(argv[1]) == "backup") return server::RunBackupCommand(argc - 1, argv + 1);

    server::ServerOptions options;
    std::string listen = "127.0.0.1:8470";
    bool quiet = false;

    CLI::App app{"zedroad-server: the Zedroad game server (accounts, player documents, records)"};
    app.add_option("--listen", listen, "address and port to listen on, HOST:PORT (port 0: any free port)")
        ->capture_default_str();
    app.add_option("--db", options.database, "database: sqlite:PATH or postgresql://...")
        ->capture_default_str();
    app.add_option("--max-body", options.maxBodyBytes, "largest accepted request body, in bytes")
        ->capture_default_str()
        ->check(CLI::PositiveNumber);
    app.add_option("--threads", options.threads, "HTTP worker threads (also PostgreSQL connections)")
        ->capture_default_str()
        ->check(CLI::Range(1, 1024));
    app.add_option("--secret-file", options.secretFile,
                   "file holding the token signing secret (created when absent); default: "
                   "ZEDROAD_SERVER_SECRET, else <db>.secret beside a SQLite database");
    app.add_flag("--dev-identity", options.devIdentity,
                 "switch on the development identity provider (/v1/dev/...): anyone can then sign in "
                 "as any games-platform player or Google address, so never on a deployed server");
    app.add_option("--rate-limit", options.rateLimit,
                   "form protocol requests per second per client address, bursts of twice that; 0: off")
        ->capture_default_str()
        ->check(CLI::NonNegativeNumber);
    app.add_option("--accounts-per-hour", options.accountsPerHour,
                   "new accounts per client address per hour, in bursts of as many; 0: off")
        ->capture_default_str()
        ->check(CLI::NonNegativeNumber);
    app.add_flag("--quiet", quiet, "no log lines on standard error");
    CLI11_PARSE(app, argc, argv);

    if (!SplitListen(listen, options.host, options.port)) {
        std::fprintf(stderr, "zedroad-server: --listen must be HOST:PORT, got \"%s\"\n", listen.c_str());
        return 2;
    }
    options.logToStderr = !quiet;

    // The signals are blocked before any thread starts, so only sigwait below receives them.
    sigset_t stopSignals;
    sigemptyset(&stopSignals);
    sigaddset(&stopSignals, SIGINT);
    sigaddset(&stopSignals, SIGTERM);
    pthread_sigmask(SIG_BLOCK, &stopSignals, nullptr);

    auto started = server::Server::Start(options);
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
    return 0;
}
