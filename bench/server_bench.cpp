// Requests per second of the game server's form protocol over loopback: "skorupdate",
// "skorcekme", "friends_show", "versus_show" and "Search_Battle" with 100,000 registered
// players, beside GET /healthz, the static ceiling of the same HTTP front.  Then a bounded
// load run: 1,000 players polling "versus_show" every 3 seconds while uploading scores, for
// a fixed 30 seconds, reporting errors, lost uploads and latencies.
#include <benchmark/benchmark.h>
#include <httplib.h>
#include <stdlib.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "bench/upload_form.h"
#include "server/auth/tokens.h"
#include "server/clock.h"
#include "server/protocol/players.h"
#include "server/server.h"
#include "server/storage/storage.h"

namespace {

using namespace std::chrono_literals;
using server::protocol::PlayerStats;
using SteadyClock = std::chrono::steady_clock;

constexpr int kSeededPlayers = 100000;
// Must divide kSeededPlayers, since Seed always runs whole batches: 100000 / 5000 gives 20
// transactions.
constexpr int kSeedBatch = 5000;
// Used three ways that belong together: the seeded server's thread count, the number of callers,
// and the larger thread count each request benchmark registers.
constexpr int kBenchThreads = 8;
constexpr int kFriends = 20;
// Counted among the kFriends mates, so it has an effect only up to that number.
constexpr int kChallengers = 5;
constexpr const char* kPath = "/mortavel.php";
constexpr const char* kFormType = "application/x-www-form-urlencoded";

// ---- a server over a SQLite file in a temporary directory, or over a private schema of
// the PostgreSQL database at ZEDROAD_BENCH_PG (dropped at the end)

class BenchServer {
public:
    explicit BenchServer(int threads) {
        std::string pattern = (std::filesystem::temp_directory_path() / "zedroad-bench.XXXXXX").string();
        dir = mkdtemp(pattern.data()) ? pattern : std::string(".");
        // The temporary stream closes at the end of the statement, so the secret is on disk before
        // Start hands its path to the server.
        std::ofstream(dir + "/secret") << server::RandomHex(32) << "\n";
        options.database = DatabaseAddress();
        options.secretFile = dir + "/secret";
        options.threads = threads;
        options.rateLimit = 0;        // every simulated player comes from 127.0.0.1
        options.accountsPerHour = 0;  // and makes its account there
        options.logToStderr = false;
    }
    // The server goes first, so that nothing is using the schema or the directory when they are
    // removed. The result of the drop is ignored: a schema whose creation failed is not there to
    // drop.
    ~BenchServer() {
        Stop();
        if (admin) {
            (void)admin->Transact(
                [&](server::SqlTransaction& tx) { return tx.Exec("DROP SCHEMA " + schema + " CASCADE"); });
        }
        std::error_code ignored;
        std::filesystem::remove_all(dir, ignored);
    }

    // On failure the server pointer stays null. NewClient dereferences it, so clients may be made
    // only between a successful Start and Stop.
    bool Start() {
        auto started = server::Server::Start(options);
        if (!started) return false;
        running = std::move(started.Value());
        return true;
    }
    void Stop() { running.reset(); }

    std::unique_ptr<httplib::Client> NewClient() const {
        auto client = std::make_unique<httplib::Client>(running->Host(), running->Port());
        client->set_keep_alive(true);
        client->set_tcp_nodelay(true);  // else each POST waits out a delayed ACK
        return client;
    }

    // Direct access to the database while the server is stopped (seeding, checking).
    std::unique_ptr<server::Storage> OpenDatabase() const {
        auto storage = server::OpenStorage(options.database, 1);
        return storage ? std::move(storage.Value()) : nullptr;
    }

    // Filled once by the constructor and read by both Start and OpenDatabase, which is why seeding
    // and checking reach the same database as the server.
    server::ServerOptions options;

private:
    // Runs inside the constructor after dir is set, because the SQLite file lives there. With
    // PostgreSQL it also opens the admin connection and creates the schema. Failure is not
    // reported here but carried in the returned address.
    std::string DatabaseAddress() {
        const char* pg = std::getenv("ZEDROAD_BENCH_PG");
        if (!pg || !*pg) return "sqlite:" + dir + "/zedroad.db";
        auto base = server::OpenStorage(pg, 1);
        if (!base) return "unreachable:";
        admin = std::move(base.Value());
        schema = "bench_" + server::RandomHex(6);  // a fixed prefix and hex: safe in the statement
        if (!admin->Transact(
                [&](server::SqlTransaction& tx) { return tx.Exec("CREATE SCHEMA " + schema); })) {
            return "unreachable:";
        }
        // Each connection opened with this address gets the schema as its search_path, so
        // unqualified table names resolve inside it. %3D is an encoded "=", and an address that
        // already has a query part is extended with "&" instead of "?".
        return std::string(pg) + (std::string(pg).find('?') == std::string::npos ? "?" : "&") +
               "options=-csearch_path%3D" + schema;
    }

    std::string dir;
    // Null with SQLite. With PostgreSQL it stays open on the plain address for the object's whole
    // life, as the destructor needs it to drop the schema.
    std::unique_ptr<server::Storage> admin;
    std::string schema;
    std::unique_ptr<server::Server> running;
};

// ---- protocol requests

struct Caller {
    std::string uid;
    std::string token;
    std::string name;
};

// The token travels with each request and not with the connection, so one client can speak for
// many players in turn. Set-up and DrivePlayers both depend on this.
httplib::Result Send(httplib::Client& client, const Caller& caller, const std::string& body) {
    return client.Post(kPath, {{"Authorization", "Bearer " + caller.token}}, body, kFormType);
}

// A result without a response, such as a refused connection, tests false and must be caught before
// status is read. Only the status is judged, not the body.
bool Ok(const httplib::Result& result) {
    return result && result->status == 200;
}

// std::to_string writes six decimals, so 2 goes out as "2.000000". Whole scores survive the trip
// exactly, which the comparison after the load run needs.
std::string Upload(const Caller& caller, double score) {
    return bench::UploadForm(caller.name, caller.uid, std::to_string(score));
}

std::string Named(const char* unity, const Caller& caller) {
    return bench::EncodedForm({{"unity", unity}, {"kullaniciadi", caller.name}});
}

std::string WithFriend(const char* unity, const Caller& caller, const std::string& other) {
    return bench::EncodedForm({{"unity", unity}, {"kullaniciadi", caller.name}, {"friend_name", other}});
}

// A new account registered under `name`, with its statistics uploaded.
std::optional<Caller> SignUpAndRegister(httplib::Client& client, const std::string& name) {
    auto session = client.Post("/v1/auth/anonymous", "", "application/json");
    if (!Ok(session)) return std::nullopt;
    // With exceptions turned off, a malformed body comes back as a discarded value, tested on the
    // next line.
    auto json = nlohmann::json::parse(session->body, nullptr, false);
    if (json.is_discarded()) return std::nullopt;
    Caller caller{json.value("uid", ""), json.value("idToken", ""), name};
    if (!Ok(Send(client, caller,
                 bench::EncodedForm({{"unity", "kayitolma"}, {"kullaniciadi", name}, {"score", "0"}})))) {
        return std::nullopt;
    }
    // Score 1 is the baseline of the load run: DrivePlayers counts up from it, and lastStored
    // starts with it.
    if (!Ok(Send(client, caller, Upload(caller, 1)))) return std::nullopt;
    return caller;
}

// ---- the 100,000-player server

struct SeededServer {
    BenchServer bench{kBenchThreads};
    std::vector<Caller> callers;  // one per benchmark thread, so threads do not share a row
    // Set only after every set-up step has succeeded. Each early return leaves it false, perhaps
    // with callers partly filled, so test it before using them.
    bool ready = false;

    SeededServer() {
        // Seeding comes first because direct database access is meant for a stopped server. Seed's
        // storage handle is already gone when Start runs.
        if (!Seed() || !bench.Start()) return;
        auto client = bench.NewClient();
        for (int c = 0; c < kBenchThreads; ++c) {
            auto me = SignUpAndRegister(*client, "bench_caller_" + std::to_string(c));
            if (!me) return;
            callers.push_back(*me);
        }
        // Friends of every caller, some of them challenging it; asked and accepted over HTTP.
        for (int i = 0; i < kFriends; ++i) {
            auto mate = SignUpAndRegister(*client, "bench_friend_" + std::to_string(i));
            if (!mate) return;
            for (const Caller& caller : callers) {
                // The chain stops at the first failure and keeps the order of add, accept,
                // challenge. Each of the 8 callers ends up with 20 friends, of whom numbers 0 to 4
                // have also challenged it.
                if (!Ok(Send(*client, caller, WithFriend("friend_add", caller, mate->name))) ||
                    !Ok(Send(*client, *mate, WithFriend("friend_accept", *mate, caller.name))) ||
                    (i < kChallengers &&
                     !Ok(Send(*client, *mate, WithFriend("versus_add", *mate, caller.name))))) {
                    return;
                }
            }
        }
        ready = true;
    }

    // The players are written straight into the database before the server starts: going
    // through HTTP would spend minutes on set-up alone.
    bool Seed() {
        auto storage = bench.OpenDatabase();
        if (!storage) return false;
        for (int first = 0; first < kSeededPlayers; first += kSeedBatch) {
            auto done = storage->Transact([&](server::SqlTransaction& tx) -> server::Result<server::Ok> {
                for (int i = first; i < first + kSeedBatch; ++i) {
                    std::string name = "seed_" + std::to_string(i);
                    PlayerStats stats;
                    // 1000003 is a prime above the player count, so all the scores differ and do
                    // not follow insertion order: player 200 gets 1583800 % 1000003 = 583797. The
                    // largest product, 99999 * 7919, still fits a 32-bit int.
                    stats.score = (i * 7919) % 1000003;
                    // This product passes the range of int near the end (99999 * 104729 is over 10
                    // billion), hence the long long. Values repeat every 10007 players, so ties
                    // occur here, unlike in the scores.
                    stats.offlinePts = static_cast<double>((static_cast<long long>(i) * 104729) % 10007);
                    stats.health = 100 + i % 50;
                    auto registered = server::protocol::RegisterPlayer(
                        tx, "seed-uid-" + std::to_string(i), name, stats.score, server::NowSeconds());
                    if (!registered) return registered.GetError();
                    auto uploaded =
                        server::protocol::UploadStats(tx, name, stats, server::protocol::RandomMatchKey());
                    if (!uploaded) return uploaded;
                }
                return server::Ok{};
            });
            if (!done) return false;
        }
        return true;
    }

    // Built on the first call, while other benchmark threads wait for the static's initialisation,
    // then shared by all the request benchmarks. Its destructor cleans up at process exit.
    static SeededServer& Get() {
        static SeededServer instance;
        return instance;
    }
};

// Sends one request per iteration from this benchmark thread's own connection.
template <class MakeRequest>
void RunRequests(benchmark::State& state, MakeRequest makeRequest) {
    // Fetched before the loop, so the long set-up of the first call stays out of the measured
    // time.
    SeededServer& seeded = SeededServer::Get();
    if (!seeded.ready) {
        state.SkipWithError("the seeded server did not start");
        return;
    }
    auto client = seeded.bench.NewClient();
    for (auto _ : state) {
        // With the registered thread counts the index is already 0 to 7. The remainder keeps it in
        // range should a larger count be added.
        httplib::Result result = makeRequest(*client, seeded.callers[state.thread_index() % kBenchThreads]);
        if (!Ok(result)) {
            state.SkipWithError("a request failed");
            // SkipWithError only marks the run as failed, so the loop has to be left by hand.
            break;
        }
        benchmark::DoNotOptimize(result->body.data());
    }
    state.SetItemsProcessed(state.iterations());
}

void BM_Healthz(benchmark::State& state) {
    RunRequests(state, [](httplib::Client& client, const Caller&) { return client.Get("/healthz"); });
}

void BM_Skorupdate(benchmark::State& state) {
    // Local to each thread and captured by reference, so it keeps rising over the iterations and
    // each upload differs from the one before.
    double score = 0;
    RunRequests(state, [&](httplib::Client& client, const Caller& caller) {
        return Send(client, caller, Upload(caller, ++score));
    });
}

void BM_Skorcekme(benchmark::State& state) {
    // The same for every caller, so it is built once outside the timed loop. The other form
    // benchmarks encode their body in every iteration and include that cost.
    std::string body = bench::EncodedForm({{"unity", "skorcekme"}});
    RunRequests(state,
                [&](httplib::Client& client, const Caller& caller) { return Send(client, caller, body); });
}

void BM_FriendsShow(benchmark::State& state) {
    RunRequests(state, [](httplib::Client& client, const Caller& caller) {
        return Send(client, caller, Named("friends_show", caller));
    });
}

void BM_VersusShow(benchmark::State& state) {
    RunRequests(state, [](httplib::Client& client, const Caller& caller) {
        return Send(client, caller, Named("versus_show", caller));
    });
}

void BM_SearchBattle(benchmark::State& state) {
    RunRequests(state, [](httplib::Client& client, const Caller& caller) {
        return Send(client, caller, Named("Search_Battle", caller));
    });
}

// Real time, because a client thread spends much of a request waiting on its socket, which CPU
// time would not show.
BENCHMARK(BM_Healthz)->UseRealTime()->Threads(1)->Threads(kBenchThreads);
BENCHMARK(BM_Skorupdate)->UseRealTime()->Threads(1)->Threads(kBenchThreads);
BENCHMARK(BM_Skorcekme)->UseRealTime()->Threads(1)->Threads(kBenchThreads);
BENCHMARK(BM_FriendsShow)->UseRealTime()->Threads(1)->Threads(kBenchThreads);
BENCHMARK(BM_VersusShow)->UseRealTime()->Threads(1)->Threads(kBenchThreads);
BENCHMARK(BM_SearchBattle)->UseRealTime()->Threads(1)->Threads(kBenchThreads);

// ---- bounded load: 1,000 players polling every 3 seconds while uploading

constexpr int kLoadPlayers = 1000;
constexpr int kLoadConnections = 25;  // each carries 40 players; the server has a thread for each
constexpr auto kPollPeriod = 3s;
constexpr auto kLoadDuration = 30s;
// Pairs are taken from the front of the player list, so twice this number must not exceed
// kLoadPlayers.
constexpr int kChallengePairs = 100;

// The counters are shared by all driver threads and so are atomic. Latencies are gathered in one
// vector per driver and merged after the join, which needs no lock.
struct LoadFigures {
    std::atomic<long> requests{0};
    std::atomic<long> errors{0};
    std::vector<double> latenciesMs;  // filled after the run
};

// One connection's players: poll, upload, and remember the last upload the server took.
void DrivePlayers(BenchServer& bench, const std::vector<Caller>& players, std::size_t first,
                  std::size_t count, SteadyClock::time_point start, std::vector<double>& lastStored,
                  std::vector<double>& latencies, LoadFigures& figures) {
    auto client = bench.NewClient();
    std::vector<SteadyClock::time_point> due(count);
    // The division is in whole seconds: of 40 players, 0 to 13 begin at the start, 14 to 26 one
    // second later and 27 to 39 two seconds later.
    for (std::size_t k = 0; k < count; ++k) due[k] = start + kPollPeriod * k / count;
    std::vector<double> sent(count, 1);
    auto end = start + kLoadDuration;
    // Failed requests are timed and counted as well. The latencies vector belongs to this thread
    // alone.
    auto timed = [&](const Caller& caller, const std::string& body) {
        auto before = SteadyClock::now();
        bool ok = Ok(Send(*client, caller, body));
        latencies.push_back(std::chrono::duration<double, std::milli>(SteadyClock::now() - before).count());
        figures.requests++;
        if (!ok) figures.errors++;
        return ok;
    };
    for (;;) {
        // The players share one connection, so their requests run one after another, earliest due
        // first. If replies are slow, the next due time has already passed, sleep_until returns at
        // once and the backlog is worked off, even beyond the end.
        auto next = std::min_element(due.begin(), due.end());
        if (*next >= end) break;
        std::this_thread::sleep_until(*next);
        std::size_t k = next - due.begin();
        const Caller& player = players[first + k];
        timed(player, Named("versus_show", player));
        // Raised before sending and kept after a failure, so a player's uploads never repeat a
        // score: ten rounds send 2 to 11.
        sent[k] += 1;
        // Drivers write to separate ranges of lastStored, and the vector is not resized while they
        // run, so no lock is needed. After a failed upload the earlier accepted score stays the
        // expected one.
        if (timed(player, Upload(player, sent[k]))) lastStored[first + k] = sent[k];
        *next += kPollPeriod;
    }
}

void BM_VersusPollingLoad(benchmark::State& state) {
    for (auto _ : state) {
        BenchServer bench(kLoadConnections + 8);
        if (!bench.Start()) {
            state.SkipWithError("the server did not start");
            return;
        }
        std::vector<Caller> players;
        {
            // Scoped to this block, so the set-up connection is closed before the load begins.
            auto client = bench.NewClient();
            for (int i = 0; i < kLoadPlayers; ++i) {
                auto player = SignUpAndRegister(*client, "load_" + std::to_string(i));
                if (!player) {
                    state.SkipWithError("set-up failed");
                    return;
                }
                players.push_back(*player);
            }
            // Some players have a friend's challenge open, so their polls answer with a name.
            for (int i = 0; i + 1 < 2 * kChallengePairs; i += 2) {
                // Neighbours form pairs, (0,1) up to (198,199). The even one sends the challenge,
                // so it is the odd one that has been challenged.
                const Caller& a = players[i];
                const Caller& b = players[i + 1];
                if (!Ok(Send(*client, a, WithFriend("friend_add", a, b.name))) ||
                    !Ok(Send(*client, b, WithFriend("friend_accept", b, a.name))) ||
                    !Ok(Send(*client, a, WithFriend("versus_add", a, b.name)))) {
                    state.SkipWithError("set-up failed");
                    return;
                }
            }
        }

        LoadFigures figures;
        std::vector<double> lastStored(kLoadPlayers, 1);
        std::vector<std::vector<double>> latencies(kLoadConnections);
        std::vector<std::thread> drivers;
        // Slightly in the future, to let the driver threads start before the first request is due.
        auto start = SteadyClock::now() + 100ms;
        // Must divide evenly, as a remainder would leave the last players without a driver.
        std::size_t perConnection = kLoadPlayers / kLoadConnections;
        for (int c = 0; c < kLoadConnections; ++c) {
            // std::thread copies its arguments, hence the reference wrappers. Everything referred
            // to must outlive the join below.
            drivers.emplace_back(DrivePlayers, std::ref(bench), std::cref(players), c * perConnection,
                                 perConnection, start, std::ref(lastStored), std::ref(latencies[c]),
                                 std::ref(figures));
        }
        for (auto& driver : drivers) driver.join();
        // Only after the join, as the drivers still talk to the server, and before the database is
        // opened directly.
        bench.Stop();

        // Every upload the server answered with 200 must be the stored score.
        long lost = 0;
        auto storage = bench.OpenDatabase();
        auto checked = storage->Transact([&](server::SqlTransaction& tx) -> server::Result<server::Ok> {
            for (int i = 0; i < kLoadPlayers; ++i) {
                auto rows = tx.Query("SELECT score FROM player_scores WHERE name = $1", {players[i].name});
                if (!rows) return rows.GetError();
                // A missing row counts as lost too. Exact comparison of doubles works because the
                // scores are small whole numbers.
                if (rows->empty() || std::stod(rows->front().Text(0)) != lastStored[i]) ++lost;
            }
            return server::Ok{};
        });
        // If the check itself fails, every player is reported as lost, so an unread database
        // cannot pass for a good result.
        if (!checked) lost = kLoadPlayers;

        for (auto& part : latencies)
            figures.latenciesMs.insert(figures.latenciesMs.end(), part.begin(), part.end());
        std::sort(figures.latenciesMs.begin(), figures.latenciesMs.end());
        auto percentile = [&](double p) {
            // Without samples, size() - 1 would wrap around. Otherwise the index is rounded down:
            // with 20,000 samples, 0.99 * 19999 picks index 19799, and 1.0 picks the last, the
            // maximum.
            if (figures.latenciesMs.empty()) return 0.0;
            return figures.latenciesMs[static_cast<std::size_t>(p * (figures.latenciesMs.size() - 1))];
        };
        state.counters["players"] = kLoadPlayers;
        state.counters["requests"] = static_cast<double>(figures.requests);
        // Divided by the planned duration, not the elapsed time. Each player has ten due times of
        // two requests, so 20,000 requests give about 667 per second however slowly the server
        // replies, and slowness shows in the latencies instead.
        state.counters["req_per_s"] =
            static_cast<double>(figures.requests) / std::chrono::duration<double>(kLoadDuration).count();
        state.counters["errors"] = static_cast<double>(figures.errors);
        state.counters["lost_uploads"] = static_cast<double>(lost);
        state.counters["p50_ms"] = percentile(0.50);
        state.counters["p99_ms"] = percentile(0.99);
        state.counters["max_ms"] = percentile(1.0);
    }
}

// One iteration, as each builds a server, signs up all the players and runs the full load. The
// reported time covers all of that, so the results to read are the counters.
BENCHMARK(BM_VersusPollingLoad)->Iterations(1)->UseRealTime()->Unit(benchmark::kSecond);

}  // namespace
