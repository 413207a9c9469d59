// zedroad-server run as a child process on a free loopback port, for the tests and the
// benchmarks that run several server processes over one database.  The program prints
// "listening on http://HOST:PORT" once it serves; the port is read from that line.
#pragma once

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <memory>
#include <string>
#include <vector>

namespace server::testing {

class ServerProcess {
public:
    // Starts `binary` with `arguments` and "--listen 127.0.0.1:0"; null, with the reason in
    // `error`, when it does not report its port within `wait`.
    static std::unique_ptr<ServerProcess> Start(const std::string& binary, std::vector<std::string> arguments,
                                                std::string& error,
                                                std::chrono::milliseconds wait = std::chrono::seconds(20)) {
        arguments.insert(arguments.begin(), {binary, "--listen", "127.0.0.1:0"});
        std::vector<char*> argv;
        for (std::string& argument : arguments) argv.push_back(argument.data());
        argv.push_back(nullptr);
        int out[2];
        if (pipe(out) != 0) {
            error = "no pipe";
            return nullptr;
        }
        posix_spawn_file_actions_t files;
        posix_spawn_file_actions_init(&files);
        posix_spawn_file_actions_addopen(&files, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
        posix_spawn_file_actions_adddup2(&files, out[1], STDOUT_FILENO);
        posix_spawn_file_actions_addclose(&files, out[0]);
        std::unique_ptr<ServerProcess> process(new ServerProcess());
        int spawned = posix_spawn(&process->pid, binary.c_str(), &files, nullptr, argv.data(), environ);
        posix_spawn_file_actions_destroy(&files);
        close(out[1]);
        process->output = out[0];
        if (spawned != 0) {
            process->pid = 0;
            error = "cannot start " + binary;
            return nullptr;
        }
        process->port = process->ReadPort(wait);
        if (process->port <= 0) {
            error = binary + " did not report its port; it said: \"" + process->said + "\"";
            return nullptr;
        }
        return process;
    }

    // Stops the server as an operator would (SIGTERM) and waits for it.
    ~ServerProcess() {
        if (pid > 0) {
            kill(pid, SIGTERM);
            int status = 0;
            waitpid(pid, &status, 0);
        }
        if (output >= 0) close(output);
    }

    int Port() const { return port; }
    pid_t Pid() const { return pid; }

private:
    ServerProcess() = default;

    int ReadPort(std::chrono::milliseconds wait) {
        constexpr std::string_view kPrefix = "listening on http://";
        auto until = std::chrono::steady_clock::now() + wait;
        while (said.find('\n') == std::string::npos) {
            auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
                until - std::chrono::steady_clock::now());
            pollfd readable{output, POLLIN, 0};
            if (left.count() <= 0 || poll(&readable, 1, static_cast<int>(left.count())) <= 0) return -1;
            char buffer[256];
            ssize_t got = read(output, buffer, sizeof buffer);
            if (got <= 0) return -1;
            said.append(buffer, static_cast<std::size_t>(got));
        }
        std::size_t at = said.find(kPrefix);
        std::size_t colon = at == std::string::npos ? at : said.find(':', at + kPrefix.size());
        if (colon == std::string::npos) return -1;
        return std::atoi(said.c_str() + colon + 1);
    }

    pid_t pid = 0;
    int output = -1;
    int port = -1;
    std::string said;  // what it printed before its port
};

}  // namespace server::testing
