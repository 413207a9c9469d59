// zedroad-server over PostgreSQL, the real program over a private schema of the database at
// ZEDROAD_BENCH_PG (dropped at the end), loopback only, each run bounded in time:
//  - GET /healthz, then "skorupdate" from many players at once (each upload answered after
//    its durable commit), then GET /healthz again, to see that the writes leave nothing behind;
//  - reads ("skorcekme", answered from the ranking kept in memory, and "friends_show", a query
//    each time) and uploads with 1, 2 and 4 server processes over the one database, with the
//    same number of players per process.
// Several processes stand for several machines: each server process gets its own fixed share
// of cores, the database cluster (a local one, on loopback) and the load driver theirs, so a
// process's rate does not depend on how many others run.  The shares are taken from the cores
// the benchmark may use (run it under taskset), or from ZEDROAD_BENCH_DRIVER_CORES,
// ZEDROAD_BENCH_DB_CORES and ZEDROAD_BENCH_SERVER_CORES (lists such as "8,9" or "10-13"; the
// server cores are split evenly over four processes).
#include <benchmark/benchmark.h>
#include <httplib.h>
#include <sched.h>

#include <algorithm>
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

// Fields 3 to 15 of /proc/PID/stat (state, parent, ..., utime, stime); empty when it is gone.
std::vector<std::string> StatFields(pid_t pid) {
    std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
    std::string text((std::istreambuf_iterator<char>(stat)), std::istreambuf_iterator<char>());
    std::vector<std::string> fields;
    if (text.rfind(')') == std::string::npos) return fields;
    std::istringstream rest(text.substr(text.rfind(')') + 2));  // after the program's name
    for (std::string field; fields.size() < 13 && rest >> field;) fields.push_back(field);
    return fields;
}

pid_t ParentOf(pid_t pid) {
    std::vector<std::string> fields = StatFields(pid);
    return fields.size() > 1 ? static_cast<pid_t>(std::stol(fields[1])) : 0;
}

// The processor time the process has used so far, in seconds.
double CpuSeconds(pid_t pid) {
    std::vector<std::string> fields = StatFields(pid);
    if (fields.size() < 13) return 0;
    return (std::stod(fields[11]) + std::stod(fields[12])) / static_cast<double>(sysconf(_SC_CLK_TCK));
}

constexpr const char* kPath = "/mortavel.php";
constexpr double kPhaseSeconds = 4;
constexpr double kWarmUpSeconds = 1;
constexpr int kUploadPlayers = 256;     // players uploading at once against one process
constexpr int kPlayersPerProcess = 64;  // in the runs with several processes
constexpr int kWorkersPerProcess = 16;  // database workers (and read connections) of each
constexpr int kMostProcesses = 4;

// ---- who runs on which cores

using Cores = std::vector<int>;

// "8-10,12" as {8, 9, 10, 12}; empty when malformed.
Cores ParseCores(const std::string& text) {
    Cores cores;
    std::istringstream parts(text);
    for (std::string part; std::getline(parts, part, ',');) {
        int first = 0, last = 0;
        char dash = 0;
        std::istringstream range(part);
        if (!(range >> first)) return {};
        last = first;
        if (range >> dash && (dash != '-' || !(range >> last))) return {};
        if (first < 0 || last < first || last >= CPU_SETSIZE) return {};
        for (int c = first; c <= last; ++c) cores.push_back(c);
    }
    return cores;
}

std::string CoresText(const Cores& cores) {
    std::string text;
    for (std::size_t i = 0; i < cores.size(); ++i) {
        std::size_t j = i;
        while (j + 1 < cores.size() && cores[j + 1] == cores[j] + 1) ++j;
        if (!text.empty()) text += ',';
        text += std::to_string(cores[i]) + (j > i ? "-" + std::to_string(cores[j]) : "");
        i = j;
    }
    return text;
}

bool Pin(pid_t pid, const Cores& cores) {
    cpu_set_t set;
    CPU_ZERO(&set);
    for (int c : cores) CPU_SET(c, &set);
    return sched_setaffinity(pid, sizeof set, &set) == 0;
}

struct CoreLayout {
    Cores driver;                // the load driver's threads, one per core
    Cores database;              // the cluster's processes
    std::vector<Cores> servers;  // one share for each of up to kMostProcesses processes

    // From the environment, else from the cores this process may use: one core for each
    // server process (a small machine each), and of the rest the larger half to the database
    // (friends_show costs it about two thirds of what it costs a server) and the other to
    // the driver.
    static CoreLayout Make() {
        cpu_set_t allowed;
        CPU_ZERO(&allowed);
        sched_getaffinity(0, sizeof allowed, &allowed);
        Cores all;
        for (int c = 0; c < CPU_SETSIZE; ++c)
            if (CPU_ISSET(c, &allowed)) all.push_back(c);
        const int share = 1;
        int rest = std::max(0, static_cast<int>(all.size()) - share * kMostProcesses);
        auto take = [&](std::size_t from, std::size_t count) {
            Cores part;
            for (std::size_t k = 0; k < count; ++k) part.push_back(all[(from + k) % all.size()]);
            return part;
        };
        auto chosen = [](const char* name, Cores fallback) {
            const char* text = std::getenv(name);
            if (!text || !*text) return fallback;
            Cores cores = ParseCores(text);
            if (cores.empty())
                std::fprintf(stderr, "postgres_bench: %s=\"%s\" is not a core list\n", name, text);
            return cores.empty() ? fallback : cores;
        };
        CoreLayout layout;
        std::size_t databaseCount = static_cast<std::size_t>(std::max(1, (rest + 1) / 2));
        std::size_t driverCount = static_cast<std::size_t>(std::max(1, rest - (rest + 1) / 2));
        layout.driver = chosen("ZEDROAD_BENCH_DRIVER_CORES", take(0, driverCount));
        layout.database = chosen("ZEDROAD_BENCH_DB_CORES", take(driverCount, databaseCount));
        Cores servers =
            chosen("ZEDROAD_BENCH_SERVER_CORES",
                   take(driverCount + databaseCount, static_cast<std::size_t>(share) * kMostProcesses));
        std::size_t each = std::max<std::size_t>(1, servers.size() / kMostProcesses);
        layout.servers.assign(kMostProcesses, {});
        for (std::size_t k = 0; k < each * kMostProcesses; ++k)
            layout.servers[k / each].push_back(servers[k % servers.size()]);
        return layout;
    }

    Cores AllServers() const {
        Cores all;
        for (const Cores& share : servers) all.insert(all.end(), share.begin(), share.end());
        std::sort(all.begin(), all.end());
        all.erase(std::unique(all.begin(), all.end()), all.end());
        return all;
    }

    std::string Text() const {
        std::string text = "driver ";
        text += CoresText(driver);
        text += ", database ";
        text += CoresText(database);
        text += ", servers";
        for (const Cores& share : servers) {
            text += ' ';
            text += CoresText(share);
        }
        return text;
    }

    static const CoreLayout& Get() {
        static const CoreLayout layout = Make();
        return layout;
    }
};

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
        const CoreLayout& layout = CoreLayout::Get();
        std::printf("postgres_bench cores: %s%s\n", layout.Text().c_str(),
                    PinCluster(layout.database) ? "" : " (the database could not be pinned: not local?)");
        Pin(0, layout.driver);  // this thread, and the driver threads it starts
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

    // The cluster's postmaster and every process it has started so far, on `cores`; the
    // backends it starts later inherit them.  False when it is not a process of this machine.
    bool PinCluster(const Cores& cores) {
        pid_t backend = 0;
        (void)admin->Read([&](server::SqlTransaction& tx) -> server::Result<server::Ok> {
            auto rows = tx.Query("SELECT pg_backend_pid()");
            if (!rows) return rows.GetError();
            for (const server::SqlRow& row : *rows) backend = static_cast<pid_t>(row.Int(0));
            return server::Ok{};
        });
        pid_t parent = backend > 0 ? ParentOf(backend) : 0;
        if (parent <= 1 || !Pin(parent, cores)) return false;
        postmaster = parent;
        for (pid_t pid : ClusterProcesses()) Pin(pid, cores);
        return true;
    }

    // The processes of the database cluster now (its backends, autovacuum, checkpointer, ...):
    // the postmaster's children when it is local, else those the database lists.
    std::vector<pid_t> ClusterProcesses() {
        std::vector<pid_t> pids;
        if (postmaster > 0) {
            std::error_code error;  // processes come and go while /proc is read
            for (std::filesystem::directory_iterator entry("/proc", error), end; !error && entry != end;
                 entry.increment(error)) {
                pid_t pid = std::atoi(entry->path().filename().c_str());
                if (pid > 0 && ParentOf(pid) == postmaster) pids.push_back(pid);
            }
            return pids;
        }
        (void)admin->Read([&](server::SqlTransaction& tx) -> server::Result<server::Ok> {
            auto rows = tx.Query("SELECT pid FROM pg_stat_activity");
            if (!rows) return rows.GetError();
            for (const server::SqlRow& row : *rows) pids.push_back(static_cast<pid_t>(row.Int(0)));
            return server::Ok{};
        });
        return pids;
    }

    // The processor time the cluster has used so far, in seconds, by process: backends come
    // and go as the servers' pools open connections.
    std::map<pid_t, double> ClusterCpu() {
        std::map<pid_t, double> used;
        for (pid_t pid : ClusterProcesses()) used[pid] = CpuSeconds(pid);
        return used;
    }

    // `count` server processes with `threads` workers each, the i-th on shares[i] with an event
    // loop for each of its cores.
    std::vector<std::unique_ptr<ServerProcess>> StartServers(int count, int threads,
                                                             const std::vector<Cores>& shares,
                                                             std::string& error) {
        std::vector<std::unique_ptr<ServerProcess>> processes;
        for (int i = 0; i < count; ++i) {
            const Cores& cores = shares[static_cast<std::size_t>(i) % shares.size()];
            Pin(0, cores);  // the child starts with this thread's cores
            auto process =
                ServerProcess::Start(ZEDROAD_SERVER_BINARY,
                                     {"--db", address, "--secret-file", secretFile, "--threads",
                                      std::to_string(threads), "--io-threads", std::to_string(cores.size()),
                                      "--rate-limit", "0", "--accounts-per-hour", "0", "--quiet"},
                                     error);
            Pin(0, CoreLayout::Get().driver);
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
    pid_t postmaster = 0;
    std::string schema;
    std::string address;
    std::vector<Player> players;
};

std::vector<int> PortsOf(const std::vector<std::unique_ptr<ServerProcess>>& processes) {
    std::vector<int> ports;
    for (const auto& process : processes) ports.push_back(process->Port());
    return ports;
}

// `next` over `connections` connections spread over the servers, one driver thread a core.
bench::LoadFigures Load(const std::vector<int>& ports, std::size_t connections,
                        const bench::NextRequest& next, benchmark::State& state,
                        double seconds = kPhaseSeconds) {
    const int driverThreads = static_cast<int>(CoreLayout::Get().driver.size());
    bench::LoadFigures figures =
        bench::RunLoad(ports, connections, driverThreads, std::chrono::duration<double>(seconds), next);
    state.counters["failed"] += static_cast<double>(figures.failed);
    return figures;
}

// Requests per second of `next`.
double Rate(const std::vector<int>& ports, std::size_t connections, const bench::NextRequest& next,
            benchmark::State& state) {
    return Load(ports, connections, next, state).PerSecond();
}

double CpuSeconds(const std::vector<pid_t>& pids) {
    double sum = 0;
    for (pid_t pid : pids) sum += CpuSeconds(pid);
    return sum;
}

// The processor time the cores have been busy so far, in seconds, whoever ran on them
// (interrupts and time taken by the host included).
double BusySeconds(const Cores& cores) {
    std::ifstream stat("/proc/stat");
    double ticks = 0;
    for (std::string line; std::getline(stat, line);) {
        int core = -1;
        if (std::sscanf(line.c_str(), "cpu%d", &core) != 1 ||
            std::find(cores.begin(), cores.end(), core) == cores.end())
            continue;
        std::istringstream fields(line.substr(line.find(' ')));
        double value = 0;
        for (int k = 0; k < 8 && fields >> value; ++k) {
            if (k != 3 && k != 4) ticks += value;  // all but idle and iowait
        }
    }
    return ticks / static_cast<double>(sysconf(_SC_CLK_TCK));
}

// The share of one processor the processes use over `seconds` while no request comes:
// threads left spinning in the server, or work the database does after a burst of writes.
double IdleLoad(const std::vector<pid_t>& pids, double seconds) {
    double before = CpuSeconds(pids);
    std::this_thread::sleep_for(std::chrono::duration<double>(seconds));
    return (CpuSeconds(pids) - before) / seconds;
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

// A read that names its player: the same request each time, made once so the driver's time
// goes to the connections.
bench::NextRequest Named(const std::vector<Player>& players, const char* unity) {
    auto requests = std::make_shared<std::vector<std::string>>();
    for (const Player& p : players)
        requests->push_back(bench::FormRequest(
            kPath, p.token, bench::EncodedForm({{"unity", unity}, {"kullaniciadi", p.name}})));
    return [requests](std::size_t c) { return (*requests)[c]; };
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
        auto processes = database.StartServers(1, static_cast<int>(connections) + 4,
                                               {CoreLayout::Get().AllServers()}, error);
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
        std::map<pid_t, double> clusterBefore = database.ClusterCpu();
        double serverBefore = CpuSeconds(server);
        double uploads = Rate(ports, connections, Uploads(players), state);
        // The processor time an upload costs the server and the database, in microseconds.
        double clusterUsed = 0;
        for (const auto& [pid, seconds] : database.ClusterCpu()) clusterUsed += seconds - clusterBefore[pid];
        const double answered = uploads * kPhaseSeconds;
        state.counters["server_us"] = answered > 0 ? (CpuSeconds(server) - serverBefore) * 1e6 / answered : 0;
        state.counters["db_us"] = answered > 0 ? clusterUsed * 1e6 / answered : 0;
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
    const CoreLayout& layout = CoreLayout::Get();
    const int count = static_cast<int>(state.range(0));
    const std::size_t connections = std::size_t{kPlayersPerProcess} * static_cast<std::size_t>(count);
    for (auto _ : state) {
        std::string error;
        auto processes = database.StartServers(count, kWorkersPerProcess, layout.servers, error);
        if (processes.empty()) {
            state.SkipWithError(error.c_str());
            return;
        }
        auto ports = PortsOf(processes);
        const auto& players = database.Players(ports[0], std::size_t{kPlayersPerProcess} * kMostProcesses);
        if (players.size() < connections) {
            state.SkipWithError("the players could not be registered");
            return;
        }
        std::vector<pid_t> servers;
        for (const auto& process : processes) servers.push_back(process->Pid());
        Cores used = layout.driver;  // the cores this run uses, for the time others took on them
        used.insert(used.end(), layout.database.begin(), layout.database.end());
        for (int p = 0; p < count; ++p)
            used.insert(used.end(), layout.servers[p].begin(), layout.servers[p].end());
        std::sort(used.begin(), used.end());
        used.erase(std::unique(used.begin(), used.end()), used.end());
        struct Phase {
            const char* name;
            bench::NextRequest next;
        };
        for (const Phase& phase :
             {Phase{"skorcekme", Named(players, "skorcekme")},
              Phase{"friends_show", Named(players, "friends_show")}, Phase{"skorupdate", Uploads(players)}}) {
            const std::string name = phase.name;
            Load(ports, connections, phase.next, state, kWarmUpSeconds);  // fresh processes warm up first
            std::map<pid_t, double> clusterBefore = database.ClusterCpu();
            double serverBefore = CpuSeconds(servers), driverBefore = CpuSeconds(getpid());
            double busyBefore = BusySeconds(used);
            bench::LoadFigures figures = Load(ports, connections, phase.next, state);
            double rate = figures.PerSecond();
            // Cores busy during the phase: each server process on average, the database; the
            // processor time a request costs each in microseconds, steadier than the rates on a busy
            // machine; the share of the driver's time with nothing to do (0: it is the limit); and
            // the cores' worth of other work on this run's cores (interrupts included): a run
            // where that is high was disturbed.
            double serverUsed = CpuSeconds(servers) - serverBefore;
            double clusterUsed = 0;
            for (const auto& [pid, seconds] : database.ClusterCpu())
                clusterUsed += seconds - clusterBefore[pid];
            double others = BusySeconds(used) - busyBefore - serverUsed - clusterUsed -
                            (CpuSeconds(getpid()) - driverBefore);
            const double answered = rate * kPhaseSeconds;
            state.counters[name + "_server_cpu"] = serverUsed / kPhaseSeconds / count;
            state.counters[name + "_db_cpu"] = clusterUsed / kPhaseSeconds;
            state.counters[name + "_server_us"] = answered > 0 ? serverUsed * 1e6 / answered : 0;
            state.counters[name + "_db_us"] = answered > 0 ? clusterUsed * 1e6 / answered : 0;
            state.counters[name + "_driver_idle"] = figures.idle;
            state.counters[name + "_other_cpu"] = std::max(0.0, others / kPhaseSeconds);
            if (count == 1) single[name] = rate;
            state.counters[name] = rate;
            if (single[name] > 0) state.counters[name + "_x"] = rate / single[name];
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
