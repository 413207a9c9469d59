// zedroad-server over PostgreSQL, the real program over a private schema of the database at
// ZEDROAD_BENCH_PG (dropped at the end), loopback only, each run bounded in time:
//  - GET /healthz, then "skorupdate" from many players at once (each upload answered after
//    its durable commit), then GET /healthz again, to see that the writes leave nothing behind;
//  - reads ("skorcekme", answered from the ranking kept in memory, and "friends_show", a query
//    each time) and uploads with 1, 2 and 4 server processes over the one database, with the
//    same number of players per process.
#include <benchmark/benchmark.h>
#include <httplib.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "bench/http_load.h"
#include "bench/upload_form.h"
#include "server/auth/tokens.h"
#include "server/storage/storage.h"
#include "tests/server/server_process.h"

namespace {

using server::testing::ServerProcess;

constexpr const char* kPath = "/mortavel.php";
constexpr int kDriverThreads = 8;
constexpr double kPhaseSeconds = 4;
constexpr int kUploadPlayers = 256;     // players uploading at once against one process
constexpr int kPlayersPerProcess = 16;  // in the runs with several processes
constexpr int kMostProcesses = 4;

struct Player {
    std::string uid;
    std::string token;
    std::string name;
};

std::string UploadBody(const Player& p, long score) {
    return bench::UploadForm(p.name, p.uid, std::to_string(score));
}

// ---- a private schema, the secret, the players, and server processes over them

class Database {
public:
    Database() {
        const char* pg = std::getenv("ZEDROAD_BENCH_PG");
        if (!pg || !*pg) return;
        std::string pattern = (std::filesystem::temp_directory_path() / "zedroad-pg-bench.XXXXXX").string();
        if (!mkdtemp(pattern.data())) {
            std::fprintf(stderr, "postgres_bench: no temporary directory\n");
            return;
        }
        dir = pattern;
        secretFile = dir + "/secret";
        std::ofstream(secretFile) << server::RandomHex(32) << "\n";
        auto base = server::OpenStorage(pg, 1);
        if (!base) {
            std::fprintf(stderr, "postgres_bench: %s\n", base.GetError().message.c_str());
            return;
        }
        admin = std::move(base.Value());
        schema = "bench_pg_" + server::RandomHex(6);  // a fixed prefix and hex: safe in the statement
        auto created =
            admin->Transact([&](server::SqlTransaction& tx) { return tx.Exec("CREATE SCHEMA " + schema); });
        if (!created) {
            std::fprintf(stderr, "postgres_bench: %s\n", created.GetError().message.c_str());
            return;
        }
        address = std::string(pg) + (std::string(pg).find('?') == std::string::npos ? "?" : "&") +
                  "options=-csearch_path%3D" + schema;
    }
    ~Database() {
        if (admin && !address.empty()) {
            (void)admin->Transact(
                [&](server::SqlTransaction& tx) { return tx.Exec("DROP SCHEMA " + schema + " CASCADE"); });
        }
        std::error_code ignored;
        if (!dir.empty()) std::filesystem::remove_all(dir, ignored);
    }

    bool Ready() const { return !address.empty(); }

    // The processes of the database cluster (its backends, autovacuum, checkpointer, ...).
    std::vector<pid_t> ClusterProcesses() {
        std::vector<pid_t> pids;
        (void)admin->Read([&](server::SqlTransaction& tx) -> server::Result<server::Ok> {
            auto rows = tx.Query("SELECT pid FROM pg_stat_activity");
            if (!rows) return rows.GetError();
            for (const server::SqlRow& row : *rows) pids.push_back(static_cast<pid_t>(row.Int(0)));
            return server::Ok{};
        });
        return pids;
    }

    // `count` server processes with `threads` threads each.
    std::vector<std::unique_ptr<ServerProcess>> StartServers(int count, int threads, std::string& error) {
        std::vector<std::unique_ptr<ServerProcess>> processes;
        for (int i = 0; i < count; ++i) {
            auto process = ServerProcess::Start(
                ZEDROAD_SERVER_BINARY,
                {"--db", address, "--secret-file", secretFile, "--threads", std::to_string(threads),
                 "--rate-limit", "0", "--accounts-per-hour", "0", "--quiet"},
                error);
            if (!process) return {};
            processes.push_back(std::move(process));
        }
        return processes;
    }

    // Players registered through the server at `port`, each a friend of the next, made once.
    const std::vector<Player>& Players(int port, std::size_t count) {
        while (players.size() < count) {
            httplib::Client client("127.0.0.1", port);
            auto session = client.Post("/v1/auth/anonymous", "", "application/json");
            if (!session || session->status != 200) break;
            auto json = nlohmann::json::parse(session->body, nullptr, false);
            Player p{json.value("uid", ""), json.value("idToken", ""),
                     "pgbench_" + std::to_string(players.size())};
            httplib::Headers auth = {{"Authorization", "Bearer " + p.token}};
            const char* type = "application/x-www-form-urlencoded";
            client.Post(
                kPath, auth,
                bench::EncodedForm({{"unity", "kayitolma"}, {"kullaniciadi", p.name}, {"score", "0"}}), type);
            client.Post(kPath, auth, UploadBody(p, 1), type);
            if (!players.empty()) {
                const Player& last = players.back();
                client.Post(
                    kPath, {{"Authorization", "Bearer " + last.token}},
                    bench::EncodedForm(
                        {{"unity", "friend_add"}, {"kullaniciadi", last.name}, {"friend_name", p.name}}),
                    type);
                client.Post(
                    kPath, auth,
                    bench::EncodedForm(
                        {{"unity", "friend_accept"}, {"kullaniciadi", p.name}, {"friend_name", last.name}}),
                    type);
            }
            players.push_back(p);
        }
        return players;
    }

    static Database& Get() {
        static Database database;
        return database;
    }

private:
    std::string dir;
    std::string secretFile;
    std::unique_ptr<server::Storage> admin;
    std::string schema;
    std::string address;
    std::vector<Player> players;
};

std::vector<int> PortsOf(const std::vector<std::unique_ptr<ServerProcess>>& processes) {
    std::vector<int> ports;
    for (const auto& process : processes) ports.push_back(process->Port());
    return ports;
}

// Requests per second of `next` over `connections` connections spread over the servers.
double Rate(const std::vector<int>& ports, std::size_t connections, const bench::NextRequest& next,
            benchmark::State& state) {
    bench::LoadFigures figures = bench::RunLoad(ports, connections, kDriverThreads,
                                                std::chrono::duration<double>(kPhaseSeconds), next);
    state.counters["failed"] += static_cast<double>(figures.failed);
    return figures.PerSecond();
}

// The processor time the process has used so far, in seconds.
double CpuSeconds(pid_t pid) {
    std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
    std::string text((std::istreambuf_iterator<char>(stat)), std::istreambuf_iterator<char>());
    if (text.rfind(')') == std::string::npos) return 0;           // gone meanwhile
    std::istringstream fields(text.substr(text.rfind(')') + 2));  // after the program's name
    std::string field;
    double ticks = 0;
    for (int k = 3; k <= 15 && fields >> field; ++k) {
        if (k >= 14) ticks += std::stod(field);  // utime, stime
    }
    return ticks / static_cast<double>(sysconf(_SC_CLK_TCK));
}

// The share of one processor the processes use over `seconds` while no request comes:
// threads left spinning in the server, or work the database does after a burst of writes.
double IdleLoad(const std::vector<pid_t>& pids, double seconds) {
    auto total = [&] {
        double sum = 0;
        for (pid_t pid : pids) sum += CpuSeconds(pid);
        return sum;
    };
    double before = total();
    std::this_thread::sleep_for(std::chrono::duration<double>(seconds));
    return (total() - before) / seconds;
}

bench::NextRequest Healthz() {
    return [request = bench::GetRequest("/healthz")](std::size_t) { return request; };
}

bench::NextRequest Uploads(const std::vector<Player>& players) {
    auto scores = std::make_shared<std::vector<long>>(players.size(), 1);
    return [&players, scores](std::size_t c) {
        return bench::FormRequest(kPath, players[c].token, UploadBody(players[c], ++(*scores)[c]));
    };
}

bench::NextRequest Named(const std::vector<Player>& players, const char* unity) {
    return [&players, unity](std::size_t c) {
        return bench::FormRequest(kPath, players[c].token,
                                  bench::EncodedForm({{"unity", unity}, {"kullaniciadi", players[c].name}}));
    };
}

// ---- one process: /healthz, uploads from many players, /healthz again

void BM_HealthzUploadsHealthz(benchmark::State& state) {
    Database& database = Database::Get();
    if (!database.Ready()) {
        state.SkipWithError("ZEDROAD_BENCH_PG is not set or not reachable");
        return;
    }
    const std::size_t connections = static_cast<std::size_t>(state.range(0));
    for (auto _ : state) {
        std::string error;
        // A thread per connection: the HTTP front gives each keep-alive connection one.
        auto processes = database.StartServers(1, static_cast<int>(connections) + 4, error);
        if (processes.empty()) {
            state.SkipWithError(error.c_str());
            return;
        }
        auto ports = PortsOf(processes);
        const auto& players = database.Players(ports[0], connections);
        if (players.size() < connections) {
            state.SkipWithError("the players could not be registered");
            return;
        }
        const std::vector<pid_t> server = {processes[0]->Pid()};
        state.counters["server_idle_cpu"] = IdleLoad(server, 1);
        double before = Rate(ports, connections, Healthz(), state);
        double uploads = Rate(ports, connections, Uploads(players), state);
        state.counters["server_idle_cpu_after"] = IdleLoad(server, 1);
        state.counters["db_cpu_after"] = IdleLoad(database.ClusterProcesses(), 1);
        double after = Rate(ports, connections, Healthz(), state);
        state.counters["healthz"] = before;
        state.counters["skorupdate"] = uploads;
        state.counters["healthz_after"] = after;
        state.counters["upload_share"] = before > 0 ? uploads / before : 0;
    }
}

BENCHMARK(BM_HealthzUploadsHealthz)
    ->Arg(16)
    ->Arg(64)
    ->Arg(kUploadPlayers)
    ->Iterations(1)
    ->UseRealTime()
    ->Unit(benchmark::kSecond);

// ---- 1, 2 and 4 processes over one database

void BM_Processes(benchmark::State& state) {
    static std::map<std::string, double> single;  // the figures of one process
    Database& database = Database::Get();
    if (!database.Ready()) {
        state.SkipWithError("ZEDROAD_BENCH_PG is not set or not reachable");
        return;
    }
    const int count = static_cast<int>(state.range(0));
    const std::size_t connections = static_cast<std::size_t>(kPlayersPerProcess * count);
    for (auto _ : state) {
        std::string error;
        auto processes = database.StartServers(count, kPlayersPerProcess + 4, error);
        if (processes.empty()) {
            state.SkipWithError(error.c_str());
            return;
        }
        auto ports = PortsOf(processes);
        const auto& players = database.Players(ports[0], kPlayersPerProcess * kMostProcesses);
        if (players.size() < connections) {
            state.SkipWithError("the players could not be registered");
            return;
        }
        struct Phase {
            const char* name;
            bench::NextRequest next;
        };
        for (const Phase& phase :
             {Phase{"skorcekme", Named(players, "skorcekme")},
              Phase{"friends_show", Named(players, "friends_show")}, Phase{"skorupdate", Uploads(players)}}) {
            double rate = Rate(ports, connections, phase.next, state);
            if (count == 1) single[phase.name] = rate;
            state.counters[phase.name] = rate;
            if (single[phase.name] > 0)
                state.counters[std::string(phase.name) + "_x"] = rate / single[phase.name];
        }
    }
}

BENCHMARK(BM_Processes)
    ->Arg(1)
    ->Arg(2)
    ->Arg(kMostProcesses)
    ->Iterations(1)
    ->UseRealTime()
    ->Unit(benchmark::kSecond);

}  // namespace
