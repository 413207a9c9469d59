// A lean load driver for the server benchmarks: keep-alive HTTP/1.1 connections over
// loopback, each with one request in flight at a time (as one player's game sends them),
// spread over a few threads that each poll their connections with epoll.  The threads poll
// without sleeping: over loopback the sender of a reply pays for waking a sleeping receiver,
// so a driver that sleeps makes each answer cost the server more than it would across a
// network, and more the less busy the driver is (an empty poll yields before the next, so
// the poller's lock is not fought over either).  Give the driver cores of its own.  It runs
// for a fixed time, counts the answers and how much of its threads' time found nothing to do.
#pragma once

#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/epoll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <functional>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

namespace bench {

// The request connection `connection` sends next, head and body.
using NextRequest = std::function<std::string(std::size_t connection)>;

struct LoadFigures {
    long answered = 0;  // answers with status 200
    long failed = 0;    // other answers, and connections lost
    double seconds = 0;
    double idle = 0;  // the share of the driver threads' time spent in polls that found nothing

    double PerSecond() const { return seconds > 0 ? answered / seconds : 0; }
};

inline std::string GetRequest(std::string_view path) {
    return "GET " + std::string(path) + " HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n";
}

inline std::string FormRequest(std::string_view path, std::string_view token, std::string_view body) {
    return "POST " + std::string(path) + " HTTP/1.1\r\nHost: 127.0.0.1\r\nAuthorization: Bearer " +
           std::string(token) + "\r\nContent-Type: application/x-www-form-urlencoded\r\nContent-Length: " +
           std::to_string(body.size()) + "\r\n\r\n" + std::string(body);
}

namespace detail {

struct Connection {
    int fd = -1;
    std::size_t index = 0;
    int port = 0;
    std::string received;
};

inline int Connect(int port) {
    int fd = socket(AF_INET, SOCK_STREAM, 0);
    if (fd < 0) return -1;
    int yes = 1;
    setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &yes, sizeof yes);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(static_cast<std::uint16_t>(port));
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
        close(fd);
        return -1;
    }
    return fd;
}

inline bool SendAll(int fd, const std::string& bytes) {
    for (std::size_t sent = 0; sent < bytes.size();) {
        ssize_t n = send(fd, bytes.data() + sent, bytes.size() - sent, MSG_NOSIGNAL);
        if (n <= 0) return false;
        sent += static_cast<std::size_t>(n);
    }
    return true;
}

// The length of the first whole answer in `text` and its status, or 0 while it is partial.
inline std::size_t WholeAnswer(const std::string& text, int& status) {
    std::size_t headEnd = text.find("\r\n\r\n");
    if (headEnd == std::string::npos) return 0;
    status = text.size() > 12 ? std::atoi(text.c_str() + 9) : 0;
    std::size_t length = 0;
    for (std::size_t line = text.find("\r\n") + 2; line < headEnd; line = text.find("\r\n", line) + 2) {
        constexpr std::string_view kLength = "content-length:";
        bool match = true;
        for (std::size_t k = 0; k < kLength.size() && match; ++k)
            match = std::tolower(static_cast<unsigned char>(text[line + k])) == kLength[k];
        if (match) length = std::strtoul(text.c_str() + line + kLength.size(), nullptr, 10);
    }
    std::size_t total = headEnd + 4 + length;
    return text.size() >= total ? total : 0;
}

}  // namespace detail

// Opens `connections` connections, the c-th to ports[c % ports.size()], and keeps each busy
// with next(c) for `duration`, on `threads` threads.
inline LoadFigures RunLoad(const std::vector<int>& ports, std::size_t connections, int threads,
                           std::chrono::duration<double> duration, const NextRequest& next) {
    std::atomic<long> answered = 0;
    std::atomic<long> failed = 0;
    std::atomic<long> idleNanoseconds = 0;
    auto start = std::chrono::steady_clock::now();
    auto end = start + std::chrono::duration_cast<std::chrono::steady_clock::duration>(duration);
    std::vector<std::thread> drivers;
    for (int t = 0; t < threads; ++t) {
        drivers.emplace_back([&, t] {
            int poller = epoll_create1(0);
            std::vector<detail::Connection> mine;
            for (std::size_t c = static_cast<std::size_t>(t); c < connections;
                 c += static_cast<std::size_t>(threads))
                mine.push_back({detail::Connect(ports[c % ports.size()]), c, ports[c % ports.size()], {}});
            for (detail::Connection& connection : mine) {
                if (connection.fd < 0 || !detail::SendAll(connection.fd, next(connection.index))) {
                    failed++;
                    continue;
                }
                epoll_event event{EPOLLIN, {.ptr = &connection}};
                epoll_ctl(poller, EPOLL_CTL_ADD, connection.fd, &event);
            }
            long ok = 0, bad = 0;
            std::chrono::steady_clock::duration idle{};
            epoll_event events[64];
            char buffer[16384];
            for (auto now = std::chrono::steady_clock::now(); now < end;) {
                int ready = epoll_wait(poller, events, 64, 0);
                auto polled = std::chrono::steady_clock::now();
                if (ready <= 0) {
                    idle += polled - now;
                    std::this_thread::yield();  // not at once into the poller's lock again
                }
                now = polled;
                for (int e = 0; e < ready; ++e) {
                    auto& connection = *static_cast<detail::Connection*>(events[e].data.ptr);
                    ssize_t got = recv(connection.fd, buffer, sizeof buffer, 0);
                    if (got <= 0) {
                        // The server ends a keep-alive connection after so many requests, as
                        // it may: a client connects again and sends its next request.
                        epoll_ctl(poller, EPOLL_CTL_DEL, connection.fd, nullptr);
                        close(connection.fd);
                        connection.received.clear();
                        connection.fd = detail::Connect(connection.port);
                        if (connection.fd < 0 || !detail::SendAll(connection.fd, next(connection.index))) {
                            ++bad;
                            continue;
                        }
                        epoll_event event{EPOLLIN, {.ptr = &connection}};
                        epoll_ctl(poller, EPOLL_CTL_ADD, connection.fd, &event);
                        continue;
                    }
                    connection.received.append(buffer, static_cast<std::size_t>(got));
                    int status = 0;
                    std::size_t whole = detail::WholeAnswer(connection.received, status);
                    if (whole == 0) continue;
                    connection.received.erase(0, whole);
                    ++(status == 200 ? ok : bad);
                    if (std::chrono::steady_clock::now() < end &&
                        !detail::SendAll(connection.fd, next(connection.index))) {
                        ++bad;
                        epoll_ctl(poller, EPOLL_CTL_DEL, connection.fd, nullptr);
                    }
                }
            }
            answered += ok;
            failed += bad;
            idleNanoseconds += std::chrono::duration_cast<std::chrono::nanoseconds>(idle).count();
            for (detail::Connection& connection : mine) {
                if (connection.fd >= 0) close(connection.fd);
            }
            close(poller);
        });
    }
    for (auto& driver : drivers) driver.join();
    LoadFigures figures;
    figures.answered = answered;
    figures.failed = failed;
    figures.seconds = std::chrono::duration<double>(end - start).count();
    if (threads > 0 && figures.seconds > 0)
        figures.idle = static_cast<double>(idleNanoseconds) * 1e-9 / (figures.seconds * threads);
    return figures;
}

}  // namespace bench
