// zedroad-server-load: bounded load against a zedroad-server on loopback, for
// bench/server_load.sh.  Every mode runs for a fixed time and a fixed number of connections.
//
//   server_load URL seed N          registers N players (sign-up, name, statistics)
//   server_load URL caller NAME     registers one player; prints "TOKEN NAME UID"
//   server_load URL games N SECONDS N games, each on its own keep-alive connection, poll
//                                   "versus_show" every 3 s and upload every 30 s; a separate
//                                   prober asks /healthz every 10 ms
//   server_load URL abuse SLOW IDLE SECONDS
//                                   SLOW clients send a header line every 2 s, IDLE
//                                   connections send nothing (both reconnect when closed);
//                                   the prober as above
// Figures are printed as "name value" lines.  Only 127.0.0.1 is accepted as the target.
#include <algorithm>
#include <atomic>
#include <boost/asio.hpp>
#include <boost/asio/experimental/as_tuple.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/http.hpp>
#include <chrono>
#include <cstdio>
#include <mutex>
#include <nlohmann/json.hpp>
#include <optional>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "server/http/http_front.h"

namespace {

namespace asio = boost::asio;
namespace beast = boost::beast;
namespace http = boost::beast::http;
using tcp = asio::ip::tcp;
using SteadyClock = std::chrono::steady_clock;
using namespace std::chrono_literals;

constexpr auto kTuple = asio::experimental::as_tuple(asio::use_awaitable);
constexpr const char* kPath = "/mortavel.php";
constexpr auto kPollPeriod = 3s;
constexpr auto kUploadPeriod = 30s;
constexpr auto kProbePeriod = 10ms;
constexpr auto kSlowLinePeriod = 2s;
constexpr auto kRequestTimeout = 10s;
constexpr int kSetupConcurrency = 128;
constexpr int kThreads = 4;

tcp::endpoint target;

struct Player {
    std::string token;
    std::string name;
    std::string uid;
};

std::string UploadForm(const Player& p, int score) {
    return "unity=skorupdate&kullaniciadi=" + p.name + "&score=" + std::to_string(score) +
           "&playtime=125.5%20min&user_language=English&diamond=10&health=150&attack=20&defense=7"
           "&bullet_multiple=2&attack_speed=0.8&damage2x=1&which_car=3&which_hat=2&offline_pts=45"
           "&offline_w=4&offline_l=1&km=12.5&user_id=" +
           p.uid;
}

// Latencies in milliseconds, and errors, from any thread.
struct Figures {
    std::mutex mutex;
    std::vector<double> latencies;
    std::atomic<long> errors{0};
    std::atomic<long> requests{0};

    void Add(double ms, bool ok) {
        requests++;
        if (!ok) errors++;
        std::lock_guard lock(mutex);
        latencies.push_back(ms);
    }
    void Print(const char* prefix) {
        std::sort(latencies.begin(), latencies.end());
        auto at = [&](double p) {
            return latencies.empty() ? 0.0 : latencies[static_cast<std::size_t>(p * (latencies.size() - 1))];
        };
        std::printf("%s_requests %ld\n%s_errors %ld\n%s_p50_ms %.2f\n%s_p99_ms %.2f\n%s_max_ms %.2f\n",
                    prefix, requests.load(), prefix, errors.load(), prefix, at(0.5), prefix, at(0.99), prefix,
                    at(1.0));
    }
};

// One keep-alive connection that sends requests one after another, reconnecting after a close.
class Connection {
public:
    explicit Connection(asio::any_io_executor executor) : stream(executor) {}

    struct Reply {
        int status = 0;  // 0: no reply (connection failed)
        std::string body;
    };

    // By value: a coroutine keeps its own copies of what it is given.
    asio::awaitable<Reply> Send(http::verb method, std::string path, std::string body, std::string token) {
        for (int attempt = 0; attempt < 2; ++attempt) {
            if (!open) {
                stream.expires_after(kRequestTimeout);
                auto [error] = co_await stream.async_connect(target, kTuple);
                if (error) co_return Reply{};
                stream.socket().set_option(tcp::no_delay(true));
                open = true;
            }
            http::request<http::string_body> request{method, path, 11};
            request.set(http::field::host, "127.0.0.1");
            if (!token.empty()) request.set(http::field::authorization, "Bearer " + token);
            if (method == http::verb::post) {
                request.set(http::field::content_type, "application/x-www-form-urlencoded");
                request.body() = body;
            }
            request.prepare_payload();
            stream.expires_after(kRequestTimeout);
            auto [writeError, written] = co_await http::async_write(stream, request, kTuple);
            http::response<http::string_body> response;
            beast::error_code readError;
            if (!writeError)
                std::tie(readError, written) = co_await http::async_read(stream, buffer, response, kTuple);
            if (writeError || readError) {
                // A keep-alive connection the server closed meanwhile: once more on a new one.
                Close();
                continue;
            }
            if (!response.keep_alive()) Close();
            co_return Reply{static_cast<int>(response.result_int()), std::move(response.body())};
        }
        co_return Reply{};
    }

    void Close() {
        beast::error_code ignored;
        stream.socket().close(ignored);
        buffer.clear();
        open = false;
    }

private:
    beast::tcp_stream stream;
    beast::flat_buffer buffer;
    bool open = false;
};

asio::awaitable<std::optional<Player>> Register(Connection& c, const std::string& name) {
    auto session = co_await c.Send(http::verb::post, "/v1/auth/anonymous", "", "");
    if (session.status != 200) co_return std::nullopt;
    auto json = nlohmann::json::parse(session.body, nullptr, false);
    if (json.is_discarded()) co_return std::nullopt;
    Player p{json.value("idToken", ""), name, json.value("uid", "")};
    auto named = co_await c.Send(http::verb::post, kPath, "unity=kayitolma&kullaniciadi=" + name + "&score=0",
                                 p.token);
    if (named.status != 200 || named.body != "ok") {
        std::fprintf(stderr, "server_load: registering %s: %d %s\n", name.c_str(), named.status,
                     named.body.c_str());
        co_return std::nullopt;
    }
    auto uploaded = co_await c.Send(http::verb::post, kPath, UploadForm(p, 1), p.token);
    if (uploaded.status != 200) {
        std::fprintf(stderr, "server_load: uploading for %s: %d %s\n", name.c_str(), uploaded.status,
                     uploaded.body.c_str());
        co_return std::nullopt;
    }
    co_return p;
}

// Runs body on kThreads threads until it and all it started are done.  Each coroutine gets a
// strand of its own: a stream and its deadline timer must not run on two threads at once.
template <class Body>
void RunLoop(Body body) {
    asio::io_context io;
    body(io);
    std::vector<std::thread> threads;
    for (int i = 0; i < kThreads; ++i) threads.emplace_back([&] { io.run(); });
    for (auto& t : threads) t.join();
}

// Registers count players named stem_RUN_0 ... with kSetupConcurrency connections; RUN tells
// this run's players from those of earlier runs on the same database.
std::vector<Player> RegisterMany(const std::string& base, int count, long& failures) {
    std::string stem = base + "_" + std::to_string(std::random_device{}() % 1000000);
    std::vector<std::optional<Player>> made(count);
    std::atomic<int> next{0};
    RunLoop([&](asio::io_context& io) {
        for (int w = 0; w < std::min(count, kSetupConcurrency); ++w) {
            asio::co_spawn(
                asio::make_strand(io),
                [&]() -> asio::awaitable<void> {
                    Connection c(co_await asio::this_coro::executor);
                    for (int i = next++; i < count; i = next++)
                        made[i] = co_await Register(c, stem + "_" + std::to_string(i));
                },
                asio::detached);
        }
    });
    std::vector<Player> players;
    failures = 0;
    for (auto& p : made) {
        if (p)
            players.push_back(*p);
        else
            ++failures;
    }
    return players;
}

asio::awaitable<void> Probe(SteadyClock::time_point end, Figures& figures) {
    auto executor = co_await asio::this_coro::executor;
    Connection c(executor);
    asio::steady_timer timer(executor);
    while (SteadyClock::now() < end) {
        auto before = SteadyClock::now();
        auto reply = co_await c.Send(http::verb::get, "/healthz", "", "");
        figures.Add(std::chrono::duration<double, std::milli>(SteadyClock::now() - before).count(),
                    reply.status == 200);
        timer.expires_after(kProbePeriod);
        co_await timer.async_wait(kTuple);
    }
}

asio::awaitable<void> Game(const Player& p, SteadyClock::time_point start, SteadyClock::time_point end,
                           Figures& figures) {
    auto executor = co_await asio::this_coro::executor;
    Connection c(executor);
    asio::steady_timer timer(executor);
    std::string poll = "unity=versus_show&kullaniciadi=" + p.name;
    auto nextPoll = start;
    auto nextUpload = start + std::chrono::milliseconds(kUploadPeriod) *
                                  static_cast<int>(std::hash<std::string>{}(p.name) % 1000) / 1000;
    int score = 1;
    while (true) {
        auto due = std::min(nextPoll, nextUpload);
        if (due >= end) break;
        timer.expires_at(due);
        co_await timer.async_wait(kTuple);
        bool upload = nextUpload <= nextPoll;
        auto before = SteadyClock::now();
        std::string body = upload ? UploadForm(p, ++score) : poll;
        auto reply = co_await c.Send(http::verb::post, kPath, body, p.token);
        figures.Add(std::chrono::duration<double, std::milli>(SteadyClock::now() - before).count(),
                    reply.status == 200);
        (upload ? nextUpload : nextPoll) += upload ? kUploadPeriod : kPollPeriod;
    }
}

int Games(int count, int seconds) {
    long failures = 0;
    auto setupStart = SteadyClock::now();
    std::vector<Player> players = RegisterMany("game", count, failures);
    std::printf("games_setup_s %.1f\ngames_setup_failures %ld\n",
                std::chrono::duration<double>(SteadyClock::now() - setupStart).count(), failures);
    Figures games;
    Figures prober;
    auto start = SteadyClock::now() + 1s;
    auto end = start + std::chrono::seconds(seconds);
    std::mt19937 random(7);
    RunLoop([&](asio::io_context& io) {
        for (const Player& p : players) {
            // Polls spread over the period, as real games started at different moments.
            auto offset = std::chrono::milliseconds(random() % 3000);
            asio::co_spawn(asio::make_strand(io), Game(p, start + offset, end, games), asio::detached);
        }
        asio::co_spawn(asio::make_strand(io), Probe(end, prober), asio::detached);
    });
    std::printf("games %zu\ngames_seconds %d\n", players.size(), seconds);
    games.Print("games");
    prober.Print("prober");
    return games.errors > 0 || prober.errors > 0 ? 1 : 0;
}

// Connects s to the target; on failure waits a tenth of a second on timer and answers false.
asio::awaitable<bool> ConnectOrPause(tcp::socket& s, asio::steady_timer& timer) {
    auto [error] = co_await s.async_connect(target, kTuple);
    if (!error) co_return true;
    timer.expires_after(100ms);
    co_await timer.async_wait(kTuple);
    co_return false;
}

// A client that sends a head a line at a time; it starts over whenever the server closes it.
asio::awaitable<void> SlowHeader(SteadyClock::time_point end, std::atomic<long>& closes) {
    auto executor = co_await asio::this_coro::executor;
    asio::steady_timer timer(executor);
    while (SteadyClock::now() < end) {
        tcp::socket s(executor);
        if (!co_await ConnectOrPause(s, timer)) continue;
        std::string line = "GET /healthz HTTP/1.1\r\n";
        for (int i = 0; SteadyClock::now() < end; ++i) {
            auto [writeError, n] = co_await asio::async_write(s, asio::buffer(line), kTuple);
            if (writeError) break;
            line = "X-Slow-" + std::to_string(i) + ": y\r\n";
            timer.expires_after(kSlowLinePeriod);
            co_await timer.async_wait(kTuple);
        }
        closes++;
    }
}

// A connection that sends nothing; it reconnects when the server closes it.
asio::awaitable<void> Idle(SteadyClock::time_point end, std::atomic<long>& closes) {
    auto executor = co_await asio::this_coro::executor;
    asio::steady_timer timer(executor);
    while (SteadyClock::now() < end) {
        tcp::socket s(executor);
        if (!co_await ConnectOrPause(s, timer)) continue;
        char byte;
        timer.expires_at(end);
        timer.async_wait([&s](beast::error_code) {
            beast::error_code ignored;
            s.close(ignored);
        });
        co_await s.async_read_some(asio::buffer(&byte, 1), kTuple);
        timer.cancel();
        closes++;
    }
}

int Abuse(int slow, int idle, int seconds) {
    Figures prober;
    std::atomic<long> slowCloses{0};
    std::atomic<long> idleCloses{0};
    auto end = SteadyClock::now() + std::chrono::seconds(seconds);
    RunLoop([&](asio::io_context& io) {
        for (int i = 0; i < slow; ++i)
            asio::co_spawn(asio::make_strand(io), SlowHeader(end, slowCloses), asio::detached);
        for (int i = 0; i < idle; ++i)
            asio::co_spawn(asio::make_strand(io), Idle(end, idleCloses), asio::detached);
        asio::co_spawn(
            asio::make_strand(io),
            [&]() -> asio::awaitable<void> {
                asio::steady_timer settle(co_await asio::this_coro::executor);
                settle.expires_after(1s);  // the abusers connect first
                co_await settle.async_wait(kTuple);
                co_await Probe(end, prober);
            },
            asio::detached);
    });
    std::printf("slow_clients %d\nidle_connections %d\nabuse_seconds %d\n", slow, idle, seconds);
    std::printf("slow_connections_closed %ld\nidle_connections_closed %ld\n", slowCloses.load(),
                idleCloses.load());
    prober.Print("prober");
    return prober.errors > 0 ? 1 : 0;
}

}  // namespace

int main(int argc, char** argv) {
    std::vector<std::string> args(argv + 1, argv + argc);
    std::string url = args.empty() ? "" : args[0];
    const std::string prefix = "http://127.0.0.1:";
    if (args.size() < 2 || url.rfind(prefix, 0) != 0) {
        std::fprintf(stderr, "usage: server_load http://127.0.0.1:PORT seed|caller|games|abuse ...\n");
        return 2;
    }
    target = tcp::endpoint(asio::ip::make_address("127.0.0.1"),
                           static_cast<unsigned short>(std::stoi(url.substr(prefix.size()))));
    server::RaiseOpenFileLimit();
    auto number = [&](std::size_t i, int fallback) {
        return args.size() > i ? std::stoi(args[i]) : fallback;
    };
    const std::string& mode = args[1];
    if (mode == "seed") {
        long failures = 0;
        RegisterMany("seed", number(2, 100000), failures);
        std::printf("seed_failures %ld\n", failures);
        return failures > 0 ? 1 : 0;
    }
    if (mode == "caller") {
        long failures = 0;
        auto players = RegisterMany(args.size() > 2 ? args[2] : "caller", 1, failures);
        if (players.empty()) return 1;
        std::printf("%s %s %s\n", players[0].token.c_str(), players[0].name.c_str(), players[0].uid.c_str());
        return 0;
    }
    if (mode == "games") return Games(number(2, 10000), number(3, 60));
    if (mode == "abuse") return Abuse(number(2, 1000), number(3, 1000), number(4, 20));
    std::fprintf(stderr, "server_load: unknown mode %s\n", mode.c_str());
    return 2;
}
