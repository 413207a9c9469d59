// toml_file: see the header.
#include "game/config/toml_file.h"

namespace game {

namespace {

// Copies the description into an owned string, because the exception is gone once the catch block
// ends.
TomlParseError ErrorOf(const toml::parse_error& e) {
    return TomlParseError{static_cast<std::size_t>(e.source().begin.line), std::string(e.description())};
}

}  // namespace

std::optional<toml::table> ParseToml(std::string_view text, std::string_view source, TomlParseError& error) {
    try {
        return toml::parse(text, source);
    } catch (const toml::parse_error& e) {
        // Written only on failure; after a success the caller's error keeps its former value.
        error = ErrorOf(e);
        return std::nullopt;
    }
}

std::optional<toml::table> ParseTomlFile(const std::string& path, TomlParseError& error) {
    try {
        // A file that cannot be opened also arrives as a parse_error.
        return toml::parse_file(path);
    } catch (const toml::parse_error& e) {
        error = ErrorOf(e);
        return std::nullopt;
    }
}

}  // namespace game
