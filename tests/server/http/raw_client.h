// A raw HTTP client over a loopback socket for the front's tests: it sends bytes exactly
// as given and reads whatever the server answers, so malformed and slow requests can be made.
#pragma once

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <string>

namespace server::testing {

inline constexpr auto kPatience =
    std::chrono::seconds(5);  // how long a client waits for anything before giving up

// A raw client socket: what it sends goes out byte for byte, and it reads whatever comes.
class RawClient {
public:
    explicit RawClient(int port) {
        fd = socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_port = htons(static_cast<uint16_t>(port));
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        connected = connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
    }
    ~RawClient() { close(fd); }
    RawClient(const RawClient&) = delete;
    RawClient& operator=(const RawClient&) = delete;

    void Send(const std::string& bytes) const { (void)send(fd, bytes.data(), bytes.size(), MSG_NOSIGNAL); }

    // Reads until the server closes the connection (or kPatience passes): all it sent.
    std::string ReadToClose() {
        std::string got;
        auto deadline = std::chrono::steady_clock::now() + kPatience;
        while (std::chrono::steady_clock::now() < deadline) {
            if (!WaitReadable(deadline)) break;
            char chunk[4096];
            ssize_t n = recv(fd, chunk, sizeof chunk, 0);
            if (n <= 0) {
                closedByServer = true;
                break;
            }
            got.append(chunk, static_cast<std::size_t>(n));
        }
        return got;
    }

    // Reads one whole reply (head and Content-Length body) and leaves the connection open.
    std::string ReadReply() {
        std::string got;
        auto deadline = std::chrono::steady_clock::now() + kPatience;
        while (WaitReadable(deadline)) {
            char chunk[4096];
            ssize_t n = recv(fd, chunk, sizeof chunk, 0);
            if (n <= 0) break;
            got.append(chunk, static_cast<std::size_t>(n));
            std::size_t end = got.find("\r\n\r\n");
            if (end == std::string::npos) continue;
            std::size_t length = got.find("Content-Length: ");
            std::size_t want = length == std::string::npos ? 0 : std::stoul(got.substr(length + 16));
            if (got.size() >= end + 4 + want) break;
        }
        return got;
    }

    bool connected = false;
    bool closedByServer = false;

private:
    bool WaitReadable(std::chrono::steady_clock::time_point deadline) const {
        auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline -
                                                                          std::chrono::steady_clock::now());
        pollfd p{fd, POLLIN, 0};
        return left.count() > 0 && poll(&p, 1, static_cast<int>(left.count())) > 0;
    }
    int fd = -1;
};

inline int StatusOf(const std::string& reply) {
    if (reply.rfind("HTTP/1.1 ", 0) != 0) return 0;
    return std::stoi(reply.substr(9, 3));
}

}  // namespace server::testing
