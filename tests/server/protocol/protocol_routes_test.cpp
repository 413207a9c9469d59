// The form protocol end to end over HTTP, on every storage backend: the actions and their
// codes, the reply grammars, the sender check, tokens and the rate limit.
#include "server/protocol/protocol_routes.h"

#include <gtest/gtest.h>

#include <initializer_list>
#include <utility>
#include <vector>

#include "../server_fixture.h"
#include "fresh_database.h"
#include "server/auth/accounts.h"
#include "server/auth/tokens.h"
#include "server/protocol/players.h"
#include "server/server_log.h"
#include "server/storage/storage.h"

namespace server::protocol {
namespace {

using server::testing::Reply;
using Fields = std::vector<std::pair<std::string, std::string>>;

// The tests post here unless they pass another path; ActionNamesAreExactAndTheFormMustNameOne also
// sends the same file name under a longer prefix and expects it to be served alike.
constexpr const char* kPath = "/mortavel.php";

// Percent-encodes one name or value, so that a ";", a newline, a space or a UTF-8 letter in a test
// reaches the server as written. It borrows a function from the detail namespace of httplib, which
// is internal to that library and may change when it is upgraded.
std::string Encode(const std::string& text) {
    return httplib::detail::encode_query_param(text);
}

// Writes "unity" first and then the fields in the order given, without dropping duplicates. An
// empty action still sends "unity=", so a form without that field has to be posted by hand.
std::string FormBody(const std::string& unity, const Fields& fields) {
    std::string body = "unity=" + Encode(unity);
    for (const auto& [name, value] : fields) body += "&" + Encode(name) + "=" + Encode(value);
    return body;
}

// Skips empty entries: "a;;b" gives "a" and "b", and an empty body gives none. A test that cares
// about stray separators must therefore look at the raw body too. When no ";" is left, end becomes
// the size and start moves one past it, which ends the loop.
std::vector<std::string> SplitList(const std::string& body) {
    std::vector<std::string> entries;
    std::size_t start = 0;
    while (start <= body.size()) {
        std::size_t end = body.find(';', start);
        if (end == std::string::npos) end = body.size();
        if (end > start) entries.push_back(body.substr(start, end - start));
        start = end + 1;
    }
    return entries;
}

// A signed-in account and, once registered, its player name.
struct Player {
    std::string uid;
    std::string token;
    // What a caller without a registered player sends as its name. Registration refuses it as a
    // real name, so it cannot collide with a player.
    std::string name = "new_player";
};

// Each test gets its own server on a newly opened database of the backend under test, so boards
// and searches hold just the players that the test creates itself.
class ProtocolTest : public server::testing::ServerTest {
protected:
    // Replaces the base SetUp without calling it. The address and the secret file are ready before
    // the server starts; the temporary stream closes at the end of its statement, so the secret
    // has been written out by then.
    void SetUp() override {
        address = database.Open(GetParam(), dir);
        ZEDROAD_SKIP_WITHOUT_BACKEND(address);
        std::ofstream(dir.File("secret")) << server::testing::kTestSecret << "\n";
        StartServer();
    }

    // The database is a member of this class and is destroyed before the members of the base
    // class, the server among them. Without this reset the server would still be running when its
    // database is removed.
    void TearDown() override { server.reset(); }  // before the database goes

    testing::FreshDatabase database;

    // An empty token sends no Authorization header at all, which is how the tests make a request
    // without credentials. If the transfer itself fails, the reply comes back unfilled, so the
    // failure shows up in the caller's check of status or body.
    Reply Form(const std::string& token, const std::string& unity, const Fields& fields,
               const std::string& path = kPath) {
        httplib::Headers headers;
        if (!token.empty()) headers.emplace("Authorization", "Bearer " + token);
        auto result =
            client->Post(path, headers, FormBody(unity, fields), "application/x-www-form-urlencoded");
        Reply reply;
        if (!result) return reply;
        reply.status = result->status;
        reply.body = result->body;
        return reply;
    }

    // An action sent as the player ("kullaniciadi" first, then the fields).
    Reply Act(const Player& p, const std::string& unity, const Fields& fields = {}) {
        // The token and the name are sent independently of each other: the token tells who calls,
        // the name whom the caller claims to be. Tests forge a sender by building a Player that
        // has one account's token and another's name.
        Fields all = {{"kullaniciadi", p.name}};
        all.insert(all.end(), fields.begin(), fields.end());
        return Form(p.token, unity, all);
    }

    Reply With(const Player& p, const std::string& unity, const std::string& friendName) {
        return Act(p, unity, {{"friend_name", friendName}});
    }

    // The name stays "new_player" until the test registers one, so the result also serves as the
    // unregistered caller.
    Player SignedIn() {
        auto session = SignUp();
        return {session["uid"].get<std::string>(), session["idToken"].get<std::string>()};
    }

    // The random tag keeps players of the same stem apart, as in the loop that registers "Cul" for
    // each case. The checks are EXPECT because an ASSERT can only be used in a function that
    // returns void.
    Player Registered(const std::string& stem, const std::string& score = "0") {
        Player p = SignedIn();
        std::string name = stem + "_" + RandomTag().substr(0, 8);
        Reply reply = Form(p.token, "kayitolma", {{"kullaniciadi", name}, {"score", score}});
        EXPECT_EQ(reply.status, 200);
        EXPECT_EQ(reply.body, "ok") << name;
        p.name = name;
        return p;
    }

    // The 17 fields of a score upload, with some values replaced.
    Fields Stats(const Player& p, const Fields& changes = {}) {
        // The values are chosen so that rounding shows in a battle record: 150.4, 20.6 and 0.8
        // come back as 150, 21 and 1. Keep user_id last, since one test drops it with pop_back().
        Fields fields = {{"score", "1500"},     {"playtime", "125.5 min"}, {"user_language", "Turkish"},
                         {"diamond", "12"},     {"health", "150.4"},       {"attack", "20.6"},
                         {"defense", "7"},      {"bullet_multiple", "2"},  {"attack_speed", "0.8"},
                         {"damage2x", "1"},     {"which_car", "3"},        {"which_hat", "5"},
                         {"offline_pts", "45"}, {"offline_w", "4"},        {"offline_l", "1"},
                         {"km", "12.5"},        {"user_id", p.uid}};
        // Replaces values in place and adds nothing: a change whose name is not among the fields
        // is silently ignored, so a misspelt name would leave a test uploading the defaults.
        for (const auto& [name, value] : changes) {
            for (auto& field : fields) {
                if (field.first == name) field.second = value;
            }
        }
        return fields;
    }

    // A stored upload answers 200 with an empty body, so a test that wants a refusal calls Act
    // with Stats instead.
    void Upload(const Player& p, const Fields& changes = {}) {
        Reply reply = Act(p, "skorupdate", Stats(p, changes));
        EXPECT_EQ(reply.status, 200) << reply.body;
        EXPECT_EQ(reply.body, "");
    }

    // The score of `name` in a score list, or "" when it is not there.
    static std::string ScoreOf(const std::string& list, const std::string& name) {
        // A list alternates name and score, as in "Veli;20;Ali;10", so the loop moves two entries
        // at a time and never takes a score for a name. The bound i + 1 keeps a list of odd length
        // from being read past its end.
        auto entries = SplitList(list);
        for (std::size_t i = 0; i + 1 < entries.size(); i += 2) {
            if (entries[i] == name) return entries[i + 1];
        }
        return "";
    }

    // Sends no player name, because reading the board needs just a valid token.
    std::string Ranking(const Player& p) { return Form(p.token, "skorcekme", {}).body; }

    // The request has to come before the acceptance: accepting one that was never sent also
    // answers 200 but makes no friendship.
    void Befriend(const Player& a, const Player& b) {
        EXPECT_EQ(With(a, "friend_add", b.name).body, "0");
        EXPECT_EQ(With(b, "friend_accept", a.name).status, 200);
    }
};

// ---- registration and the boards

TEST_P(ProtocolTest, RegistrationRefusesTakenAndInvalidNames) {
    Player ali = Registered("Ali");
    Player other = SignedIn();
    // Three characters, a list separator, a newline, the placeholder name and thirty characters. A
    // refused name is not an HTTP error: the status stays 200 and the body says "hata1".
    for (const char* name : {"abc", "ab;cd", "ab\ncd", "new_player", "123456789012345678901234567890"}) {
        Reply reply = Form(other.token, "kayitolma", {{"kullaniciadi", name}, {"score", "0"}});
        EXPECT_EQ(reply.status, 200);
        EXPECT_EQ(reply.body, "hata1") << name;
    }
    EXPECT_EQ(Form(other.token, "kayitolma", {{"kullaniciadi", ali.name}, {"score", "0"}}).body, "hata1");
    // The owner registering again (a lost reply) is fine; a second name is not.
    EXPECT_EQ(Form(ali.token, "kayitolma", {{"kullaniciadi", ali.name}, {"score", "1.234"}}).body, "ok");
    // This refused call sends the score 0, yet the board below shows the 1234 of the accepted
    // repeat before it. So registering the same name again takes over the new score, while a
    // refusal leaves it alone.
    EXPECT_EQ(Form(ali.token, "kayitolma", {{"kullaniciadi", ali.name + "x"}, {"score", "0"}}).body, "hata1");
    // "1.234" in the grouped integer form is 1234.
    EXPECT_EQ(ScoreOf(Ranking(ali), ali.name), "1234");
}

TEST_P(ProtocolTest, ScoreUploadsInEveryCultureReachTheRanking) {
    struct Case {
        const char* score;
        const char* playtime;
        const char* listed;
    };
    // In an upload both the comma and the point can be the decimal mark, so "1234,5" is listed as
    // 1234.5 and "1,25E+07" as 12500000. Registration differs: there "1.234" means 1234. Large
    // values may keep their exponent in the list, as 1e+15 does.
    const Case cases[] = {
        {"1500", "125.5 min", "1500"},     {"1234,5", "125,5 min", "1234.5"},
        {"1.25E+07", "0 min", "12500000"}, {"1,25E+07", "1,5 min", "12500000"},
        {"1e+15", "10 min", "1e+15"},      {"-2", "3 min", "-2"},
    };
    for (const Case& c : cases) {
        // A new player for each case, so that the listed score can only come from this case's
        // upload.
        Player p = Registered("Cul");
        Upload(p, {{"score", c.score}, {"playtime", c.playtime}});
        EXPECT_EQ(ScoreOf(Ranking(p), p.name), c.listed) << c.score;
    }
}

TEST_P(ProtocolTest, BadNumbersAndMissingFieldsAre400AndChangeNothing) {
    Player p = Registered("Bad", "77");
    // One bad field spoils the whole upload. The last two cases carry the valid default score of
    // 1500, so the 77 checked at the end shows that the good fields of a refused upload were not
    // stored either.
    for (const Fields& changes :
         {Fields{{"score", "lots"}}, Fields{{"playtime", "two hours"}}, Fields{{"health", "1;2"}}}) {
        EXPECT_EQ(Act(p, "skorupdate", Stats(p, changes)).status, 400);
    }
    Fields missing = Stats(p);
    missing.pop_back();  // user_id
    EXPECT_EQ(Act(p, "skorupdate", missing).status, 400);
    EXPECT_EQ(With(p, "friend_add", "").status, 200);  // an empty friend name is just no player
    // Leaving the field out is a malformed form and gives 400, unlike the empty value just above.
    EXPECT_EQ(Act(p, "friend_add").status, 400);
    EXPECT_EQ(ScoreOf(Ranking(p), p.name), "77");
}

TEST_P(ProtocolTest, NamesAreOneWithoutRegardToCaseSpaceOrFormAndLookAlikesAreRefused) {
    Player bobby = SignedIn();
    ASSERT_EQ(Form(bobby.token, "kayitolma", {{"kullaniciadi", "Bobby_r6"}, {"score", "0"}}).body, "ok");
    const std::string turkish = "\u00C7a\u011Fr\u0131_\u0131\u015F";        // Çağrı_ış
    const std::string turkishNfd = "C\u0327ag\u0306r\u0131_\u0131s\u0327";  // the same, decomposed
    struct Case {
        const char* label;
        std::string name;
        const char* reply;
    };
    const Case cases[] = {
        {"other case", "bobby_r6", "hata1"},
        {"space before", " Bobby_r6", "hata1"},
        {"space after", "Bobby_r6 ", "hata1"},
        {"zero-width space", "Bobby\u200B_r6", "hata1"},
        {"right-to-left override", "\u202EBobby_r6", "hata1"},
        {"Cyrillic o", "B\u043Ebby_r6", "hata1"},
        {"Turkish", turkish, "ok"},
        {"Turkish decomposed", turkishNfd, "hata1"},  // the same name, now taken
    };
    for (const Case& c : cases) {
        // Each case signs in a new account, so that "hata1" is due to the name and not to the
        // account already having a player.
        Player p = SignedIn();
        EXPECT_EQ(Form(p.token, "kayitolma", {{"kullaniciadi", c.name}, {"score", "0"}}).body, c.reply)
            << c.label;
    }
    // The list is compared byte by byte: it holds the composed spelling, and searching it for the
    // decomposed one finds nothing although both count as the same name.
    std::string ranking = Ranking(bobby);
    EXPECT_NE(ScoreOf(ranking, "Bobby_r6"), "");
    EXPECT_NE(ScoreOf(ranking, turkish), "");
    EXPECT_EQ(ScoreOf(ranking, turkishNfd), "");
}

TEST_P(ProtocolTest, APlayerActsUnderTheNameAsTypedAndOthersFindItInAnyCase) {
    // The client keeps the name as typed; the server stored it trimmed and composed.
    Player deniz = SignedIn();
    // A space on either side and a C followed by the combining cedilla; the stored form has no
    // spaces and the single letter U+00C7. The tests below that write U+00E7 use its lower case.
    const std::string typed = " Deniz_C\u0327 ";
    const std::string stored = "Deniz_\u00C7";
    ASSERT_EQ(Form(deniz.token, "kayitolma", {{"kullaniciadi", typed}, {"score", "5"}}).body, "ok");
    // From here on Deniz's requests carry the spelling as typed, so the sender check has to match
    // it with the stored one.
    deniz.name = typed;
    Upload(deniz, {{"score", "5"}});
    EXPECT_EQ(ScoreOf(Ranking(deniz), stored), "5");
    EXPECT_EQ(Act(deniz, "friends_show").status, 200);
    // Registering again, spelled either way, is the same name.
    EXPECT_EQ(Form(deniz.token, "kayitolma", {{"kullaniciadi", stored}, {"score", "6"}}).body, "ok");

    Player ali = Registered("Ali");
    EXPECT_EQ(With(ali, "friend_add", "deniz_\u00E7").body, "0");
    EXPECT_EQ(Act(deniz, "friend_requests_show").body, ali.name);
    EXPECT_EQ(With(deniz, "friend_accept", ali.name).status, 200);
    EXPECT_EQ(Act(ali, "friends_show").body, stored);
    // Someone else's name in any spelling is still not the caller's.
    Player mallory = Registered("Mallory");
    EXPECT_EQ(Act({mallory.uid, mallory.token, "deniz_\u00E7"}, "friends_show").status, 403);
}

TEST_P(ProtocolTest, UploadsOutOfTheGamesReachAre400AndChangeNothing) {
    Player p = Registered("Reach", "77");
    Upload(p, {{"score", "77"}, {"health", "300"}});
    // Each entry breaks one limit and leaves the other values acceptable, so the 400 can be put
    // down to that field. Zero is refused for health, attack, defense, bullets and attack speed.
    for (const Fields& changes : {
             Fields{{"health", "0"}},
             Fields{{"health", "-5"}},
             Fields{{"defense", "-1"}},
             Fields{{"defense", "0"}},
             Fields{{"attack", "0"}},
             Fields{{"bullet_multiple", "0"}},
             Fields{{"attack_speed", "0"}},
             Fields{{"damage2x", "3"}},
             Fields{{"which_car", "6"}},
             Fields{{"which_hat", "-1"}},
             Fields{{"offline_w", "-1"}},
             Fields{{"offline_l", "2.5"}},
             Fields{{"offline_pts", "1000"}},
             Fields{{"health", "1e9"}},
         }) {
        Fields sent = Stats(p, changes);
        // Every refused upload also claims a score of 999999. Had any of them been stored, even in
        // part, the board check after the loop would show that instead of 77.
        for (auto& field : sent) {
            if (field.first == "score") field.second = "999999";
        }
        Reply reply = Act(p, "skorupdate", sent);
        EXPECT_EQ(reply.status, 400) << changes.front().first << "=" << changes.front().second;
    }
    EXPECT_EQ(ScoreOf(Ranking(p), p.name), "77");
    // The stored record is the last one within reach.
    Player seeker = Registered("Seeker");
    // These two are the only players in this database and a search does not return the caller, so
    // Seeker's opponent must be the first player. Its health of 300 comes from the one accepted
    // upload, not from the defaults or the refused values.
    Upload(seeker);
    auto record = SplitList(Act(seeker, "Search_Battle").body);
    ASSERT_EQ(record.size(), 9u);
    EXPECT_EQ(record[0], "300");
}

TEST_P(ProtocolTest, ListsArePairsInRankOrderWithoutEmptyEntries) {
    Player low = Registered("Low");
    Player high = Registered("High");
    // Low leads on offline points and High on score, so the two boards must put them in opposite
    // orders. A board sorted by the wrong column would fail.
    Upload(low, {{"score", "100"}, {"offline_pts", "900"}, {"offline_w", "60"}});
    Upload(high, {{"score", "200"}, {"offline_pts", "15"}});
    for (const char* unity : {"skorcekme", "Take_Offline_Data_All"}) {
        std::string body = Form(low.token, unity, {}).body;
        // SplitList hides empty entries, so separators that are doubled, leading or trailing are
        // looked for in the raw body.
        EXPECT_EQ(body.find(";;"), std::string::npos);
        EXPECT_NE(body.front(), ';');
        EXPECT_NE(body.back(), ';');
        auto entries = SplitList(body);
        EXPECT_EQ(entries.size() % 2, 0u);
        EXPECT_LE(entries.size(), 200u);
        // The position in the flat list, two per player. A name that is missing gets
        // entries.size() and so counts as behind everyone listed.
        auto at = [&](const Player& p) {
            return std::find(entries.begin(), entries.end(), p.name) - entries.begin();
        };
        bool byScore = std::string(unity) == "skorcekme";
        EXPECT_EQ(at(high) < at(low), byScore) << unity;
    }
    EXPECT_EQ(ScoreOf(Form(low.token, "Take_Offline_Data_All", {}).body, low.name), "900");
}

TEST_P(ProtocolTest, AFullRankingShowsEveryUploadAtOnce) {
    // A hundred players above 1000 fill the ranking, written straight into the database.
    auto direct = OpenStorage(address, 1);
    ASSERT_TRUE(direct) << direct.GetError().message;
    auto seeded = (*direct)->Transact([&](SqlTransaction& tx) -> Result<Ok> {
        for (std::size_t i = 0; i < kBoardSize; ++i) {
            std::string name = "Top_" + std::to_string(i) + "_" + RandomTag().substr(0, 8);
            // The scores go up by one from 1000, which makes 1000 the lowest on the full board and
            // the mark the climber has to reach.
            auto registered = RegisterPlayer(tx, "uid-" + name, name, 1000.0 + i, 1000);
            if (!registered) return registered.GetError();
        }
        return Ok{};
    });
    ASSERT_TRUE(seeded) << seeded.GetError().message;

    Player climber = Registered("Climber");
    auto onBoard = [&] { return ScoreOf(Ranking(climber), climber.name); };
    EXPECT_EQ(onBoard(), "");
    // The climber, registered with 0, is left out, and the board still holds exactly kBoardSize
    // pairs.
    EXPECT_EQ(SplitList(Ranking(climber)).size(), 2 * kBoardSize);
    struct Step {
        const char* score;
        const char* listed;
    };
    // The steps build on each other, so each has to change what the last one left. 999 stays below
    // the lowest entry; 5000 enters at the top; 1 takes the player off the board again, so a score
    // may fall; 1000 ties with the lowest seeded score and is still listed.
    for (Step step : {Step{"999", ""}, Step{"5000", "5000"}, Step{"5001", "5001"}, Step{"1", ""},
                      Step{"1000", "1000"}, Step{"1050.5", "1050.5"}}) {
        Upload(climber, {{"score", step.score}});
        EXPECT_EQ(onBoard(), step.listed) << "after an upload of " << step.score;
    }
}

// ---- offline matchmaking

TEST_P(ProtocolTest, SearchBattleFindsAnotherUploadedPlayerOrAnswersEmpty) {
    Player ali = Registered("Ali");
    Upload(ali);
    // With nobody else in the database, finding no opponent is a normal answer: status 200 and an
    // empty body.
    Reply alone = Act(ali, "Search_Battle");
    EXPECT_EQ(alone.status, 200);
    EXPECT_EQ(alone.body, "");
    Player veli = Registered("Veli");
    Upload(veli);
    auto record = SplitList(Act(veli, "Search_Battle").body);
    ASSERT_EQ(record.size(), 9u);
    // health, defense, attack, attack speed, bullets, double damage, name, car, hat; rounded
    EXPECT_EQ(record, (std::vector<std::string>{"150", "7", "21", "1", "2", "1", ali.name, "3", "5"}));
}

// ---- friends

TEST_P(ProtocolTest, FriendRequestCodesAndTheFriendship) {
    Player ali = Registered("Ali");
    Player veli = Registered("Veli");
    Player can = Registered("Can");
    // The codes seen here: "0" for a request sent, "1" for a name that cannot be asked, whether
    // one's own or unknown, and "2" when a request is already open in either direction or the two
    // are friends.
    EXPECT_EQ(With(ali, "friend_add", ali.name).body, "1");
    EXPECT_EQ(With(ali, "friend_add", "Nobody_" + RandomTag()).body, "1");
    EXPECT_EQ(With(ali, "friend_add", veli.name).body, "0");
    EXPECT_EQ(With(ali, "friend_add", veli.name).body, "2");
    EXPECT_EQ(With(veli, "friend_add", ali.name).body, "2");
    EXPECT_EQ(With(can, "friend_add", veli.name).body, "0");
    EXPECT_EQ(Act(veli, "friend_requests_show").body, ali.name + ";" + can.name);

    // Accepting and declining both answer with an empty body, so the lists that follow are what
    // shows the difference: Ali becomes a friend on both sides, Can on neither, and no request
    // stays open.
    EXPECT_EQ(With(veli, "friend_accept", ali.name).body, "");
    EXPECT_EQ(With(veli, "friend_decline", can.name).body, "");
    EXPECT_EQ(Act(veli, "friend_requests_show").body, "");
    EXPECT_EQ(Act(veli, "friends_show").body, ali.name);
    EXPECT_EQ(Act(ali, "friends_show").body, veli.name);
    EXPECT_EQ(Act(can, "friends_show").body, "");
    EXPECT_EQ(With(ali, "friend_add", veli.name).body, "2");
    // Accepting a request nobody sent makes no friend.
    EXPECT_EQ(With(can, "friend_accept", ali.name).status, 200);
    EXPECT_EQ(Act(can, "friends_show").body, "");
}

TEST_P(ProtocolTest, CheckIsActiveFollowsTheOwnRequests) {
    Player ali = Registered("Ali");
    Player reader = SignedIn();  // unregistered callers may ask too
    // Ali has sent nothing under this name but the registration, so that request alone makes the
    // answer "1". Asking about a player that does not exist gives "0", not an error.
    Reply active = Form(reader.token, "check_is_active", {{"friend_name", ali.name}});
    EXPECT_EQ(active.status, 200);
    EXPECT_EQ(active.body, "1");
    EXPECT_EQ(Form(reader.token, "check_is_active", {{"friend_name", "Nobody_" + RandomTag()}}).body, "0");
}

// ---- versus challenges

TEST_P(ProtocolTest, ChallengeAcceptedThenDeclinedAfterTheBattle) {
    Player ali = Registered("Ali");
    Player veli = Registered("Veli");
    // Health and car differ between the two, so that the replies below show whose record each side
    // received.
    Upload(ali, {{"health", "300"}, {"which_car", "1"}});
    Upload(veli, {{"health", "200"}, {"which_car", "2"}});
    EXPECT_EQ(With(ali, "versus_add", veli.name).status, 404);  // not friends yet
    Befriend(ali, veli);

    // No open challenge is answered with "hata", whereas the friend lists answer with an empty
    // body.
    EXPECT_EQ(Act(veli, "versus_show").body, "hata");
    EXPECT_EQ(With(ali, "versus_add", veli.name).status, 200);
    EXPECT_EQ(Act(veli, "versus_show").body, ali.name);
    // The challenger polls with this action: "0" while the challenge is open, "1" and a record
    // once it is accepted, and "hata" when there is none.
    EXPECT_EQ(With(ali, "versus_kontrol", veli.name).body, "0");

    // The challenged side gets the challenger's record, the challenger the friend's.
    EXPECT_EQ(With(veli, "versus_accept", ali.name).body, "300;7;21;1;2;1;1;5");
    // A leading 1 for accepted, then Veli's eight values: health, defense, attack, attack speed,
    // bullets, double damage, car and hat. Unlike a Search_Battle record it has no name, as the
    // challenger knows whom it asked.
    EXPECT_EQ(With(ali, "versus_kontrol", veli.name).body, "1;200;7;21;1;2;1;2;5");
    EXPECT_EQ(Act(veli, "versus_show").body, "hata");
    EXPECT_EQ(With(veli, "versus_accept", ali.name).status, 404);  // answered already

    // After the battle each side declines its opponent and deletes its own challenge.
    EXPECT_EQ(With(veli, "versus_decline", ali.name).status, 200);
    // Veli never challenged Ali, yet declining answers 200. Both sides can thus run the same
    // clean-up after a battle without knowing who started it.
    EXPECT_EQ(With(ali, "versus_decline", veli.name).status, 200);
    EXPECT_EQ(With(ali, "versus_request_delete", veli.name).status, 200);
    EXPECT_EQ(With(ali, "versus_kontrol", veli.name).body, "hata");
}

TEST_P(ProtocolTest, ChallengeDeclinedOrDeletedLeavesNothingOpen) {
    Player ali = Registered("Ali");
    Player veli = Registered("Veli");
    Player can = Registered("Can");
    Befriend(ali, veli);
    Befriend(can, veli);
    ASSERT_EQ(With(ali, "versus_add", veli.name).status, 200);
    ASSERT_EQ(With(can, "versus_add", veli.name).status, 200);
    EXPECT_EQ(Act(veli, "versus_show").body, ali.name + ";" + can.name);

    // A challenge can end from either side: Veli declines Ali's, and Can withdraws its own. The
    // second "hata" from versus_show therefore needs both to be gone.
    EXPECT_EQ(With(veli, "versus_decline", ali.name).status, 200);
    EXPECT_EQ(With(ali, "versus_kontrol", veli.name).body, "hata");
    EXPECT_EQ(With(can, "versus_request_delete", veli.name).status, 200);
    EXPECT_EQ(Act(veli, "versus_show").body, "hata");
    // Challenging again replaces an old answer with a fresh, open challenge.
    ASSERT_EQ(With(ali, "versus_add", veli.name).status, 200);
    EXPECT_EQ(With(veli, "versus_accept", ali.name).status, 200);
    ASSERT_EQ(With(ali, "versus_add", veli.name).status, 200);
    EXPECT_EQ(With(ali, "versus_kontrol", veli.name).body, "0");
}

// ---- the safe form

TEST_P(ProtocolTest, ActionNamesAreExactAndTheFormMustNameOne) {
    Player ali = Registered("Ali");
    // Three real actions in the wrong case, the empty name and an unknown one. The sender is
    // valid, so the 400 is due to the action.
    for (const char* unity : {"Skorcekme", "search_battle", "take_offline_data_all", "", "drop"}) {
        EXPECT_EQ(Act(ali, unity).status, 400) << unity;
    }
    // Posted by hand because FormBody always writes a "unity" field, and here it has to be absent.
    auto result = client->Post(kPath, {{"Authorization", "Bearer " + ali.token}}, "kullaniciadi=x",
                               "application/x-www-form-urlencoded");
    ASSERT_TRUE(result);
    EXPECT_EQ(result->status, 400);
    EXPECT_EQ(Form(ali.token, "skorcekme", {}, "/game/v2/mortavel.php").status, 200);
}

TEST_P(ProtocolTest, MissingOrBadTokenIs401) {
    Player ali = Registered("Ali");
    // No token, one that is no token at all, and a valid one with a character added. Sending Ali's
    // correct name along does not help: the answer is still 401 and not 403.
    for (const std::string& token : {std::string(), std::string("not-a-token"), ali.token + "x"}) {
        EXPECT_EQ(Form(token, "skorcekme", {}).status, 401);
        EXPECT_EQ(Act({ali.uid, token, ali.name}, "versus_show").status, 401);
    }
}

TEST_P(ProtocolTest, AForgedSenderIsRefusedAndChangesNothing) {
    Player ali = Registered("Ali", "10");
    Player mallory = Registered("Mallory");
    Player victim = Registered("Victim");
    Player forged{mallory.uid, mallory.token, ali.name};  // Mallory's token, Ali's name
    EXPECT_EQ(With(forged, "friend_add", victim.name).status, 403);
    // The forged name is tried first with the caller's own user id and then with Ali's. In the
    // second the name and the id agree with each other, and just the token tells that the sender
    // is someone else.
    EXPECT_EQ(Act(forged, "skorupdate", Stats(mallory, {{"score", "999999"}})).status, 403);
    EXPECT_EQ(Act(forged, "skorupdate", Stats(ali, {{"score", "999999"}})).status, 403);
    // Own name, someone else's user id.
    EXPECT_EQ(Act(mallory, "skorupdate", Stats(ali, {{"score", "999999"}})).status, 403);
    // The sender and the user id are checked before the numbers are looked at.
    EXPECT_EQ(Act(forged, "skorupdate", Stats(mallory, {{"score", "lots"}})).status, 403);
    // The score here is unreadable, which alone would give 400. Getting 403 shows that the order
    // of the checks holds for the user id as well as for the name.
    EXPECT_EQ(Act(mallory, "skorupdate", Stats(ali, {{"score", "lots"}})).status, 403);

    // The statuses do not prove that nothing was written, so the stored state is read back: no
    // request reached the victim, and both scores are as registered.
    EXPECT_EQ(Act(victim, "friend_requests_show").body, "");
    std::string ranking = Ranking(ali);
    EXPECT_EQ(ScoreOf(ranking, ali.name), "10");
    EXPECT_EQ(ScoreOf(ranking, mallory.name), "0");
}

TEST_P(ProtocolTest, AnUnregisteredCallerMayOnlyRegisterAndReadLists) {
    Player ali = Registered("Ali");
    Player fresh = SignedIn();
    struct Case {
        const char* unity;
        int status;
    };
    const Case cases[] = {
        {"skorcekme", 200},
        {"Take_Offline_Data_All", 200},
        {"check_is_active", 200},
        {"skorupdate", 403},
        {"Search_Battle", 403},
        {"friend_add", 403},
        {"friend_requests_show", 403},
        {"friends_show", 403},
        {"friend_accept", 403},
        {"friend_decline", 403},
        {"versus_add", 403},
        {"versus_show", 403},
        {"versus_accept", 403},
        {"versus_decline", 403},
        {"versus_kontrol", 403},
        {"versus_request_delete", 403},
    };
    for (const Case& c : cases) {
        // Every case sends a complete form, with all upload fields and a friend name, so that a
        // 403 comes from the caller having no player and not from a field being absent.
        Fields fields = Stats(fresh);
        fields.insert(fields.begin(), {{"kullaniciadi", "new_player"}, {"friend_name", ali.name}});
        EXPECT_EQ(Form(fresh.token, c.unity, fields).status, c.status) << c.unity;
    }
    // The refused friend_add left no request behind, and the refusals do not keep the account from
    // registering afterwards.
    EXPECT_EQ(Act(ali, "friend_requests_show").body, "");
    EXPECT_EQ(Form(fresh.token, "kayitolma", {{"kullaniciadi", "Fresh_" + RandomTag()}, {"score", "0"}}).body,
              "ok");
}

// ---- limits

TEST_P(ProtocolTest, BodiesOverTheLimitAre413) {
    Player ali = Registered("Ali");
    // The letter x is not percent-encoded, so the body is just over 70 KiB. It is refused for its
    // size, before the name in it could be answered with a code.
    Reply reply = Act(ali, "friend_add", {{"friend_name", std::string(70 * 1024, 'x')}});
    EXPECT_EQ(reply.status, 413);
}

INSTANTIATE_TEST_SUITE_P(Backends, ProtocolTest, ::testing::ValuesIn(server::testing::kBackends),
                         server::testing::BackendName);

// ---- replies from memory

// The route alone, as the front runs it: its first try answers on the I/O thread what memory
// holds and hands the rest to a worker.  Whichever way a request goes, the reply is the same.
class ProtocolFirstTryTest : public ::testing::TestWithParam<const char*> {
protected:
    void SetUp() override {
        std::string address = database.Open(GetParam(), dir);
        ZEDROAD_SKIP_WITHOUT_BACKEND(address);
        auto opened = OpenStorage(address, 2);
        ASSERT_TRUE(opened) << opened.GetError().message;
        storage = std::move(opened.Value());
        accounts = std::make_unique<Accounts>(*storage, signer);
        // The clock given to the route stands still at the value that Registered also signs up
        // with, so no time passes between requests and a reply cannot change through age.
        auto routes = ProtocolRoutes({*storage, *accounts, log, [] { return std::int64_t{1'000'000}; }, 0});
        ASSERT_EQ(routes.size(), 1u);
        route = std::move(routes.front());
        // Send calls the first try directly, so it has to be set.
        ASSERT_TRUE(route.firstTry);
    }

    void TearDown() override { route = {}; }  // the protocol's state before the storage goes

    struct Answer {
        bool firstTry = false;  // answered without the rest, so without a worker
        int status = 0;
        std::string type;
        std::string body;
        // Leaves out firstTry, so that a reply from memory and one from a worker are equal when
        // the client would see the same status, type and body.
        bool operator==(const Answer& other) const {
            return status == other.status && type == other.type && body == other.body;
        }
    };

    HttpRequest Request(const std::string& token, const std::string& unity, const Fields& fields) const {
        HttpRequest req;
        req.method = "POST";
        req.path = kPath;
        req.body = FormBody(unity, fields);
        req.remote_addr = "127.0.0.1";
        if (!token.empty()) req.headers.emplace_back("Authorization", "Bearer " + token);
        return req;
    }

    Answer Send(const std::string& token, const std::string& unity, const Fields& fields = {}) {
        HttpRequest req = Request(token, unity, fields);
        HttpResponse res;
        // An empty rest means that the response is already complete. Otherwise nothing has been
        // decided yet and the rest must be run to fill it in; here that happens on the same
        // thread, where the front would use a worker.
        RouteRest rest = route.firstTry(req, res);
        Answer answer;
        answer.firstTry = !rest;
        if (rest) rest(res);
        answer.status = res.status;
        answer.type = res.content_type;
        answer.body = res.body;
        return answer;
    }

    // The same request through the handler, which does both steps in one go.
    Answer Whole(const Player& p, const std::string& unity) {
        // The false is only a filler, since the handler does not tell which way it went and the
        // comparison ignores it.
        HttpResponse res;
        route.handler(Request(p.token, unity, {{"kullaniciadi", p.name}}), res);
        return {false, res.status, res.content_type, res.body};
    }

    // A score upload within the game's reach.
    static Fields Stats(const Player& p, const std::string& score, const std::string& offlinePoints = "45") {
        return {{"score", score},
                {"playtime", "125.5 min"},
                {"user_language", "Turkish"},
                {"diamond", "12"},
                {"health", "150"},
                {"attack", "20"},
                {"defense", "7"},
                {"bullet_multiple", "2"},
                {"attack_speed", "0.8"},
                {"damage2x", "1"},
                {"which_car", "3"},
                {"which_hat", "5"},
                {"offline_pts", offlinePoints},
                {"offline_w", "4"},
                {"offline_l", "1"},
                {"km", "12.5"},
                {"user_id", p.uid}};
    }

    Answer Act(const Player& p, const std::string& unity, const Fields& fields = {}) {
        Fields all = {{"kullaniciadi", p.name}};
        all.insert(all.end(), fields.begin(), fields.end());
        return Send(p.token, unity, all);
    }

    Player Registered(const std::string& stem, const std::string& score) {
        auto session = accounts->SignUpAnonymous(1'000'000, "127.0.0.1");
        EXPECT_TRUE(session) << session.GetError().message;
        Player p{session->user.uid, session->idToken, stem + "_" + RandomHex(4)};
        EXPECT_EQ(Send(p.token, "kayitolma", {{"kullaniciadi", p.name}, {"score", score}}).body, "ok");
        return p;
    }

    // Members are destroyed in reverse order, so this order matters: accounts is built on storage
    // and signer and goes before them, and the storage closes before its database and directory
    // are removed.
    server::testing::TempDir dir;
    testing::FreshDatabase database;
    std::unique_ptr<Storage> storage;
    TokenSigner signer{server::testing::kTestSecret};
    std::unique_ptr<Accounts> accounts;
    ServerLog log{false};
    Route route;
};

TEST_P(ProtocolFirstTryTest, KeptRepliesComeFromMemoryWithTheSameBytesUntilAWrite) {
    Player ali = Registered("Ali", "10");
    Player veli = Registered("Veli", "20");
    // Friendship comes first because a challenge between players who are not friends is refused.
    ASSERT_EQ(Act(ali, "friend_add", {{"friend_name", veli.name}}).body, "0");
    ASSERT_EQ(Act(veli, "friend_accept", {{"friend_name", ali.name}}).status, 200);
    ASSERT_EQ(Act(ali, "versus_add", {{"friend_name", veli.name}}).status, 200);
    Player veliTyped{veli.uid, veli.token, "  " + veli.name + " "};  // as a client may keep it

    struct Case {
        const char* unity;
        const Player* caller;
        std::string before;  // the reply before the write
        std::function<void()> write;
        std::string after;  // and after it
    };
    // The cases depend on their order. The write of the first uploads Ali's statistics with the
    // default 45 offline points, which the second expects in its "before" reply. An ASSERT that
    // fails inside a write leaves just that lambda, not the test.
    const Case cases[] = {
        {"skorcekme", &ali, veli.name + ";20;" + ali.name + ";10",
         [&] { ASSERT_EQ(Act(ali, "skorupdate", Stats(ali, "30")).status, 200); },
         ali.name + ";30;" + veli.name + ";20"},
        {"Take_Offline_Data_All", &veli, ali.name + ";45;" + veli.name + ";0",
         [&] { ASSERT_EQ(Act(veli, "skorupdate", Stats(veli, "20", "60")).status, 200); },
         veli.name + ";60;" + ali.name + ";45"},
        {"versus_show", &veli, ali.name,
         [&] {
             ASSERT_EQ(Act(veli, "versus_decline", {{"friend_name", ali.name}}).status, 200);
         },
         "hata"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.unity);
        // Nothing has asked for this reply yet, so the first request needs the rest. The second
        // must come from memory with the same bytes, and the handler must agree with both.
        Answer cold = Act(*c.caller, c.unity);
        EXPECT_FALSE(cold.firstTry);
        EXPECT_EQ(cold.status, 200);
        EXPECT_EQ(cold.type, "text/plain; charset=utf-8");
        EXPECT_EQ(cold.body, c.before);
        Answer warm = Act(*c.caller, c.unity);
        EXPECT_TRUE(warm.firstTry);
        EXPECT_EQ(warm, cold);
        EXPECT_EQ(Whole(*c.caller, c.unity), cold);

        // The write has to drop the kept reply: the next request must go back to the database and
        // show the change, and the one after it is answered from memory again.
        c.write();
        Answer changed = Act(*c.caller, c.unity);
        EXPECT_FALSE(changed.firstTry);
        EXPECT_EQ(changed.body, c.after);
        Answer kept = Act(*c.caller, c.unity);
        EXPECT_TRUE(kept.firstTry);
        EXPECT_EQ(kept, changed);
    }
    // A name spelled as typed is resolved by the database once, then from memory.
    Answer typed = Act(veliTyped, "versus_show");
    EXPECT_EQ(typed.body, "hata");
    EXPECT_EQ(Act(veliTyped, "versus_show"), typed);
    EXPECT_TRUE(Act(veliTyped, "versus_show").firstTry);
}

TEST_P(ProtocolFirstTryTest, MemoryNeverAnswersForAnotherPlayer) {
    Player ali = Registered("Ali", "10");
    Player veli = Registered("Veli", "20");
    // Fills the memory first, with Veli's challenges and the ranking. Otherwise the refusals below
    // might pass just because there was nothing kept to give away.
    ASSERT_EQ(Act(veli, "versus_show").body, "hata");
    ASSERT_TRUE(Act(veli, "versus_show").firstTry);
    ASSERT_EQ(Send(ali.token, "skorcekme").status, 200);

    struct Case {
        const char* what;
        Player caller;
        const char* unity;
        int status;
    };
    const Case cases[] = {
        {"another's name", {ali.uid, ali.token, veli.name}, "versus_show", 403},
        {"no name", {ali.uid, ali.token, ""}, "versus_show", 403},
        {"a bad token", {veli.uid, veli.token + "x", veli.name}, "versus_show", 401},
        {"no token", {veli.uid, "", veli.name}, "skorcekme", 401},
    };
    for (const Case& c : cases) {
        Answer answer = Act(c.caller, c.unity);
        EXPECT_EQ(answer.status, c.status) << c.what;
        // "hata" is the reply held for Veli, so finding it in a refusal would mean that it leaked
        // to a caller who failed the checks.
        EXPECT_NE(answer.body, "hata") << c.what;
    }
}

INSTANTIATE_TEST_SUITE_P(Backends, ProtocolFirstTryTest, ::testing::ValuesIn(server::testing::kBackends),
                         server::testing::BackendName);

// A server with a rate limit of one request a second (bursts of two) refuses the rest.
TEST(ProtocolRateLimit, RequestsBeyondTheBucketAre429) {
    // Declared before the server, and so removed after it has stopped. Nothing writes the secret
    // file here, and the server is still expected to start.
    server::testing::TempDir dir;
    ServerOptions options;
    options.database = "sqlite:" + dir.File("zedroad.db");
    options.secretFile = dir.File("secret");
    options.logToStderr = false;
    options.rateLimit = 1;
    auto started = Server::Start(options);
    ASSERT_TRUE(started) << started.GetError().message;
    httplib::Client client((*started)->Host(), (*started)->Port());
    int refused = 0;
    for (int i = 0; i < 10; ++i) {
        // No token is sent, so a request that the limit lets through ends as 401. Such requests
        // use up the allowance too.
        auto result = client.Post(kPath, "unity=skorcekme", "application/x-www-form-urlencoded");
        ASSERT_TRUE(result);
        EXPECT_TRUE(result->status == 401 || result->status == 429) << result->status;
        refused += result->status == 429 ? 1 : 0;
    }
    // Run quickly, two of the ten pass at once and the others are refused, but one more may pass
    // for each second the loop takes. Asking for five leaves room for three such extra passes on a
    // slow machine.
    EXPECT_GE(refused, 5);
    // The rest of the server is not limited.
    auto health = client.Get("/healthz");
    ASSERT_TRUE(health);
    EXPECT_EQ(health->status, 200);
}

}  // namespace
}  // namespace server::protocol
