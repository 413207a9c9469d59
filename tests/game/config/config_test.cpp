// Tests of the settings loader: defaults file, override file, environment, and refusals.
#include "game/config/config.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <map>

namespace {

// A settings file that lives as long as the object. The process id and the object's own address go
// into the name, so tests running side by side do not share a file.
struct TempFile {
    std::filesystem::path path;
    explicit TempFile(const std::string& text) {
        path = std::filesystem::temp_directory_path() /
               ("zedroad-config-" + std::to_string(::getpid()) + "-" +
                std::to_string(reinterpret_cast<std::uintptr_t>(this)) + ".toml");
        // The unnamed stream is closed at the end of this statement, so the text is on disk before
        // the loader opens the file.
        std::ofstream(path) << text;
    }
    ~TempFile() { std::filesystem::remove(path); }
};

// The returned lookup owns its copy of the variables. A variable not in the map gives nullopt,
// which keeps "not set" apart from "set to empty".
game::EnvLookup FakeEnv(std::map<std::string, std::string> vars) {
    return [vars = std::move(vars)](std::string_view name) -> std::optional<std::string> {
        auto it = vars.find(std::string(name));
        if (it == vars.end()) return std::nullopt;
        return it->second;
    };
}

TEST(Config, ShippedDefaultsLoad) {
    // The empty second path means no override file. With only HOME set, the state and data folders
    // fall back to places under it.
    auto result = game::LoadConfig(game::DefaultSettingsPath(), "", FakeEnv({{"HOME", "/home/p"}}));
    ASSERT_TRUE(result.ok) << result.error;
    for (const auto& code : result.content.promotionCodes)
        EXPECT_TRUE(game::IsPromotionCodeForm(code)) << code;
    EXPECT_TRUE(result.content.serverEndpoint.empty());
    EXPECT_EQ(result.content.stateDir, "/home/p/.local/state/zedroad");
    EXPECT_EQ(result.content.dataDir, "/home/p/.local/share/zedroad");
}

// The culture is given in both places and the environment wins; the endpoint is only in the file
// and stays. ServerOrigin keeps scheme, host and port and drops the path.
TEST(Config, OverrideFileThenEnvironmentWin) {
    TempFile override("server_endpoint = \"http://10.0.0.1:80/mortavel.php\"\nculture = \"de-DE\"\n");
    auto result =
        game::LoadConfig(game::DefaultSettingsPath(), override.path.string(),
                         FakeEnv({{"ZEDROAD_CULTURE", "tr-TR"},
                                  {"ZEDROAD_PROMOTION_CODES", "111-AAA-111, 222-BBB-222,333-CCC-333"},
                                  {"XDG_STATE_HOME", "/s"}}));
    ASSERT_TRUE(result.ok) << result.error;
    EXPECT_EQ(result.content.culture, "tr-TR");
    EXPECT_EQ(result.content.ServerOrigin(), "http://10.0.0.1:80");
    // The entry was written with a space after the comma, so this also checks that list items are
    // trimmed.
    EXPECT_EQ(result.content.promotionCodes[1], "222-BBB-222");
    EXPECT_EQ(result.content.stateDir, "/s/zedroad");
}

TEST(Config, RefusesBadValuesNamingTheKey) {
    struct Case {
        std::string file;
        std::map<std::string, std::string> env;
        std::string mentions;
    };
    // Each row has one fault, and the error must name the key or variable that caused it. The last
    // row has an unclosed string, so the text cannot be parsed and the message names the file
    // instead.
    const Case cases[] = {
        {"nonsense = \"x\"\n", {}, "nonsense"},
        {"credits_url = \"file:///etc/passwd\"\n", {}, "credits_url"},
        {"promotion_codes = [\"123-abc-456\", \"234-BCD-567\", \"345-CDE-678\"]\n", {}, "promotion_codes"},
        {"culture = 5\n", {}, "culture"},
        {"", {{"ZEDROAD_PROMOTION_CODES", "111-AAA-111"}}, "ZEDROAD_PROMOTION_CODES"},
        {"server_endpoint = \"oops\n", {}, ".toml"},
    };
    for (const auto& c : cases) {
        TempFile file(c.file);
        auto result = game::LoadConfig(game::DefaultSettingsPath(), file.path.string(), FakeEnv(c.env));
        EXPECT_FALSE(result.ok) << c.file;
        EXPECT_NE(result.error.find(c.mentions), std::string::npos) << result.error;
    }
}

TEST(Config, PromotionCodeForm) {
    EXPECT_TRUE(game::IsPromotionCodeForm("000-ZZZ-999"));
    // Each entry breaks the form of three digits, three capitals and three digits joined by
    // hyphens in one way, such as length, case or separator.
    for (const char* bad : {"", "00-ZZZ-999", "000-ZzZ-999", "000_ZZZ-999", "000-ZZZ-9999", "a00-ZZZ-999"})
        EXPECT_FALSE(game::IsPromotionCodeForm(bad)) << bad;
}

}  // namespace
