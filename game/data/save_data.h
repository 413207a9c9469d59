// The player record: plain data with one public field per property, its new-player values,
// its document form (one property per field, by name) and by-name access for the console.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "game/data/save_data_fields.h"

namespace game {

// A constructed record holds 0 in every number and an empty name.
struct SaveData {
#define ZEDROAD_DECLARE_FIELD(type, name, newPlayer) type name{};
    ZEDROAD_SAVE_DATA_FIELDS(ZEDROAD_DECLARE_FIELD)
#undef ZEDROAD_DECLARE_FIELD

    bool operator==(const SaveData&) const = default;
};

// NOLINTNEXTLINE(bugprone-macro-parentheses): each use adds one term to a sum, so no parentheses.
#define ZEDROAD_COUNT_FIELD(type, name, newPlayer) +1
inline constexpr std::size_t kSaveDataFieldCount = 0 ZEDROAD_SAVE_DATA_FIELDS(ZEDROAD_COUNT_FIELD);
#undef ZEDROAD_COUNT_FIELD

// The field names in declaration order.
const std::array<std::string_view, kSaveDataFieldCount>& SaveDataFieldNames();

// The record of a player who has no stored document yet.
SaveData NewPlayerSaveData();

// ---- document form

// One property per field, named exactly as the field: floats as numbers, ints as integers,
// the name as a string; nothing else.
nlohmann::json ToDocument(const SaveData& record);

struct ConvertResult {
    bool ok = false;
    SaveData data;
    std::string error;  // names the offending field when ok is false
};

// Reads a document by field name. An absent field keeps its constructed value; a field of
// the wrong type (or a fraction or out-of-range number in an int field) fails the whole
// conversion. Properties the record does not have are ignored.
ConvertResult FromDocument(const nlohmann::json& document);

// Brings every number of the record into its range (ZEDROAD_SAVE_DATA_BOUNDS); one line per
// value that was changed, "<field> <old> -> <new>".
std::vector<std::string> ClampToBounds(SaveData& record);

// ---- by-name access

// Sets one field from text: floats and ints in invariant notation ("12.5", "-3"), the name
// as it stands. On failure returns false, fills error and leaves the record unchanged.
bool SetField(SaveData& record, std::string_view name, std::string_view textValue, std::string& error);

// The field's value as text: floats "%.9g", ints as integers, the name as it is;
// nullopt for an unknown field name.
std::optional<std::string> GetField(const SaveData& record, std::string_view name);

}  // namespace game
