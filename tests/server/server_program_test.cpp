// zedroad-server as a program: SIGTERM stops accepting, lets the request in flight finish
// and exits 0.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <thread>

#include "http/raw_client.h"
#include "test_backends.h"

namespace server {
namespace {

using namespace std::chrono_literals;
using server::testing::RawClient;
using server::testing::StatusOf;

// The program is built beside the tests: build/<preset>/server/zedroad-server.
std::string ServerBinary() {
    std::error_code error;
    auto self = std::filesystem::read_symlink("/proc/self/exe", error);
    return (self.parent_path().parent_path() / "server" / "zedroad-server").string();
}

// The server started with its stdout on a pipe; the port is read from its first line.
struct RunningProgram {
    pid_t pid = -1;
    int port = 0;

    explicit RunningProgram(const server::testing::TempDir& dir) {
        int out[2];
        if (pipe(out) != 0) return;
        pid = fork();
        if (pid == 0) {
            dup2(out[1], STDOUT_FILENO);
            close(out[0]);
            std::string db = "sqlite:" + dir.File("zedroad.db");
            std::string secret = dir.File("secret");
            std::string binary = ServerBinary();
            execl(binary.c_str(), binary.c_str(), "--listen", "127.0.0.1:0", "--db", db.c_str(),
                  "--secret-file", secret.c_str(), "--quiet", static_cast<char*>(nullptr));
            _exit(127);
        }
        close(out[1]);
        FILE* lines = fdopen(out[0], "r");
        char line[256] = {};
        if (lines && std::fgets(line, sizeof line, lines)) {
            std::string text = line;
            std::size_t colon = text.rfind(':');
            if (text.rfind("listening on", 0) == 0 && colon != std::string::npos)
                port = std::stoi(text.substr(colon + 1));
        }
        if (lines) std::fclose(lines);
    }

    // The exit status once the program ended, or -1.
    int Wait() {
        int status = 0;
        if (waitpid(pid, &status, 0) != pid || !WIFEXITED(status)) return -1;
        pid = -1;
        return WEXITSTATUS(status);
    }

    ~RunningProgram() {
        if (pid > 0) {
            kill(pid, SIGKILL);
            waitpid(pid, nullptr, 0);
        }
    }
};

TEST(ServerProgram, SigtermFinishesTheRequestInFlightAndExitsZero) {
    if (!std::filesystem::exists(ServerBinary())) GTEST_SKIP() << "zedroad-server is not built";
    server::testing::TempDir dir;
    RunningProgram program(dir);
    ASSERT_GT(program.port, 0);

    std::string body = R"({"refreshToken":"not-a-token"})";
    RawClient inFlight(program.port);
    inFlight.Send("POST /v1/auth/refresh HTTP/1.1\r\nContent-Type: application/json\r\nContent-Length: " +
                  std::to_string(body.size()) + "\r\n\r\n" + body.substr(0, 5));
    std::this_thread::sleep_for(100ms);  // the head is in: the request is in flight
    ASSERT_EQ(kill(program.pid, SIGTERM), 0);
    std::this_thread::sleep_for(200ms);
    EXPECT_FALSE(RawClient(program.port).connected);  // no longer accepting

    inFlight.Send(body.substr(5));
    std::string reply = inFlight.ReadToClose();
    EXPECT_EQ(StatusOf(reply), 401) << reply;
    EXPECT_NE(reply.find("Connection: close\r\n"), std::string::npos) << reply;
    EXPECT_EQ(program.Wait(), 0);
}

}  // namespace
}  // namespace server
