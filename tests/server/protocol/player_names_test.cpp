// Player names: the stored form and the key two spellings of one name share, the names that
// cannot be registered, and names stored before names had keys.
#include "server/protocol/player_names.h"

#include "fresh_database.h"
#include "server/protocol/players.h"
#include "server/storage/migrations.h"
#include "server/storage/postgres_storage.h"
#include "server/storage/sqlite_storage.h"

namespace server::protocol {
namespace {

// "Çağrı_ış" composed, and decomposed (C + cedilla, g + breve, i without dot stays one).
const std::string kComposed = "\u00C7a\u011Fr\u0131_\u0131\u015F";
// The same name as kComposed to a reader but not byte for byte: three letters here are a base
// letter and a combining mark, so only NFC brings the two strings together.
const std::string kDecomposed = "C\u0327ag\u0306r\u0131_\u0131s\u0327";

// One row for both checks: typed goes through StoredNameForm and must give stored exactly, and its
// key must equal the key of sameKeyAs.
struct FormCase {
    std::string typed;
    std::string stored;
    std::string sameKeyAs;  // another spelling of the same name ("" : none checked)
};

class NameFormTest : public ::testing::TestWithParam<FormCase> {};

// The stored form and the key differ in how much they fold. "BOBBY_R6" is stored in capitals as
// typed, yet has the key of "bobby_r6", so a player keeps the spelling while nobody else can take
// a variant of it.
TEST_P(NameFormTest, TrimmedNfcAndOneKeyForEverySpelling) {
    const FormCase& c = GetParam();
    EXPECT_EQ(StoredNameForm(c.typed), c.stored);
    if (!c.sameKeyAs.empty()) {
        EXPECT_EQ(NameKey(c.typed), NameKey(c.sameKeyAs));
    }
}

// Trimming takes Unicode spaces at both ends and leaves the one inside "two words". The full-width
// B stays in the stored form, since NFC keeps compatibility characters, and only the key folds it
// to a plain one. The literals with \xFF are split because c and d are hex digits, which the
// escape would otherwise swallow.
INSTANTIATE_TEST_SUITE_P(
    Forms, NameFormTest,
    ::testing::Values(FormCase{"Bobby_r6", "Bobby_r6", "bobby_r6"}, FormCase{" Bobby_r6", "Bobby_r6", ""},
                      FormCase{"Bobby_r6 \t", "Bobby_r6", ""},
                      FormCase{"\u3000Bobby_r6\u00A0", "Bobby_r6", ""},  // ideographic, no-break space
                      FormCase{"BOBBY_R6", "BOBBY_R6", "bobby_r6"},
                      FormCase{"\uFF22obby_r6", "\uFF22obby_r6", "Bobby_r6"},  // full-width B
                      FormCase{kDecomposed, kComposed, kComposed}, FormCase{"two words", "two words", ""},
                      FormCase{"ab\xFF"
                               "cd",
                               "ab\xFF"
                               "cd",
                               ""}));  // not UTF-8: left alone

TEST(NameKey, TurkishLettersStayApart) {
    // Case folding keeps dotless and dotted i apart, so these are two names.
    EXPECT_NE(NameKey("\u00C7a\u011Fr\u0131"), NameKey("\u00C7agri"));
    // The only difference is the dotless i, so a key that folded it to i would make one player of
    // two.
    EXPECT_NE(NameKey("Kad\u0131r"), NameKey("Kadir"));
    EXPECT_EQ(NameKey("\u00C7A\u011ERI"), NameKey("\u00E7a\u011Fri"));
}

struct NameCase {
    const char* name;
    bool valid;
};

class PlayerNameTest : public ::testing::TestWithParam<NameCase> {};

// Length is counted in code points, not bytes, and both ends of the range 4 to 29 are allowed.
TEST_P(PlayerNameTest, FourToTwentyNineCodePointsWithoutSemicolonOrControl) {
    EXPECT_EQ(IsValidPlayerName(GetParam().name), GetParam().valid) << GetParam().name;
}

// The two-byte letters tell the ways of counting apart: three of them are 6 bytes and still too
// short, 29 of them are 58 bytes and still fit. "abc" with DEL has four code points, so it is the
// control character that refuses it, not the length. "new_player" has a fitting length and plain
// letters, and is refused as a name.
INSTANTIATE_TEST_SUITE_P(
    Names, PlayerNameTest,
    ::testing::Values(NameCase{"Ayse", true}, NameCase{"abc", false}, NameCase{"\u015Eeyma", true},
                      NameCase{"\u011F\u011F\u011F", false},              // 3 code points, 6 bytes
                      NameCase{"\u011F\u011F\u011F\u011F", true},         // 4 code points
                      NameCase{"12345678901234567890123456789", true},    // 29
                      NameCase{"123456789012345678901234567890", false},  // 30
                      NameCase{
                          "\u015E\u015E\u015E\u015E\u015E\u015E\u015E\u015E\u015E\u015E\u015E\u015E\u015E"
                          "\u015E\u015E\u015E\u015E\u015E\u015E\u015E\u015E\u015E\u015E\u015E\u015E\u015E"
                          "\u015E\u015E\u015E",
                          true},  // 29 two-byte code points
                      NameCase{"ab;cd", false}, NameCase{"ab\ncd", false}, NameCase{"ab\tcd", false},
                      NameCase{"abc\x7F", false},
                      NameCase{"ab\xC2\x85"
                               "cd",
                               false},  // DEL, U+0085
                      NameCase{"ab\xFF"
                               "cd",
                               false},
                      NameCase{"ab\xC0\xAF"
                               "cd",
                               false},  // not UTF-8, overlong
                      NameCase{"new_player", false}, NameCase{"two words", true}));

// The label is what a failure prints, because many of these names look alike or hold characters
// that do not show.
struct ValidCase {
    const char* label;
    std::string name;
    bool valid;
};

class NameValidityTest : public ::testing::TestWithParam<ValidCase> {};

TEST_P(NameValidityTest, HiddenAndLookAlikeNamesAreRefused) {
    EXPECT_EQ(IsValidPlayerName(GetParam().name), GetParam().valid) << GetParam().label;
}

// Mixing is what counts, not the script: Cyrillic alone passes and one Cyrillic letter among Latin
// ones does not, while Latin with Han is allowed. The names are checked without StoredNameForm
// before them, so nothing is trimmed first. "New_Player" shows that the reserved name is refused
// in other capitals too.
INSTANTIATE_TEST_SUITE_P(
    Names, NameValidityTest,
    ::testing::Values(ValidCase{"Latin", "Bobby_r6", true}, ValidCase{"Turkish", kComposed, true},
                      ValidCase{"Cyrillic alone", "\u0412\u043E\u0432\u0430_77", true},
                      ValidCase{"Latin with Han", "\u592A\u90CEabc", true},
                      ValidCase{"Cyrillic o among Latin", "B\u043Ebby_r6", false},
                      ValidCase{"Greek omicron among Latin", "B\u03BFbby_r6", false},
                      ValidCase{"zero-width space", "Bobby\u200B_r6", false},
                      ValidCase{"zero-width joiner", "Bobby\u200D_r6", false},
                      ValidCase{"right-to-left override", "Bobby\u202E_r6", false},
                      ValidCase{"left-to-right mark", "Bobby_r6\u200E", false},
                      ValidCase{"soft hyphen", "Bob\u00ADby_r6", false},
                      ValidCase{"no-break space inside", "Bobby\u00A0r6", false},
                      ValidCase{"byte order mark", "\uFEFFBobby_r6", false},
                      ValidCase{"Arabic and Bengali digits mixed", "Ali_\u0661\u09E8", false},
                      ValidCase{"the unregistered name in capitals", "New_Player", false}));

// ---- names stored before names had keys

class OldNamesTest : public ::testing::TestWithParam<const char*> {};

// A database at the last schema before name keys, with names as they were accepted then.
Result<std::unique_ptr<Storage>> OpenUnmigrated(const std::string& address) {
    Result<std::unique_ptr<Storage>> opened = MakeError(ErrorKind::Internal, "no backend");
    // An empty path means that the address is not SQLite's, and the PostgreSQL branch below takes
    // it.
    if (std::string path = SqlitePathOf(address); !path.empty()) {
        auto sqlite = SqliteStorage::Open(path, 1);
        if (!sqlite) return sqlite.GetError();
        // Hands the concrete storage over as the base type, so the caller owns it the same way for
        // either backend.
        return std::unique_ptr<Storage>(std::move(sqlite.Value()));
    }
    auto postgres = PostgresStorage::Open(address, 1);
    if (!postgres) return postgres.GetError();
    return std::unique_ptr<Storage>(std::move(postgres.Value()));
}

// Builds the old schema by hand, puts players in it, upgrades it, and then asks the current
// functions about those players.
TEST_P(OldNamesTest, KeepWorkingAndHoldTheirKeysAfterTheUpgrade) {
    server::testing::TempDir dir;
    // Declared before the storage under test, so it is destroyed after it: the connection is
    // closed by the time the schema is dropped.
    testing::FreshDatabase database;
    std::string address = database.Open(GetParam(), dir);
    ZEDROAD_SKIP_WITHOUT_BACKEND(address);
    // The database must still be empty here, since the test creates schema_version and the old
    // tables itself.
    auto old = OpenUnmigrated(address);
    ASSERT_TRUE(old) << old.GetError().message;
    // Two names that differ in case only, and one with a space after it.
    const std::string names[] = {"Ayla_Old", "ayla_old", "Deniz_Old "};
    auto built = (*old)->Transact([&](SqlTransaction& tx) -> Result<Ok> {
        // The test runs the old migrations itself, so it also notes them as applied; Migrate must
        // find them there and go on from the next one.
        if (auto made = tx.Exec(
                "CREATE TABLE schema_version (version BIGINT PRIMARY KEY, applied_at BIGINT NOT NULL)");
            !made)
            return made;
        for (const Migration& migration : Migrations()) {
            // Stops at the migration that brings the keys, found by its exact description. If that
            // text is changed in Migrations() and not here, the loop runs to the end and the names
            // go into the new schema, so no upgrade is tested.
            if (migration.description == "player names unique without regard to case") break;
            for (std::string_view statement : migration.statements) {
                if (auto ran = tx.Exec(statement); !ran) return ran;
            }
            if (auto noted = tx.Exec("INSERT INTO schema_version (version, applied_at) VALUES ($1, 0)",
                                     {std::int64_t{migration.version}});
                !noted)
                return noted;
        }
        double score = 0;
        for (const std::string& name : names) {
            // The score grows with each row: Ayla_Old gets 10, ayla_old 20 and "Deniz_Old " 30.
            // The board at the end is checked against these.
            auto added = tx.Exec("INSERT INTO players (name, uid, score, created_at) VALUES ($1, $2, $3, 0)",
                                 {name, "uid-" + name, score += 10});
            if (!added) return added;
        }
        return Ok{};
    });
    ASSERT_TRUE(built) << built.GetError().message;

    auto migrated = Migrate(**old);
    ASSERT_TRUE(migrated) << migrated.GetError().message;
    // The version returned is the last one in the list, so no migration was left out.
    EXPECT_EQ(*migrated, Migrations().back().version);
    // Ayla_Old and ayla_old fold to one key, and filling the keys must not fail on that pair.
    ASSERT_TRUE(FillNameKeys(**old));
    ASSERT_TRUE(FillNameKeys(**old));  // again: nothing left to do

    // The lambda returns a value, so ASSERT macros do not compile inside it: errors are returned
    // and checked after the transaction, and wrong values are noted with EXPECT.
    auto checked = (*old)->Transact([&](SqlTransaction& tx) -> Result<Ok> {
        // Every old name is still its account's, as written.
        for (const std::string& name : names) {
            auto own = OwnName(tx, "uid-" + name);
            if (!own) return own.GetError();
            EXPECT_TRUE(*own && **own == name) << name;
            // With two players on one key, the exact spelling has to win, or one Ayla would be
            // found as the other.
            auto found = FindPlayerName(tx, name);
            if (!found) return found.GetError();
            EXPECT_TRUE(*found && **found == name) << name;
        }
        // No new account takes any spelling of them; the owners register theirs again.
        for (const char* taken : {"AYLA_OLD", "Ayla_Old", "deniz_old", "Deniz_Old"}) {
            // "Deniz_Old" is not stored in this spelling, only with the space after it, so it is
            // the key that refuses it.
            auto outcome = RegisterPlayer(tx, "uid-new", StoredNameForm(taken), 0, 1);
            if (!outcome) return outcome.GetError();
            EXPECT_EQ(*outcome, Registration::NameTaken) << taken;
        }
        std::string registeredAs;
        // The owner comes back with the trimmed name. It counts as the account's own by its key,
        // and registeredAs gives the spelling that is stored, with the space.
        auto again = RegisterPlayer(tx, "uid-Deniz_Old ", "Deniz_Old", 5, 1, &registeredAs);
        if (!again) return again.GetError();
        EXPECT_EQ(*again, Registration::Registered);
        EXPECT_EQ(registeredAs, "Deniz_Old ");
        // A typed name finds the player by its key.
        auto byKey = FindPlayerName(tx, "deniz_old");
        if (!byKey) return byKey.GetError();
        EXPECT_TRUE(*byKey && **byKey == "Deniz_Old ");
        // The scores came through the upgrade; the registration again set Deniz's.
        auto board = TopOfBoard(tx, Board::Score);
        if (!board) return board.GetError();
        std::vector<std::pair<std::string, double>> entries;
        for (const ScoreEntry& entry : *board) entries.emplace_back(entry.name, entry.score);
        // Deniz would lead with the old 30; the 5 given at the second registration puts that
        // player last.
        EXPECT_EQ(entries, (std::vector<std::pair<std::string, double>>{
                               {"ayla_old", 20}, {"Ayla_Old", 10}, {"Deniz_Old ", 5}}));
        return Ok{};
    });
    ASSERT_TRUE(checked) << checked.GetError().message;
}

INSTANTIATE_TEST_SUITE_P(Backends, OldNamesTest, ::testing::ValuesIn(server::testing::kBackends),
                         server::testing::BackendName);

}  // namespace
}  // namespace server::protocol
