// Options of zedroad-server: the command line over the environment over the config file.
#include "server/server_settings.h"

#include <toml++/toml.h>

#include <CLI/CLI.hpp>
#include <algorithm>
#include <cctype>
#include <cmath>
#include <set>
#include <sstream>

namespace server {

namespace {

// Turns the program's arguments, environment and TOML file into one ServerOptions by giving all
// three to a single CLI11 parser. ParseServerSettings first defines the options, since
// LowerSettings takes the names it may accept from them and rewrites file and environment settings
// as "--name=value" arguments. These go before the real arguments, and as each option keeps its
// last value, position alone decides which source wins. Values that need a change of form wait in
// ProgramValues and are converted once parsing has succeeded. A failure at any stage sets exitCode
// and leaves the options incomplete.
constexpr const char* kConfigOption = "config";

// "HOST:PORT" into its parts; false when it is not of that form.
bool SplitListen(const std::string& listen, std::string& host, int& port) {
    // The last colon is the one before the port, so the colons inside "[::1]:8470" stay with the
    // host. An empty host, as in ":8470", is refused.
    std::size_t colon = listen.rfind(':');
    if (colon == std::string::npos || colon == 0) return false;
    try {
        std::size_t used = 0;
        port = std::stoi(listen.substr(colon + 1), &used);
        // std::stoi stops at the first character that is no digit: "80x" gives 80 with used = 1 of
        // 2 characters, and is refused here. An empty or overflowing port throws instead and ends
        // in the catch.
        if (used != listen.size() - colon - 1 || port < 0 || port > 65535) return false;
    } catch (const std::exception&) {
        return false;
    }
    host = listen.substr(0, colon);
    // "[::1]" becomes "::1": the brackets only set the address apart from the port.
    if (host.size() > 2 && host.front() == '[' && host.back() == ']') host = host.substr(1, host.size() - 2);
    return true;
}

std::chrono::milliseconds Milliseconds(double seconds) {
    // Rounds to the nearest millisecond instead of cutting off: 2.5 gives 2500, 0.0126 gives 13.
    return std::chrono::milliseconds(static_cast<long long>(std::llround(seconds * 1000)));
}

// The values the program takes as plain variables before they go into ServerOptions.
struct ProgramValues {
    // The initial values are the built-in defaults: an option that no source sets keeps them, and
    // capture_default_str shows them in the help.
    std::string listen = "127.0.0.1:8470";
    std::string config;
    bool quiet = false;
    double headTimeout = 5;
    double bodyTimeout = 10;
    double idleTimeout = 15;
    double writeTimeout = 10;
    double stopGrace = 5;
};

// The options are bound by reference, so `options` and `values` must outlive the parse, which
// writes into them. capture_default_str copies the default as text when it is called, so the
// defaults must be in place before this runs.
void DefineOptions(CLI::App& app, ServerOptions& options, ProgramValues& values) {
    // Bound so that the parser accepts the flag and the help lists it; the path that is read comes
    // from ConfigPath, before the parse.
    app.add_option("--config", values.config,
                   "TOML file of settings: any option below by its name, e.g. max-body = 65536");
    app.add_option("--listen", values.listen,
                   "address and port to listen on, HOST:PORT (port 0: any free port)")
        ->capture_default_str();
    app.add_option("--db", options.database, "database: sqlite:PATH or postgresql://...")
        ->capture_default_str();
    // The checks run inside app.parse, so a value from the file or the environment meets the same
    // limits as one from the command line.
    app.add_option("--max-body", options.maxBodyBytes, "largest accepted request body of any kind, in bytes")
        ->capture_default_str()
        ->check(CLI::PositiveNumber);
    app.add_option("--threads", options.threads,
                   "database worker threads (also PostgreSQL connections); 0: one per core")
        ->capture_default_str()
        ->check(CLI::Range(0, 1024));
    app.add_option("--io-threads", options.ioThreads,
                   "HTTP event loop threads; 0: a quarter of the cores, 1 to 4")
        ->capture_default_str()
        ->check(CLI::Range(0, 64));
    app.add_option("--secret-file", options.secretFile,
                   "file holding the token signing secret (created when absent); default: "
                   "ZEDROAD_SERVER_SECRET, else <db>.secret beside a SQLite database");
    // A flag also takes "--dev-identity=true" or "=false", the form in which LowerSettings passes
    // it on, so a later source can switch it off again.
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
    app.add_option("--head-timeout", values.headTimeout,
                   "seconds from a request's first byte to the end of its head")
        ->capture_default_str()
        ->check(CLI::PositiveNumber);
    app.add_option("--body-timeout", values.bodyTimeout, "seconds for a request body once its head is in")
        ->capture_default_str()
        ->check(CLI::PositiveNumber);
    app.add_option("--idle-timeout", values.idleTimeout,
                   "seconds a keep-alive connection may wait for its next request")
        ->capture_default_str()
        ->check(CLI::PositiveNumber);
    app.add_option("--write-timeout", values.writeTimeout, "seconds for writing a reply")
        ->capture_default_str()
        ->check(CLI::PositiveNumber);
    app.add_option("--stop-grace", values.stopGrace,
                   "seconds the requests in flight get to finish on SIGTERM or SIGINT")
        ->capture_default_str()
        ->check(CLI::NonNegativeNumber);
    app.add_option("--max-connections", options.limits.maxConnections,
                   "open connections at most (beyond: 503); 0: as many as the open-file limit allows")
        ->capture_default_str();
    app.add_option("--max-connections-per-address", options.limits.maxConnectionsPerAddress,
                   "open connections at most from one client address (beyond: 503); 0: no limit")
        ->capture_default_str();
    app.add_flag("--quiet", values.quiet, "no log lines on standard error");
    // Must come after the last option is added, as it reaches only those that exist by then.
    // Without it CLI11 refuses a single-value option given twice, which is what happens when the
    // file and the command line both set one.
    for (CLI::Option* option : app.get_options())
        option->multi_option_policy(CLI::MultiOptionPolicy::TakeLast);
}

// The long names of the options a file or the environment may set.
std::set<std::string> SettingNames(const CLI::App& app) {
    std::set<std::string> names;
    for (const CLI::Option* option : app.get_options()) {
        std::string name = option->get_single_name();
        // "config" is left out because the file is chosen before its settings are read; inside the
        // file it is thus an unknown setting.
        if (!name.empty() && name != "help" && name != kConfigOption) names.insert(name);
    }
    return names;
}

// A TOML value as the text its flag would take; nullopt for tables, arrays and dates.
std::optional<std::string> FlagText(const toml::node& node) {
    // value_exact matches only the node's own type, without conversion, so a whole number is never
    // taken for a bool or a real.
    if (auto text = node.value_exact<std::string>()) return *text;
    if (auto whole = node.value_exact<std::int64_t>()) return std::to_string(*whole);
    if (auto flag = node.value_exact<bool>()) return *flag ? "true" : "false";
    if (auto real = node.value_exact<double>()) {
        std::ostringstream text;
        // The classic locale keeps '.' as the decimal point whatever the global locale is.
        text.imbue(std::locale::classic());
        // 17 significant digits bring any double back unchanged: 0.1 is written
        // 0.10000000000000001 and reads as the same value.
        text.precision(17);
        text << *real;
        return text.str();
    }
    return std::nullopt;
}

// The --config file named on the command line or in the environment, or "".
std::string ConfigPath(const std::vector<std::string>& args, const EnvironmentLookup& environment) {
    // Searches the arguments by hand because the file's settings must be known before CLI11 runs.
    // Later finds overwrite earlier ones, in the same order of precedence as the other options.
    std::string path;
    if (const char* set = environment(EnvironmentName(kConfigOption).c_str())) path = set;
    const std::string flag = std::string("--") + kConfigOption;
    for (std::size_t i = 0; i < args.size(); ++i) {
        // A "--config" with nothing after it is passed over here and left for app.parse to report.
        if (args[i] == flag && i + 1 < args.size()) path = args[i + 1];
        if (args[i].rfind(flag + "=", 0) == 0) path = args[i].substr(flag.size() + 1);
    }
    return path;
}

// "--name=value" arguments for the file's settings, then the environment's.
std::optional<std::vector<std::string>> LowerSettings(const CLI::App& app,
                                                      const std::vector<std::string>& args,
                                                      const EnvironmentLookup& environment,
                                                      std::ostream& err) {
    std::set<std::string> names = SettingNames(app);
    std::vector<std::string> lower;
    std::string path = ConfigPath(args, environment);
    if (!path.empty()) {
        toml::table file;
        try {
            // A file that cannot be opened throws parse_error too, so a wrong path stops the start
            // instead of being ignored.
            file = toml::parse_file(path);
        } catch (const toml::parse_error& error) {
            err << "zedroad-server: cannot read the config file " << path << ": " << error.description()
                << "\n";
            return std::nullopt;
        }
        for (const auto& [key, node] : file) {
            std::string name(key.str());
            auto text = FlagText(node);
            // One bad key rejects the whole file. A table such as [limits] fails as an unknown
            // setting, since its name is no option.
            if (!names.count(name) || !text) {
                err << "zedroad-server: " << path << ": "
                    << (names.count(name) ? "bad value for" : "unknown setting") << " \"" << name << "\"\n";
                return std::nullopt;
            }
            // Name and value form one argument, so a value starting with '-' is not mistaken for
            // another option.
            lower.push_back("--" + name + "=" + *text);
        }
    }
    // Runs after the file's settings so that the variables override them.
    for (const std::string& name : names) {
        if (const char* value = environment(EnvironmentName(name).c_str()))
            lower.push_back("--" + name + "=" + value);
    }
    return lower;
}

}  // namespace

std::string EnvironmentName(const std::string& option) {
    std::string name = "ZEDROAD_SERVER_";
    // std::toupper is undefined for negative values, which a plain char may hold; hence the cast
    // to unsigned char.
    for (char c : option)
        name += c == '-' ? '_' : static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return name;
}

ParsedSettings ParseServerSettings(const std::vector<std::string>& args, const EnvironmentLookup& environment,
                                   std::ostream& out, std::ostream& err) {
    ParsedSettings parsed;
    ProgramValues values;
    CLI::App app{"zedroad-server: the Zedroad game server (accounts, player documents, records)"};
    DefineOptions(app, parsed.options, values);
    app.footer(
        "Every option can also be set in the --config file, as a TOML key of the same name "
        "(listen = \"0.0.0.0:8470\"), or as an environment variable ZEDROAD_SERVER_<NAME> "
        "(ZEDROAD_SERVER_MAX_BODY=65536, ZEDROAD_SERVER_CONFIG=FILE).  The command line wins over "
        "the environment, the environment over the file.");

    // The app is only asked for its option names here; nothing has been parsed yet.
    auto lower = LowerSettings(app, args, environment, err);
    if (!lower) {
        parsed.exitCode = 2;
        return parsed;
    }
    // Later arguments win (every option takes its last value), so the command line goes last.
    std::vector<std::string> all = *lower;
    // With max-body 1000 in the file, 2000 in the environment and 3000 as a flag, the parser sees
    // them in that order and keeps 3000.
    all.insert(all.end(), args.begin(), args.end());
    std::reverse(all.begin(), all.end());  // CLI11 takes a vector of arguments last first
    try {
        app.parse(all);
    } catch (const CLI::ParseError& error) {
        // CLI11 reports a request for help as a ParseError as well: exit prints the help to `out`
        // and returns 0. Its various error codes all become 2, the code of the other bad settings.
        int code = app.exit(error, out, err);
        parsed.exitCode = code == 0 ? 0 : 2;
        return parsed;
    }

    ServerOptions& options = parsed.options;
    // Checked after the parse, so only the winning value has to be well formed.
    if (!SplitListen(values.listen, options.host, options.port)) {
        err << "zedroad-server: --listen must be HOST:PORT, got \"" << values.listen << "\"\n";
        parsed.exitCode = 2;
        return parsed;
    }
    options.logToStderr = !values.quiet;
    // The defaults pass through this conversion too: an unset head-timeout of 5 becomes 5000 ms.
    options.limits.headTimeout = Milliseconds(values.headTimeout);
    options.limits.bodyTimeout = Milliseconds(values.bodyTimeout);
    options.limits.idleTimeout = Milliseconds(values.idleTimeout);
    options.limits.writeTimeout = Milliseconds(values.writeTimeout);
    options.limits.stopGrace = Milliseconds(values.stopGrace);
    return parsed;
}

}  // namespace server
