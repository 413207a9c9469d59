// toml_file: the one TOML reader of the game's files (settings, content, garage, tutorial): a
// text or a file into a table, or the parse error with its line.
#pragma once

#include <toml++/toml.h>

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace game {

struct TomlParseError {
    std::size_t line = 0;  // 0 when the file could not be read at all
    std::string what;
};

// The table, or nothing with `error` set.
std::optional<toml::table> ParseToml(std::string_view text, std::string_view source, TomlParseError& error);
std::optional<toml::table> ParseTomlFile(const std::string& path, TomlParseError& error);

}  // namespace game
