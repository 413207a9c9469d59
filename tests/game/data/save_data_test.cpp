// Tests of the player record: new-player values, document conversion by name, float
// precision and by-name access.
#include "game/data/save_data.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <limits>
#include <string>
#include <vector>

namespace game {
namespace {

// Checks the player record in its four uses: construction, conversion to and from a JSON document,
// access by field name, and clamping of loaded values. The table of names and new-player texts
// drives the tests that must cover the whole record, and a short list of integer fields tells
// which kind each entry has. A helper fills a record through SetField for the round trip. The
// remaining tests use small tables of their own, usually changing one field of a new-player record
// and comparing the result with the expected text or error.
struct FieldCase {
    const char* name;
    const char* newPlayer;  // as GetField prints it
};

// Every field in declaration order with its new-player value.
const std::vector<FieldCase> kFields = {
    {"Coin", "0"},
    {"playtime", "0"},
    {"Damage", "13"},
    {"Damage_Arttirma_Coin", "100"},
    {"Health", "100"},
    {"Health_Arttirma_Coin", "500"},
    {"Defense", "5"},
    {"Defense_Arttirma_Coin", "500"},
    {"Zombie_Level", "1"},
    {"Zombie_Level_Arttirma_Coin", "1000"},
    {"Zombie_Spawn_Time", "3"},
    {"Zombie_Spawn_Time_Arttirma_Coin", "500"},
    {"Coin_per_second", "1"},
    {"Coin_per_second_Arttirma_Coin", "100"},
    {"Coin_Increase_From_Monster", "0"},
    {"Coin_Increase_From_Monster_Arttirma_Coin", "500"},
    {"Car_Level", "1"},
    {"Car_Level_Arttirma_Coin", "2500"},
    {"Zombie_Spawn_Multiple", "1"},
    {"Zombie_Spawn_Multiple_Coin_Arttirma", "1000"},
    {"Car_attack_Speed", "3"},
    {"Car_attack_speed_arttirma_coin", "1000"},
    {"Bullet_Multiple", "1"},
    {"Bullet_Multiple_Arttirma_Coin", "1000"},
    {"character_score", "0"},
    {"character_name", "new_player"},
    {"character_km", "0"},
    {"skorbonus", "0"},
    {"skorbonus_arttirma_coin", "500"},
    {"diamond", "0"},
    {"coin_2x", "1"},
    {"score_2x", "1"},
    {"Damage2x", "1"},
    {"offline_pts", "0"},
    {"offline_w", "0"},
    {"offline_l", "0"},
    {"car_number", "0"},
    {"car1_save", "2"},
    {"car2_save", "0"},
    {"car3_save", "0"},
    {"car4_save", "0"},
    {"car5_save", "0"},
    {"car6_save", "0"},
    {"hat_number", "0"},
    {"hat1_save", "2"},
    {"hat2_save", "0"},
    {"hat3_save", "0"},
    {"hat4_save", "0"},
    {"hat5_save", "0"},
    {"hat6_save", "0"},
    {"mission_defeat_enemies_max", "50"},
    {"mission_defeat_enemies_current", "0"},
    {"mission_defeat_enemies_odul", "1"},
    {"mission_km_pass", "0"},
    {"mission_km_pass_max", "1000"},
    {"mission_km_pass_odul", "1"},
    {"mission_battle_win", "0"},
    {"mission_battle_win_max", "5"},
    {"mission_battle_win_odul", "1"},
    {"mission_spend_diamond", "0"},
    {"mission_spend_diamond_max", "100"},
    {"mission_spend_diamond_odul", "5"},
    {"mission_reach_rank", "0"},
    {"mission_reach_rank_max", "10000"},
    {"mission_reach_rank_odul", "1"},
    {"music_volume", "0.5"},
    {"sound_volume", "0.5"},
    {"rehber", "0"},
    {"camera_angle", "1"},
    {"code_1_used", "0"},
    {"code_2_used", "0"},
    {"code_3_used", "0"},
    {"mission_playtime", "0"},
    {"mission_playtime_max", "5"},
    {"mission_playtime_odul", "1"},
};

// The fields held as 32-bit integers. Apart from character_name, any field not named here is
// treated as a float, so a new integer field must be added to this list as well as to kFields.
const std::vector<std::string> kIntFields = {"camera_angle", "code_1_used",          "code_2_used",
                                             "code_3_used",  "mission_playtime_max", "mission_playtime_odul"};

bool IsIntField(const std::string& name) {
    return std::find(kIntFields.begin(), kIntFields.end(), name) != kIntFields.end();
}

// A record in which every field holds a distinct value, floats with fractions.
SaveData DistinctRecord() {
    SaveData record;
    std::string error;
    int index = 0;
    for (const auto& field : kFields) {
        char text[32];
        const std::string name = field.name;
        if (name == "character_name") {
            // The escapes are the UTF-8 bytes of two non-ASCII letters. The literal is split
            // because a hex escape takes in every hex digit that follows, and the 'e' would
            // otherwise become part of it.
            std::snprintf(text, sizeof text,
                          "Ay\xc5\x9f"
                          "e \xc3\x96z");
        } else if (IsIntField(name)) {
            // Gives integers that differ by position: camera_angle has index 68, so it gets 68 * 3
            // - 100 = 104.
            std::snprintf(text, sizeof text, "%d", index * 3 - 100);
        } else {
            // Nine significant digits are enough to restore any 32-bit float exactly, so the text
            // passed to SetField loses nothing.
            std::snprintf(text, sizeof text, "%.9g", static_cast<double>(index * 1.37f + 0.01f));
        }
        EXPECT_TRUE(SetField(record, name, text, error)) << error;
        ++index;
    }
    return record;
}

// ---- construction

TEST(SaveDataTest, FieldsInDeclarationOrderWithNewPlayerValues) {
    const auto& names = SaveDataFieldNames();
    // The fixed count makes a new field fail here until kFields has a row for it; the loop below
    // then checks its position and both of its starting values.
    ASSERT_EQ(kSaveDataFieldCount, 75u);
    ASSERT_EQ(names.size(), kFields.size());
    const SaveData newPlayer = NewPlayerSaveData();
    const SaveData empty;
    for (std::size_t i = 0; i < kFields.size(); ++i) {
        SCOPED_TRACE(kFields[i].name);
        EXPECT_EQ(names[i], kFields[i].name);
        EXPECT_EQ(GetField(newPlayer, kFields[i].name), kFields[i].newPlayer);
        // A default-constructed record is zero throughout with an empty name. The starting values
        // come from NewPlayerSaveData alone, and the conversion tests rely on this difference.
        EXPECT_EQ(GetField(empty, kFields[i].name),
                  std::string(kFields[i].name) == "character_name" ? "" : "0");
    }
}

TEST(SaveDataTest, NewPlayerTypedValues) {
    const SaveData record = NewPlayerSaveData();
    EXPECT_EQ(record.character_name, "new_player");
    // GetField returns text, which looks the same for an int and a float holding 1, so these lines
    // compare the members directly.
    EXPECT_EQ(record.music_volume, 0.5f);
    EXPECT_EQ(record.camera_angle, 1);
    EXPECT_EQ(record.mission_playtime_max, 5);
    EXPECT_EQ(record.car1_save, 2.0f);
}

// ---- document form

TEST(SaveDataTest, DocumentHasOnePropertyPerFieldOfTheRightKind) {
    const nlohmann::json document = ToDocument(NewPlayerSaveData());
    ASSERT_TRUE(document.is_object());
    EXPECT_EQ(document.size(), kFields.size());
    for (const auto& field : kFields) {
        SCOPED_TRACE(field.name);
        ASSERT_TRUE(document.contains(field.name));
        const auto& value = document[field.name];
        const std::string name = field.name;
        if (name == "character_name") {
            EXPECT_TRUE(value.is_string());
        } else if (IsIntField(name)) {
            EXPECT_TRUE(value.is_number_integer());
        } else {
            // Whole values such as Coin 0 must still be stored as JSON floats, so the kind of a
            // property depends on its field and not on its current value.
            EXPECT_TRUE(value.is_number_float());
        }
    }
    EXPECT_EQ(document["character_name"], "new_player");
    // 0.5 is exact in binary, so widening the float to a double permits an exact comparison.
    EXPECT_EQ(document["music_volume"].get<double>(), 0.5);
}

TEST(SaveDataTest, RoundTripThroughDocumentTextKeepsEveryValueExactly) {
    const SaveData record = DistinctRecord();
    // Goes through dump and parse so that digits lost in the printed text would show up;
    // converting the in-memory document directly would not reveal them.
    const auto stored = nlohmann::json::parse(ToDocument(record).dump());
    const ConvertResult result = FromDocument(stored);
    ASSERT_TRUE(result.ok) << result.error;
    EXPECT_EQ(result.data, record);
    EXPECT_EQ(result.data.character_name,
              "Ay\xc5\x9f"
              "e \xc3\x96z");
}

TEST(SaveDataTest, AbsentFieldsKeepConstructedValues) {
    // Starts from new-player values so that erased fields can be told from kept ones:
    // mission_playtime_max was 5 and must come back as 0, the default of SaveData, while Damage
    // keeps its 13.
    nlohmann::json document = ToDocument(NewPlayerSaveData());
    document.erase("diamond");
    document.erase("mission_playtime_max");
    document.erase("mission_playtime_odul");
    document.erase("character_name");
    const ConvertResult result = FromDocument(document);
    ASSERT_TRUE(result.ok) << result.error;
    EXPECT_EQ(result.data.diamond, 0.0f);
    EXPECT_EQ(result.data.mission_playtime_max, 0);
    EXPECT_EQ(result.data.mission_playtime_odul, 0);
    EXPECT_EQ(result.data.character_name, "");
    EXPECT_EQ(result.data.Damage, 13.0f);
    EXPECT_EQ(FromDocument(nlohmann::json::object()).data, SaveData{});
}

TEST(SaveDataTest, UnknownPropertiesAreIgnoredAndWholeNumbersFitIntFields) {
    // The 2.0 is a float in JSON but has a whole value, so an integer field takes it as 2. A
    // fraction such as 1.5 is refused, as the next test shows.
    const auto document = nlohmann::json::parse(R"({"Coin": 5, "legacy_field": "x", "camera_angle": 2.0,
                                                  "code_1_used": 5, "Damage": 7.25})");
    const ConvertResult result = FromDocument(document);
    ASSERT_TRUE(result.ok) << result.error;
    EXPECT_EQ(result.data.Coin, 5.0f);
    EXPECT_EQ(result.data.camera_angle, 2);
    EXPECT_EQ(result.data.code_1_used, 5);
    EXPECT_EQ(result.data.Damage, 7.25f);
}

TEST(SaveDataTest, WronglyTypedFieldFailsTheWholeConversion) {
    struct Case {
        const char* document;
        const char* error;
    };
    // The first row puts a valid Damage beside the bad Coin, so a conversion that kept fields read
    // before the failure would be caught. 1e300 fits a double but not a float, and -2147483649
    // lies one below the smallest 32-bit integer.
    const Case cases[] = {
        {R"({"Damage": 20, "Coin": "abc"})", "field 'Coin': expected a number, got string"},
        {R"({"character_name": 5})", "field 'character_name': expected a string, got number"},
        {R"({"hat1_save": null})", "field 'hat1_save': expected a number, got null"},
        {R"({"diamond": true})", "field 'diamond': expected a number, got boolean"},
        {R"({"Coin": 1e300})", "field 'Coin': number out of range for a 32-bit float: 1e+300"},
        {R"({"camera_angle": 1.5})", "field 'camera_angle': expected a 32-bit integer, got 1.5"},
        {R"({"code_1_used": 5000000000})", "field 'code_1_used': expected a 32-bit integer, got 5000000000"},
        {R"({"code_2_used": -2147483649})",
         "field 'code_2_used': expected a 32-bit integer, got -2147483649"},
        {R"({"mission_playtime_max": "5"})",
         "field 'mission_playtime_max': expected a 32-bit integer, got string"},
        {R"([1, 2])", "document: expected an object, got array"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.document);
        const ConvertResult result = FromDocument(nlohmann::json::parse(c.document));
        EXPECT_FALSE(result.ok);
        EXPECT_EQ(result.error, c.error);
        // On failure the returned data is a default record, not a partly filled one, so a caller
        // has to look at ok before using it.
        EXPECT_EQ(result.data, SaveData{});
    }
}

TEST(SaveDataTest, IntFieldLimitsAreAccepted) {
    // These are the two ends of the 32-bit range; together with the -2147483649 refused above they
    // show that the lower limit is inclusive.
    const ConvertResult result =
        FromDocument(nlohmann::json::parse(R"({"code_1_used": -2147483648, "code_2_used": 2147483647})"));
    ASSERT_TRUE(result.ok) << result.error;
    EXPECT_EQ(result.data.code_1_used, INT32_MIN);
    EXPECT_EQ(result.data.code_2_used, INT32_MAX);
}

TEST(SaveDataTest, CoinsAboveFloatPrecisionReadBackRounded) {
    // 16777217 is 2^24 + 1. From 2^24 on, neighbouring floats are 2 apart, so the value lies
    // halfway and rounds to the even neighbour, 16777216.
    const ConvertResult result = FromDocument(nlohmann::json::parse(R"({"Coin": 16777217})"));
    ASSERT_TRUE(result.ok) << result.error;
    EXPECT_EQ(result.data.Coin, 16777216.0f);
    SaveData record = result.data;
    // The sum is again 16777217 and rounds back the same way, so single coins no longer add up at
    // this size.
    record.Coin += 1.0f;
    EXPECT_EQ(record.Coin, 16777216.0f);
}

// ---- by-name access

TEST(SaveDataTest, SetFieldParsesTextByFieldType) {
    struct Case {
        const char* name;
        const char* text;
        bool ok;
        const char* shown;  // GetField afterwards, or the error
    };
    // The whole text has to parse, so "12.5x" fails instead of yielding 12.5. Floats read back
    // with up to nine digits, which turns 0.1 into "0.100000001". Field names are case-sensitive,
    // hence the unknown "coin", and an empty text is valid for the name but not for a number.
    const Case cases[] = {
        {"Coin", "12.5", true, "12.5"},
        {"Coin", "0.1", true, "0.100000001"},
        {"Coin", "-3", true, "-3"},
        {"camera_angle", "2", true, "2"},
        {"character_name", "Zed Road", true, "Zed Road"},
        {"character_name", "", true, ""},
        {"Coin", "abc", false, "field 'Coin': not a number: 'abc'"},
        {"Coin", "12.5x", false, "field 'Coin': not a number: '12.5x'"},
        {"Coin", "", false, "field 'Coin': not a number: ''"},
        {"camera_angle", "2.5", false, "field 'camera_angle': not a 32-bit integer: '2.5'"},
        {"camera_angle", "3000000000", false, "field 'camera_angle': not a 32-bit integer: '3000000000'"},
        {"coin", "1", false, "unknown field 'coin'"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.name) + " = " + c.text);
        SaveData record = NewPlayerSaveData();
        const SaveData before = record;
        std::string error;
        EXPECT_EQ(SetField(record, c.name, c.text, error), c.ok);
        if (c.ok) {
            EXPECT_EQ(GetField(record, c.name), c.shown);
        } else {
            EXPECT_EQ(error, c.shown);
            // A refused text must leave the whole record as it was, not just the named field.
            EXPECT_EQ(record, before);
        }
    }
    // An unknown name gives nullopt rather than an empty string, because an empty string is a
    // valid character_name.
    EXPECT_EQ(GetField(SaveData{}, "no_such_field"), std::nullopt);
}

// ---- bounds of a loaded record

TEST(SaveDataBoundsTest, OutOfRangeValuesAreClampedAndReported) {
    // A value outside its range moves to the nearer end. That end may be the new-player value:
    // Defense -3 rises to 5, and Zombie_Spawn_Time 30 drops to 3, where a new player starts.
    // Bounds can also differ within a family of fields, as car1_save has a minimum of 1.
    struct Case {
        const char* field;
        const char* stored;
        const char* loaded;
    } cases[] = {
        {"Zombie_Spawn_Multiple", "1000000", "10"},
        {"Zombie_Spawn_Multiple", "0", "1"},
        {"Zombie_Spawn_Time", "-5", "0.100000001"},
        {"Zombie_Spawn_Time", "30", "3"},
        {"Car_attack_Speed", "0", "0.400000006"},
        {"Bullet_Multiple", "1e9", "10"},
        {"Defense", "-3", "5"},
        {"Health", "0", "100"},
        {"Damage", "0", "13"},
        {"Damage2x", "50", "2"},
        {"car_number", "40", "5"},
        {"hat_number", "-1", "0"},
        {"car1_save", "0", "1"},
        {"car4_save", "7", "2"},
        {"music_volume", "7", "1"},
        {"rehber", "99", "5"},
        {"camera_angle", "9", "2"},
        {"code_2_used", "-4", "0"},
        {"Coin", "-100", "0"},
        {"Zombie_Level", "1e30", "1000"},
        {"mission_playtime_max", "-2", "0"},
    };
    for (const Case& c : cases) {
        SaveData record = NewPlayerSaveData();
        std::string error;
        ASSERT_TRUE(SetField(record, c.field, c.stored, error)) << c.field << ": " << error;
        const std::vector<std::string> changes = ClampToBounds(record);
        EXPECT_EQ(GetField(record, c.field), c.loaded) << c.field << " " << c.stored;
        // Exactly one reported change also proves that the other fields of a new-player record
        // already lie within their bounds.
        ASSERT_EQ(changes.size(), 1u) << c.field << " " << c.stored;
        // Searching backwards from position 0 can match only at the start, so this is a prefix
        // test. The space after the name keeps "Damage" from matching a report about "Damage2x".
        EXPECT_EQ(changes[0].rfind(std::string(c.field) + " ", 0), 0u) << changes[0];
    }
}

TEST(SaveDataBoundsTest, ReachableRecordsAreLeftAlone) {
    SaveData record = NewPlayerSaveData();
    EXPECT_TRUE(ClampToBounds(record).empty());
    // The far ends of the economy and the garage.
    record.Coin = 16777216.0f;
    record.Zombie_Spawn_Multiple = 10.0f;
    record.Bullet_Multiple = 10.0f;
    // This is the same float that the clamping test expects for a stored 0, so the record sits
    // exactly on the lower bound and shows it to be inclusive.
    record.Car_attack_Speed = 0.400000006f;
    record.Damage2x = 2.0f;
    record.car_number = 5.0f;
    record.car6_save = 2.0f;
    record.rehber = 5.0f;
    record.code_3_used = 5;
    const SaveData before = record;
    EXPECT_TRUE(ClampToBounds(record).empty());
    EXPECT_EQ(ToDocument(record), ToDocument(before));
}

TEST(SaveDataBoundsTest, NotANumberTakesTheMinimum) {
    SaveData record = NewPlayerSaveData();
    // Every ordered comparison with NaN is false, so a check for "below minimum" or "above
    // maximum" alone would let it through. It has to end at the minimum, 0.1, and not at the
    // new-player value of 3.
    record.Zombie_Spawn_Time = std::numeric_limits<float>::quiet_NaN();
    record.Coin = std::numeric_limits<float>::infinity();
    ClampToBounds(record);
    EXPECT_FLOAT_EQ(record.Zombie_Spawn_Time, 0.1f);
    // Infinity is brought down to the largest finite float, which is the upper bound of Coin.
    EXPECT_EQ(record.Coin, std::numeric_limits<float>::max());
}

}  // namespace
}  // namespace game
