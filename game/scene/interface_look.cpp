// interface_look: see the header.
#include "game/scene/interface_look.h"

#include <toml++/toml.h>

#include <cmath>
#include <optional>

#include "engine/log.h"
#include "game/config/content_dir.h"
#include "game/config/toml_file.h"

namespace game {

namespace {

// Reads the interface's colours and text sizes from TOML and keeps one look for the whole program.
// Each table entry ties a TOML key to a member of InterfaceLook, and ReadFields walks such a table
// with a reader for its value type, stopping at the first fault. Look loads the default file on
// its first call and then returns the stored copy, while UseLook replaces that copy. Both share
// the single optional held by LookInUse.
template <class T>
struct Field {
    std::string_view key;
    T InterfaceLook::*member;
};

// Each key listed is required in [colors], so a new entry here also needs a value in the content
// file, or loading fails.
constexpr Field<engine::Color> kColors[] = {
    {"panel", &InterfaceLook::panel},
    {"panel_opaque", &InterfaceLook::panelOpaque},
    {"backdrop", &InterfaceLook::backdrop},
    {"row", &InterfaceLook::row},
    {"button", &InterfaceLook::button},
    {"info", &InterfaceLook::info},
    {"negative", &InterfaceLook::negative},
    {"positive", &InterfaceLook::positive},
    {"accept", &InterfaceLook::accept},
    {"warning", &InterfaceLook::warning},
    {"text", &InterfaceLook::text},
    {"text_dim", &InterfaceLook::textDim},
    {"text_dark", &InterfaceLook::textDark},
    {"text_note", &InterfaceLook::textNote},
    {"field", &InterfaceLook::field},
    {"dim", &InterfaceLook::dim},
    {"badge", &InterfaceLook::badge},
    {"coin", &InterfaceLook::coin},
    {"gem", &InterfaceLook::gem},
    {"bar", &InterfaceLook::bar},
    {"page", &InterfaceLook::page},
    {"accent", &InterfaceLook::accent},
    {"progress", &InterfaceLook::progress},
    {"banner", &InterfaceLook::banner},
    {"card", &InterfaceLook::card},
    {"battle_panel", &InterfaceLook::battlePanel},
    {"battle_row", &InterfaceLook::battleRow},
    {"garage_screen", &InterfaceLook::garageScreen},
    {"garage_panel", &InterfaceLook::garagePanel},
    {"garage_button", &InterfaceLook::garageButton},
    {"garage_mark", &InterfaceLook::garageMark},
    {"settings_panel", &InterfaceLook::settingsPanel},
    {"settings_angle", &InterfaceLook::settingsAngle},
    {"outline", &InterfaceLook::outline},
    {"specials_panel", &InterfaceLook::specialsPanel},
    {"information", &InterfaceLook::information},
    {"tutorial_panel", &InterfaceLook::tutorialPanel},
    {"highlight", &InterfaceLook::highlight},
    {"highlight_edge", &InterfaceLook::highlightEdge},
    {"hint", &InterfaceLook::hint},
};

// The keys banner, row and hint also occur among the colours. They do not clash, because sizes are
// read from their own table.
constexpr Field<int> kSizes[] = {
    {"title", &InterfaceLook::titleSize},   {"headline", &InterfaceLook::headlineSize},
    {"banner", &InterfaceLook::bannerSize}, {"subtitle", &InterfaceLook::subtitleSize},
    {"name", &InterfaceLook::nameSize},     {"heading", &InterfaceLook::headingSize},
    {"number", &InterfaceLook::numberSize}, {"caption", &InterfaceLook::captionSize},
    {"row", &InterfaceLook::rowSize},       {"label", &InterfaceLook::labelSize},
    {"small", &InterfaceLook::smallSize},   {"hint", &InterfaceLook::hintSize},
    {"note", &InterfaceLook::noteSize},
};

// Inclusive; the error text in FromTable repeats this number and has to change along with it.
constexpr std::int64_t kMaxSize = 400;

// [red, green, blue] or [red, green, blue, alpha], each from 0 to 1.
std::optional<engine::Color> ColorOf(const toml::node* node) {
    // A missing key arrives as a null node and ends as nullopt, like a value of the wrong type;
    // ReadFields tells the two apart.
    const toml::array* items = node != nullptr ? node->as_array() : nullptr;
    if (items == nullptr || items->size() < 3 || items->size() > 4) return std::nullopt;
    // Alpha starts at 1, so [0.2, 0.4, 0.6] gives an opaque colour.
    float channels[4] = {1.0f, 1.0f, 1.0f, 1.0f};
    for (std::size_t i = 0; i < items->size(); ++i) {
        // value converts whole numbers, so a channel may be written as 1 or 0 as well as 1.0 or
        // 0.0.
        const std::optional<double> value = items->get(i)->value<double>();
        // The isfinite test is needed for NaN, which compares false with both bounds and would
        // otherwise pass.
        if (!value || !std::isfinite(*value) || *value < 0.0 || *value > 1.0) return std::nullopt;
        channels[i] = static_cast<float>(*value);
    }
    return engine::Color{channels[0], channels[1], channels[2], channels[3]};
}

std::optional<int> SizeOf(const toml::node* node) {
    // Stricter than the colours: value_exact refuses 24.0 where 24 is accepted.
    const std::optional<std::int64_t> value =
        node != nullptr ? node->value_exact<std::int64_t>() : std::nullopt;
    if (!value || *value <= 0 || *value > kMaxSize) return std::nullopt;
    return static_cast<int>(*value);
}

// An absent key is reported as "missing"; what describes the expected form and is used only when a
// value is there but unfit.
std::string KeyError(std::string_view source, std::string_view table, std::string_view key, bool missing,
                     std::string_view what) {
    return std::string(source) + ": " + std::string(table) + "." + std::string(key) + ": " +
           std::string(missing ? "missing" : what);
}

// Reads every field of `fields` from [table]; the error of the first one at fault, empty when fine.
template <class T, std::size_t N, class ReadValue>
std::string ReadFields(const toml::table& root, std::string_view source, std::string_view table,
                       const Field<T> (&fields)[N], InterfaceLook& look, ReadValue readValue,
                       std::string_view what) {
    for (const Field<T>& field : fields) {
        // The dot separates table and key, as in "colors.text_dim", so keys in the tables above
        // must not contain dots themselves. A missing table gives a null node, just like a missing
        // key.
        const toml::node* node = root.at_path(std::string(table) + "." + std::string(field.key)).node();
        const std::optional<T> value = readValue(node);
        if (!value) return KeyError(source, table, field.key, node == nullptr, what);
        // Written at once, so fields before a faulty one keep their new values even when the read
        // fails.
        look.*field.member = *value;
    }
    return {};
}

// Sizes are read only if all colours were fine. After an error, content mixes the values read so
// far with the defaults of InterfaceLook.
InterfaceLookResult FromTable(const toml::table& root, std::string_view source) {
    InterfaceLookResult result;
    result.error = ReadFields(root, source, "colors", kColors, result.content, ColorOf,
                              "must be [red, green, blue] or [red, green, blue, alpha], each from 0 to 1");
    if (result.error.empty())
        result.error = ReadFields(root, source, "sizes", kSizes, result.content, SizeOf,
                                  "must be a whole number from 1 to 400");
    result.ok = result.error.empty();
    return result;
}

InterfaceLookResult ParseError(std::string_view source, const TomlParseError& error) {
    InterfaceLookResult result;
    result.error = error.line == 0
                       ? std::string(source) + ": " + error.what
                       : std::string(source) + ":" + std::to_string(error.line) + ": " + error.what;
    return result;
}

// Empty until the first Look or UseLook. Being a local static, it is created on first use and does
// not depend on the start-up order of other files.
std::optional<InterfaceLook>& LookInUse() {
    static std::optional<InterfaceLook> look;
    return look;
}

}  // namespace

InterfaceLookResult ParseInterfaceLook(std::string_view text, std::string_view source) {
    TomlParseError error;
    std::optional<toml::table> table = ParseToml(text, source, error);
    return table ? FromTable(*table, source) : ParseError(source, error);
}

InterfaceLookResult LoadInterfaceLook(const std::string& path) {
    TomlParseError error;
    std::optional<toml::table> table = ParseTomlFile(path, error);
    return table ? FromTable(*table, path) : ParseError(path, error);
}

std::string DefaultInterfaceLookPath() {
    return ContentDir() + "/interface.toml";
}

const InterfaceLook& Look() {
    std::optional<InterfaceLook>& look = LookInUse();
    if (!look) {
        InterfaceLookResult loaded = LoadInterfaceLook(DefaultInterfaceLookPath());
        // A failed load is logged but still stored below, so later calls neither try the file
        // again nor repeat the message.
        if (!loaded.ok) engine::Log::Error(loaded.error);
        look = loaded.content;
    }
    // The reference stays valid after UseLook, which assigns into the same object, so a holder
    // then sees the new values.
    return *look;
}

void UseLook(const InterfaceLook& look) {
    // When this runs before the first Look, the default file is never read.
    LookInUse() = look;
}

}  // namespace game
