// The player record's new-player values, document conversion and by-name access, all
// generated from the one field table.
#include "game/data/save_data.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <limits>
#include <system_error>

#include "game/data/number_forms.h"

namespace game {
namespace {

// ---- reading one document value into a field of each type

// Each returns an empty text on success, otherwise what was wrong (without the field name).
std::string ReadValue(const nlohmann::json& value, float& out) {
    if (!value.is_number()) return std::string("expected a number, got ") + value.type_name();
    const double wide = value.get<double>();
    if (std::isfinite(wide) && std::fabs(wide) > std::numeric_limits<float>::max()) {
        return "number out of range for a 32-bit float: " + value.dump();
    }
    out = static_cast<float>(wide);
    return {};
}

std::string ReadValue(const nlohmann::json& value, std::int32_t& out) {
    constexpr auto kMin = std::numeric_limits<std::int32_t>::min();
    constexpr auto kMax = std::numeric_limits<std::int32_t>::max();
    if (value.is_number_integer() && !value.is_number_unsigned()) {
        const auto wide = value.get<std::int64_t>();
        if (wide >= kMin && wide <= kMax) {
            out = static_cast<std::int32_t>(wide);
            return {};
        }
    } else if (value.is_number_unsigned()) {
        const auto wide = value.get<std::uint64_t>();
        if (wide <= static_cast<std::uint64_t>(kMax)) {
            out = static_cast<std::int32_t>(wide);
            return {};
        }
    } else if (value.is_number_float()) {
        // Some stores keep every number as a double: a whole value in range is still an int.
        const double wide = value.get<double>();
        if (std::trunc(wide) == wide && wide >= kMin && wide <= kMax) {
            out = static_cast<std::int32_t>(wide);
            return {};
        }
    } else {
        return std::string("expected a 32-bit integer, got ") + value.type_name();
    }
    return "expected a 32-bit integer, got " + value.dump();
}

std::string ReadValue(const nlohmann::json& value, std::string& out) {
    if (!value.is_string()) return std::string("expected a string, got ") + value.type_name();
    out = value.get<std::string>();
    return {};
}

// ---- parsing and printing one field as console text

std::string ParseText(std::string_view text, float& out) {
    float parsed = 0;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), parsed);
    if (ec != std::errc() || end != text.data() + text.size() || text.empty()) {
        return "not a number: '" + std::string(text) + "'";
    }
    out = parsed;
    return {};
}

std::string ParseText(std::string_view text, std::int32_t& out) {
    std::int32_t parsed = 0;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), parsed);
    if (ec != std::errc() || end != text.data() + text.size() || text.empty()) {
        return "not a 32-bit integer: '" + std::string(text) + "'";
    }
    out = parsed;
    return {};
}

std::string ParseText(std::string_view text, std::string& out) {
    out = std::string(text);
    return {};
}

std::string PrintText(float value) {
    char buffer[32];
    std::snprintf(buffer, sizeof buffer, "%.9g", static_cast<double>(value));
    return buffer;
}

std::string PrintText(std::int32_t value) {
    return std::to_string(value);
}

std::string PrintText(const std::string& value) {
    return value;
}

// Calls visit(field) for the field called name; false when there is none.
template <typename Record, typename Visit>
bool VisitField(Record& record, std::string_view name, Visit&& visit) {
#define ZEDROAD_VISIT_FIELD(type, field, newPlayer) \
    if (name == #field) {                           \
        visit(record.field);                        \
        return true;                                \
    }
    ZEDROAD_SAVE_DATA_FIELDS(ZEDROAD_VISIT_FIELD)
#undef ZEDROAD_VISIT_FIELD
    return false;
}

}  // namespace

const std::array<std::string_view, kSaveDataFieldCount>& SaveDataFieldNames() {
#define ZEDROAD_FIELD_NAME(type, name, newPlayer) std::string_view(#name),
    static const std::array<std::string_view, kSaveDataFieldCount> names{
        ZEDROAD_SAVE_DATA_FIELDS(ZEDROAD_FIELD_NAME)};
#undef ZEDROAD_FIELD_NAME
    return names;
}

SaveData NewPlayerSaveData() {
    SaveData record;
#define ZEDROAD_NEW_PLAYER_FIELD(type, name, newPlayer) record.name = newPlayer;
    ZEDROAD_SAVE_DATA_FIELDS(ZEDROAD_NEW_PLAYER_FIELD)
#undef ZEDROAD_NEW_PLAYER_FIELD
    return record;
}

// ---- document form

nlohmann::json ToDocument(const SaveData& record) {
    nlohmann::json document = nlohmann::json::object();
    // A float widens to a double exactly, so the stored number reads back as the same float.
#define ZEDROAD_WRITE_FIELD(type, name, newPlayer) document[#name] = record.name;
    ZEDROAD_SAVE_DATA_FIELDS(ZEDROAD_WRITE_FIELD)
#undef ZEDROAD_WRITE_FIELD
    return document;
}

ConvertResult FromDocument(const nlohmann::json& document) {
    ConvertResult result;
    if (!document.is_object()) {
        result.error = std::string("document: expected an object, got ") + document.type_name();
        return result;
    }
#define ZEDROAD_READ_FIELD(type, name, newPlayer)                           \
    if (const auto found = document.find(#name); found != document.end()) { \
        if (auto why = ReadValue(*found, result.data.name); !why.empty()) { \
            result.error = "field '" #name "': " + why;                     \
            result.data = SaveData{};                                       \
            return result;                                                  \
        }                                                                   \
    }
    ZEDROAD_SAVE_DATA_FIELDS(ZEDROAD_READ_FIELD)
#undef ZEDROAD_READ_FIELD
    result.ok = true;
    return result;
}

// ---- bounds

namespace {

constexpr float kMax = std::numeric_limits<float>::max();
constexpr float kMaxInt = 2147483520.0f;  // the largest float below 2^31, so the int cast is defined
// The level indexes the zombie templates; the spawner also clamps to the templates it has.
constexpr float kMaxZombieLevel = 1000.0f;
constexpr float kMinSpawnSeconds = 0.1f;

template <typename Number>
void ClampOne(std::string_view name, Number& value, float min, float max, std::vector<std::string>& changes) {
    const float before = static_cast<float>(value);
    float after = before;
    if (std::isnan(before) || before < min) after = min;
    if (after > max) after = max;
    if (after == before) return;
    changes.push_back(std::string(name) + " " + GeneralForm(before) + " -> " + GeneralForm(after));
    value = static_cast<Number>(after);
}

}  // namespace

std::vector<std::string> ClampToBounds(SaveData& record) {
    std::vector<std::string> changes;
#define ZEDROAD_CLAMP_FIELD(name, min, max) ClampOne(#name, record.name, min, max, changes);
    ZEDROAD_SAVE_DATA_BOUNDS(ZEDROAD_CLAMP_FIELD)
#undef ZEDROAD_CLAMP_FIELD
    return changes;
}

// ---- by-name access

bool SetField(SaveData& record, std::string_view name, std::string_view textValue, std::string& error) {
    std::string why;
    const bool known = VisitField(record, name, [&](auto& field) {
        auto parsed = field;
        why = ParseText(textValue, parsed);
        if (why.empty()) field = std::move(parsed);
    });
    if (!known) {
        error = "unknown field '" + std::string(name) + "'";
        return false;
    }
    if (!why.empty()) {
        error = "field '" + std::string(name) + "': " + why;
        return false;
    }
    return true;
}

std::optional<std::string> GetField(const SaveData& record, std::string_view name) {
    std::optional<std::string> text;
    VisitField(record, name, [&](const auto& field) { text = PrintText(field); });
    return text;
}

}  // namespace game
