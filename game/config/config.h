// config: the game's settings (server endpoint, ad unit, client id, addresses, promotion codes,
// culture, state and data folders), read from content/settings.toml, an optional --config file
// and ZEDROAD_* environment variables, in that order of precedence (later wins).
#pragma once

#include <array>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "game/config/load_result.h"

namespace game {

struct Config {
    std::string serverEndpoint;  // full URL ending in the protocol script; empty = embedded server
    std::string adUnitId;
    std::string webClientId;
    std::string privacyPolicyUrl;
    std::string creditsUrl;
    std::array<std::string, 3> promotionCodes;
    std::string culture;  // empty = system locale
    std::string gamesPlayerId;
    std::string googleEmail;
    std::string stateDir;  // resolved: never empty after LoadConfig
    std::string dataDir;   // resolved: never empty after LoadConfig

    // The server's origin (scheme, host, port) taken from serverEndpoint, e.g. "http://127.0.0.1:8470".
    std::string ServerOrigin() const;
};

using ConfigResult = LoadResult<Config>;  // the error names the file or variable and the key

using EnvLookup = std::function<std::optional<std::string>(std::string_view name)>;

// The process environment.
std::optional<std::string> ProcessEnv(std::string_view name);

// Reads the defaults file, then the override file (if not empty), then the environment.
ConfigResult LoadConfig(const std::string& defaultsPath, const std::string& overridePath,
                        const EnvLookup& env = ProcessEnv);

// The defaults file shipped with the game.
std::string DefaultSettingsPath();

// True when text has the promotion-code form: three digits, '-', three capital letters, '-', three digits.
bool IsPromotionCodeForm(std::string_view text);

}  // namespace game
