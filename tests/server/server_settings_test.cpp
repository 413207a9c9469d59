// The program's settings: flag over environment over config file over default, and clear
// errors for a file that names no option or cannot be read.
#include "server/server_settings.h"

#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <sstream>

#include "test_backends.h"

namespace server {
namespace {

// Runs ParseServerSettings on given arguments and a given environment, then checks the options,
// exit code and text that come back. Parse gathers these into one Outcome, so that a table of
// cases can compare them. Tests that need a config file write it through the fixture first and
// hand its path over as a flag or an environment value. Accepted settings leave an exit code that
// tests false; a bad setting is expected to give 2 and a call for help 0.
struct Outcome {
    ParsedSettings parsed;
    std::string out;
    std::string err;
};

// The environment is a map handed in through a lookup function, so a case sees the variables it
// lists and not those of the machine running the tests.
Outcome Parse(const std::vector<std::string>& args,
              const std::map<std::string, std::string>& environment = {}) {
    std::ostringstream out;
    std::ostringstream err;
    Outcome outcome;
    outcome.parsed = ParseServerSettings(
        args,
        [&](const char* name) -> const char* {
            // A name not in the map gives null, which keeps "not set" apart from "set to an empty
            // string". The pointer for a found name belongs to the map, which outlives the parse.
            auto found = environment.find(name);
            return found == environment.end() ? nullptr : found->second.c_str();
        },
        out, err);
    outcome.out = out.str();
    outcome.err = err.str();
    return outcome;
}

class ServerSettingsTest : public ::testing::Test {
protected:
    std::string Write(const std::string& name, const std::string& text) {
        // The stream is a temporary, destroyed at the end of this statement, so the text is
        // flushed and the file closed before the caller gets the path.
        std::ofstream(dir.File(name)) << text;
        return dir.File(name);
    }
    server::testing::TempDir dir;
};

TEST_F(ServerSettingsTest, TheIdentityStandInIsOffAndNewAccountsArePacedUnlessSetOtherwise) {
    // The 0 here must replace the default of 30: a zero in the file is a setting like another, not
    // a missing one.
    std::string file = Write("accounts.toml", "dev-identity = true\naccounts-per-hour = 0\n");
    struct Case {
        const char* what;
        std::vector<std::string> args;
        bool devIdentity;
        double accountsPerHour;
    } cases[] = {
        {"defaults", {}, false, 30},
        {"file", {"--config", file}, true, 0},
        {"flags", {"--dev-identity", "--accounts-per-hour", "5"}, true, 5},
    };
    for (const Case& c : cases) {
        Outcome outcome = Parse(c.args);
        ASSERT_FALSE(outcome.parsed.exitCode) << c.what << ": " << outcome.err;
        EXPECT_EQ(outcome.parsed.options.devIdentity, c.devIdentity) << c.what;
        EXPECT_EQ(outcome.parsed.options.accountsPerHour, c.accountsPerHour) << c.what;
    }
    EXPECT_TRUE(Parse({"--accounts-per-hour", "-1"}).parsed.exitCode);
    EXPECT_TRUE(Parse({"--no-dev-identity"}).parsed.exitCode);  // the old switch is gone
}

TEST_F(ServerSettingsTest, FlagsWinOverTheEnvironmentWhichWinsOverTheFile) {
    // Each value differs from the default expected below, such as 1000 against 65536 for the body
    // limit, so a setting that was not read shows up.
    std::string file = Write("server.toml",
                             "listen = \"0.0.0.0:9000\"\nmax-body = 1000\nrate-limit = 2.5\n"
                             "head-timeout = 1.5\nquiet = true\nmax-connections-per-address = 7\n");
    struct Case {
        const char* what;
        std::vector<std::string> args;
        std::map<std::string, std::string> environment;
        std::size_t maxBody;
        int port;
        bool fromFile;  // the settings only the file gives are in force
    } cases[] = {
        {"defaults", {}, {}, 64 * 1024, 8470, false},
        {"file", {"--config", file}, {}, 1000, 9000, true},
        {"file named in the environment", {}, {{"ZEDROAD_SERVER_CONFIG", file}}, 1000, 9000, true},
        {"environment over file",
         {"--config=" + file},
         {{"ZEDROAD_SERVER_MAX_BODY", "2000"}},
         2000,
         9000,
         true},
        {"flag over both",
         {"--config", file, "--max-body", "3000", "--listen", "127.0.0.1:0"},
         {{"ZEDROAD_SERVER_MAX_BODY", "2000"}},
         3000,
         0,
         true},
    };
    // Precedence goes setting by setting. In the last case the body limit is 1000 in the file,
    // 2000 in the environment and 3000 as a flag, so 3000 is expected, while the rate limit still
    // comes from the file as 2.5.
    for (const Case& c : cases) {
        Outcome outcome = Parse(c.args, c.environment);
        ASSERT_FALSE(outcome.parsed.exitCode) << c.what << ": " << outcome.err;
        const ServerOptions& options = outcome.parsed.options;
        EXPECT_EQ(options.maxBodyBytes, c.maxBody) << c.what;
        EXPECT_EQ(options.port, c.port) << c.what;
        EXPECT_EQ(options.rateLimit, c.fromFile ? 2.5 : 50) << c.what;
        EXPECT_EQ(options.logToStderr, !c.fromFile) << c.what;
        // The file gives seconds, with fractions allowed, and the option counts milliseconds: 1.5
        // becomes 1500.
        EXPECT_EQ(options.limits.headTimeout.count(), c.fromFile ? 1500 : 5000) << c.what;
        EXPECT_EQ(options.limits.maxConnectionsPerAddress, c.fromFile ? 7u : 512u) << c.what;
    }
}

TEST_F(ServerSettingsTest, BadSettingsEndTheProgramWithAMessage) {
    struct Case {
        const char* what;
        std::vector<std::string> args;
        std::map<std::string, std::string> environment;
        const char* message;
    } cases[] = {
        {"unknown key", {"--config", Write("unknown.toml", "bogus = 1\n")}, {}, "unknown setting \"bogus\""},
        {"value of no flag's kind",
         {"--config", Write("table.toml", "[db]\nx = 1\n")},
         {},
         "bad value for \"db\""},
        {"not TOML", {"--config", Write("broken.toml", "listen = \n")}, {}, "cannot read the config file"},
        {"missing file", {"--config", dir.File("absent.toml")}, {}, "cannot read the config file"},
        {"bad number in the environment", {}, {{"ZEDROAD_SERVER_MAX_BODY", "lots"}}, "--max-body"},
        {"bad listen address", {"--listen", "nowhere"}, {}, "HOST:PORT"},
    };
    for (const Case& c : cases) {
        Outcome outcome = Parse(c.args, c.environment);
        EXPECT_EQ(outcome.parsed.exitCode, 2) << c.what;
        // Only a fragment is looked for, so the wording around it may change, but it must name
        // what was wrong.
        EXPECT_NE(outcome.err.find(c.message), std::string::npos) << c.what << ": " << outcome.err;
    }
}

TEST_F(ServerSettingsTest, HelpNamesTheFileAndTheEnvironment) {
    Outcome outcome = Parse({"--help"});
    // Help is a success, and its text is looked for in the normal output, not the error output.
    EXPECT_EQ(outcome.parsed.exitCode, 0);
    for (const char* named : {"--config", "ZEDROAD_SERVER_", "TOML", "--max-body", "--idle-timeout"})
        EXPECT_NE(outcome.out.find(named), std::string::npos) << named;
}

TEST(ServerSettingsNames, EnvironmentNamesAreTheOptionNamesInCapitals) {
    EXPECT_EQ(EnvironmentName("listen"), "ZEDROAD_SERVER_LISTEN");
    // Each hyphen becomes an underscore, as environment names need, and the prefix goes in front.
    EXPECT_EQ(EnvironmentName("max-connections-per-address"), "ZEDROAD_SERVER_MAX_CONNECTIONS_PER_ADDRESS");
}

}  // namespace
}  // namespace server
