// config: see the header.
#include "game/config/config.h"

#include <toml++/toml.h>

#include <cctype>
#include <cstdlib>
#include <utility>
#include <vector>

#include "game/config/content_dir.h"
#include "game/config/toml_file.h"

namespace game {

namespace {

// ---- keys

enum class KeyKind { Text, Url, Codes };

// One row of the settings table. The member pointer tells Apply which Config field to write, so
// files and environment share the same code.
struct Key {
    std::string_view name;
    KeyKind kind;
    // Null for Codes, whose three values go into an array instead of a single text.
    std::string Config::*text;  // for Text and Url
};

// ApplyFile and LoadConfig both work from this table, so a new text setting needs a field in
// Config and a row here. The name is the TOML key and, through EnvName, the variable's name.
constexpr Key kKeys[] = {
    {"server_endpoint", KeyKind::Url, &Config::serverEndpoint},
    {"ad_unit_id", KeyKind::Text, &Config::adUnitId},
    {"web_client_id", KeyKind::Text, &Config::webClientId},
    {"privacy_policy_url", KeyKind::Url, &Config::privacyPolicyUrl},
    {"credits_url", KeyKind::Url, &Config::creditsUrl},
    {"promotion_codes", KeyKind::Codes, nullptr},
    {"culture", KeyKind::Text, &Config::culture},
    {"games_player_id", KeyKind::Text, &Config::gamesPlayerId},
    {"google_email", KeyKind::Text, &Config::googleEmail},
    {"state_dir", KeyKind::Text, &Config::stateDir},
    {"data_dir", KeyKind::Text, &Config::dataDir},
};

bool IsHttpUrl(std::string_view v) {
    return v.empty() || v.starts_with("http://") || v.starts_with("https://");
}

// For example, "ad_unit_id" becomes "ZEDROAD_AD_UNIT_ID". The cast to unsigned char is needed
// because toupper is undefined for negative values.
std::string EnvName(std::string_view key) {
    std::string name = "ZEDROAD_";
    for (char c : key) name += static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return name;
}

std::vector<std::string> SplitCommas(std::string_view text) {
    std::vector<std::string> parts;
    std::size_t start = 0;
    // With <= a trailing comma still yields a last, empty part: "a, b," gives "a", "b" and "".
    // Empty text gives one empty part. Apply then sees the true count and can refuse it.
    while (start <= text.size()) {
        std::size_t comma = text.find(',', start);
        if (comma == std::string_view::npos) comma = text.size();
        std::string part(text.substr(start, comma - start));
        while (!part.empty() && part.front() == ' ') part.erase(part.begin());
        while (!part.empty() && part.back() == ' ') part.pop_back();
        parts.push_back(part);
        start = comma + 1;
    }
    return parts;
}

// Applies one value to the config; returns an error text or empty.
std::string Apply(Config& config, const Key& key, std::vector<std::string> values) {
    if (key.kind == KeyKind::Codes) {
        // The count is checked first, since the loop below uses the same index for both lists.
        if (values.size() != config.promotionCodes.size()) return "expected exactly 3 promotion codes";
        for (std::size_t i = 0; i < values.size(); ++i) {
            if (!IsPromotionCodeForm(values[i]))
                return "promotion code " + std::to_string(i + 1) + " is not of the form ddd-AAA-ddd";
            // Codes ahead of a malformed one are already stored when the error returns, so a
            // config is usable only when loading succeeds.
            config.promotionCodes[i] = values[i];
        }
        return {};
    }
    if (values.size() != 1) return "expected one text";
    if (key.kind == KeyKind::Url && !IsHttpUrl(values[0])) return "expected an http:// or https:// address";
    // Codes has returned above, so the member pointer is not null here.
    config.*key.text = values[0];
    return {};
}

// Writes just the keys the file names and leaves other fields as they were; this is how a later
// file overrides an earlier one key by key.
std::string ApplyFile(Config& config, const std::string& path) {
    TomlParseError error;
    std::optional<toml::table> table = ParseTomlFile(path, error);
    if (!table) return path + ": " + error.what;
    for (const auto& [name, node] : *table) {
        const Key* key = nullptr;
        for (const auto& k : kKeys)
            if (k.name == name.str()) key = &k;
        // An unknown key fails the load, so a misspelt setting is reported instead of being
        // ignored.
        if (!key) return path + ": unknown key '" + std::string(name.str()) + "'";
        std::vector<std::string> values;
        // A single text and an array end up in the same list and Apply judges the count, so an
        // array of one text is accepted for a text key.
        if (const auto* array = node.as_array()) {
            for (const auto& item : *array) {
                if (!item.is_string()) return path + ": '" + std::string(name.str()) + "' must hold texts";
                values.push_back(*item.value<std::string>());
            }
        } else if (node.is_string()) {
            values.push_back(*node.value<std::string>());
        } else {
            return path + ": '" + std::string(name.str()) + "' must be a text";
        }
        if (std::string error = Apply(config, *key, std::move(values)); !error.empty())
            return path + ": '" + std::string(name.str()) + "': " + error;
    }
    return {};
}

// An empty variable counts as unset. With the fallback ".local/state" and HOME "/home/player" the
// result is "/home/player/.local/state/zedroad"; without HOME the path starts at the current
// folder.
std::string HomeSubdir(const EnvLookup& env, std::string_view xdgVar, std::string_view fallback) {
    if (auto xdg = env(xdgVar); xdg && !xdg->empty()) return *xdg + "/zedroad";
    auto home = env("HOME");
    return (home && !home->empty() ? *home : std::string(".")) + "/" + std::string(fallback) + "/zedroad";
}

}  // namespace

std::optional<std::string> ProcessEnv(std::string_view name) {
    const char* value = std::getenv(std::string(name).c_str());
    // Unset and empty stay distinct: an empty variable returns an empty text, with which
    // LoadConfig can clear a text set by a file.
    if (!value) return std::nullopt;
    return std::string(value);
}

std::string DefaultSettingsPath() {
    return ContentDir() + "/settings.toml";
}

bool IsPromotionCodeForm(std::string_view text) {
    constexpr std::string_view kShape = "ddd-AAA-ddd";
    // Equal lengths make indexing both texts with the same i valid below.
    if (text.size() != kShape.size()) return false;
    for (std::size_t i = 0; i < kShape.size(); ++i) {
        const unsigned char c = static_cast<unsigned char>(text[i]);
        // 'd' and 'A' in the shape stand for classes, the dashes for themselves: "123-ABC-456"
        // fits, "123-abc-456" does not.
        const bool fits = kShape[i] == 'd'   ? std::isdigit(c)
                          : kShape[i] == 'A' ? (c >= 'A' && c <= 'Z')
                                             : c == '-';
        if (!fits) return false;
    }
    return true;
}

std::string Config::ServerOrigin() const {
    const std::size_t scheme = serverEndpoint.find("://");
    if (scheme == std::string::npos) return {};
    const std::size_t pathStart = serverEndpoint.find('/', scheme + 3);
    return serverEndpoint.substr(0, pathStart);
}

// Stops at the first error and leaves ok false; the content may then be partly filled.
ConfigResult LoadConfig(const std::string& defaultsPath, const std::string& overridePath,
                        const EnvLookup& env) {
    ConfigResult result;
    for (const std::string* path : {&defaultsPath, &overridePath}) {
        if (path->empty()) continue;
        if (std::string error = ApplyFile(result.content, *path); !error.empty()) {
            result.error = error;
            return result;
        }
    }
    for (const auto& key : kKeys) {
        const std::string name = EnvName(key.name);
        auto value = env(name);
        if (!value) continue;
        auto values = key.kind == KeyKind::Codes ? SplitCommas(*value) : std::vector<std::string>{*value};
        if (std::string error = Apply(result.content, key, std::move(values)); !error.empty()) {
            result.error = name + ": " + error;
            return result;
        }
    }
    // Resolved after files and environment, so a folder named by either wins over the default. The
    // lookup is the caller's env, which also supplies HOME.
    if (result.content.stateDir.empty())
        result.content.stateDir = HomeSubdir(env, "XDG_STATE_HOME", ".local/state");
    if (result.content.dataDir.empty())
        result.content.dataDir = HomeSubdir(env, "XDG_DATA_HOME", ".local/share");
    result.ok = true;
    return result;
}

}  // namespace game
