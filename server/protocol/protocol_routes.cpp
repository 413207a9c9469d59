// The /mortavel.php handler: rate limit, form, token, sender check, then one action in one
// transaction: a read for the actions that only read, so they never wait for the writer.
// The reads polled most (the boards, the open challenges) are answered on the front's I/O
// thread when memory holds their reply; only the rest waits for a worker.
#include "server/protocol/protocol_routes.h"

#include <algorithm>
#include <array>
#include <chrono>
#include <memory>
#include <optional>
#include <string_view>

#include "server/http/http_json.h"
#include "server/protocol/board_cache.h"
#include "server/protocol/challenge_cache.h"
#include "server/protocol/challenges.h"
#include "server/protocol/friends.h"
#include "server/protocol/number_text.h"
#include "server/protocol/players.h"
#include "server/protocol/presence.h"
#include "server/protocol/rate_limit.h"
#include "server/protocol/stat_bounds.h"
#include "server/protocol/url_form.h"

namespace server::protocol {

namespace {

using Request = HttpRequest;
using Response = HttpResponse;

constexpr const char* kPathPattern = R"((?:/.*)?/mortavel\.php)";
constexpr const char* kTextType = "text/plain; charset=utf-8";
constexpr std::string_view kNoChallenge = "hata";
constexpr std::string_view kNameTaken = "hata1";
constexpr std::string_view kRegistered = "ok";
constexpr std::size_t kMaxLanguageLength = 64;

// ---- replies

std::string JoinList(const std::vector<std::string>& entries) {
    std::string text;
    for (const std::string& entry : entries) {
        if (entry.empty()) continue;  // an empty entry would shift every later one
        if (!text.empty()) text += ';';
        text += entry;
    }
    return text;
}

std::string ScoreListText(const std::vector<ScoreEntry>& entries) {
    std::vector<std::string> list;
    list.reserve(entries.size() * 2);
    for (const ScoreEntry& entry : entries) {
        list.push_back(entry.name);
        list.push_back(FormatScore(entry.score));
    }
    return JoinList(list);
}

std::string OpponentText(const OpponentRecord& r, bool withName) {
    std::vector<std::string> list = {FormatStatistic(r.health),         FormatStatistic(r.defense),
                                     FormatStatistic(r.attack),         FormatStatistic(r.attackSpeed),
                                     FormatStatistic(r.bulletMultiple), FormatStatistic(r.damage2x)};
    if (withName) list.push_back(r.name);
    list.push_back(FormatStatistic(r.whichCar));
    list.push_back(FormatStatistic(r.whichHat));
    return JoinList(list);
}

void SendText(Response& res, int status, std::string_view body) {
    res.status = status;
    res.set_content(std::string(body), kTextType);
}

void SendProtocolError(Response& res, const Error& error, const ServerLog& log) {
    std::string message = error.message;
    if (error.kind == ErrorKind::Internal || error.kind == ErrorKind::Unavailable) {
        log.Error(error.message);
        message = error.kind == ErrorKind::Unavailable ? "storage unavailable" : "internal error";
    }
    SendText(res, HttpStatusOf(error.kind), message);
}

// ---- state

struct ProtocolState {
    explicit ProtocolState(const ProtocolSetup& setup)
        : storage(setup.storage),
          accounts(setup.accounts),
          log(setup.log),
          now(setup.now),
          limiter(setup.rateLimit),
          presence(setup.storage, [&log = setup.log](const Error& error) { log.Error(error.message); }),
          boards(ScoreListText) {}

    Storage& storage;
    const Accounts& accounts;
    const ServerLog& log;
    std::function<std::int64_t()> now;
    RateLimiter limiter;
    Presence presence;
    ShardedMap<std::string> spellings;  // uid + "\n" + a spelling of its name -> the name
    BoardCache boards;
    ChallengeCache challenges;
};

// What a write changed that the kept replies must hear of, told to them once it is committed.
struct Changes {
    struct BoardEntry {
        Board board;
        std::string name;
        double value;
    };
    std::vector<BoardEntry> boards;       // the board entries it set
    std::vector<std::string> challenged;  // the players whose open challenges it changed

    void Clear() {
        boards.clear();
        challenged.clear();
    }
    void Tell(ProtocolState& state) const {
        for (const BoardEntry& entry : boards) state.boards.Changed(entry.board, entry.name, entry.value);
        for (const std::string& player : challenged) state.challenges.Changed(player);
    }
};

// One request as the actions see it.
struct Call {
    const UrlForm& form;
    const std::string& uid;
    const std::string& sender;  // "kullaniciadi", already checked to be the caller's own name
    std::int64_t now;
    ProtocolState& state;
    Changes& changed;                   // filled by the actions that write
    const Result<PlayerStats>* upload;  // the score upload read from the form (Input::Upload)
    bool usualTried = false;            // the storage ran the upload's usual update first, in vain
};

// ---- fields

// A field's text as a view into the form, for the helpers that only read it.
Result<std::string_view> FieldView(const UrlForm& form, const char* name) {
    auto value = form.Find(name);
    if (!value) return MakeError(ErrorKind::Invalid, std::string("missing field \"") + name + "\"");
    return *value;
}

Result<std::string> Field(const UrlForm& form, const char* name) {
    auto value = FieldView(form, name);
    if (!value) return value.GetError();
    return std::string(*value);
}

Result<double> NumberField(const UrlForm& form, const char* name, NumberForm numberForm) {
    auto text = FieldView(form, name);
    if (!text) return text.GetError();
    auto value = ParseNumberText(*text, numberForm);
    if (!value) return MakeError(ErrorKind::Invalid, std::string("field \"") + name + "\" is not a number");
    return *value;
}

// The fields of a score upload that are numbers in the general form.
struct StatField {
    const char* name;
    double PlayerStats::*member;
};

constexpr StatField kStatFields[] = {
    {"score", &PlayerStats::score},
    {"diamond", &PlayerStats::diamond},
    {"health", &PlayerStats::health},
    {"attack", &PlayerStats::attack},
    {"defense", &PlayerStats::defense},
    {"bullet_multiple", &PlayerStats::bulletMultiple},
    {"attack_speed", &PlayerStats::attackSpeed},
    {"damage2x", &PlayerStats::damage2x},
    {"which_car", &PlayerStats::whichCar},
    {"which_hat", &PlayerStats::whichHat},
    {"offline_pts", &PlayerStats::offlinePts},
    {"offline_w", &PlayerStats::offlineW},
    {"offline_l", &PlayerStats::offlineL},
    {"km", &PlayerStats::km},
};

Result<PlayerStats> ParseStats(const UrlForm& form) {
    PlayerStats stats;
    for (const StatField& field : kStatFields) {
        auto value = NumberField(form, field.name, NumberForm::General);
        if (!value) return value.GetError();
        stats.*field.member = *value;
    }
    auto playtime = FieldView(form, "playtime");
    if (!playtime) return playtime.GetError();
    auto minutes = ParseMinutesText(*playtime);
    if (!minutes) return MakeError(ErrorKind::Invalid, "field \"playtime\" is not a number of minutes");
    stats.playtimeMinutes = *minutes;
    auto language = FieldView(form, "user_language");
    if (!language) return language.GetError();
    if (language->size() > kMaxLanguageLength) return MakeError(ErrorKind::Invalid, "user_language too long");
    stats.language = *language;
    if (auto field = FieldOutOfReach(stats))
        return MakeError(ErrorKind::Invalid,
                         "field \"" + std::string(*field) + "\" is out of the game's reach");
    return stats;
}

// ---- actions

using ActionResult = Result<std::string>;

ActionResult Register(SqlTransaction& tx, const Call& call) {
    auto name = Field(call.form, "kullaniciadi");
    if (!name) return name.GetError();
    auto score = NumberField(call.form, "score", NumberForm::GroupedInteger);
    if (!score) return score.GetError();
    std::string stored = StoredNameForm(*name);
    if (!IsValidPlayerName(stored)) return std::string(kNameTaken);
    std::string registered;
    auto outcome = RegisterPlayer(tx, call.uid, stored, *score, call.now, &registered);
    if (!outcome) return outcome.GetError();
    if (*outcome == Registration::NameTaken) return std::string(kNameTaken);
    // A new player enters both boards (with no offline points); registering again sets the score.
    call.changed.boards.push_back({Board::Score, registered, *score});
    call.changed.boards.push_back({Board::OfflinePoints, registered, 0});
    return std::string(kRegistered);
}

// A score upload from the form: its "user_id" must be the caller's.
Result<PlayerStats> ReadUpload(const UrlForm& form, const std::string& uid) {
    auto userId = FieldView(form, "user_id");
    if (!userId) return userId.GetError();
    if (*userId != uid) return MakeError(ErrorKind::Forbidden, "user_id is not the caller's");
    return ParseStats(form);
}

// The boards hear of a stored upload.
void NoteUpload(Changes& changed, const std::string& sender, const PlayerStats& stats) {
    changed.boards.push_back({Board::Score, sender, stats.score});
    changed.boards.push_back({Board::OfflinePoints, sender, stats.offlinePts});
}

ActionResult UploadScore(SqlTransaction& tx, const Call& call) {
    const Result<PlayerStats>& stats = *call.upload;
    if (!stats) return stats.GetError();
    if (auto stored = UploadStats(tx, call.sender, *stats, RandomMatchKey(), call.usualTried); !stored)
        return stored.GetError();
    NoteUpload(call.changed, call.sender, *stats);
    return std::string();
}

ActionResult BoardText(SqlTransaction& tx, const Call& call, Board board) {
    return call.state.boards.Text(board, [&] { return TopOfBoard(tx, board); });
}

ActionResult Ranking(SqlTransaction& tx, const Call& call) {
    return BoardText(tx, call, Board::Score);
}

ActionResult OfflineBoard(SqlTransaction& tx, const Call& call) {
    return BoardText(tx, call, Board::OfflinePoints);
}

ActionResult SearchBattle(SqlTransaction& tx, const Call& call) {
    auto picked = PickRandomOpponent(tx, call.sender, RandomMatchKey());
    if (!picked) return picked.GetError();
    return *picked ? OpponentText(**picked, true) : std::string();
}

ActionResult ListText(const Result<std::vector<std::string>>& names) {
    if (!names) return names.GetError();
    return JoinList(*names);
}

ActionResult NothingOr(const Result<Ok>& done) {
    if (!done) return done.GetError();
    return std::string();
}

// The actions naming another player in "friend_name".
using PairAction = ActionResult (*)(SqlTransaction&, const Call&, const std::string& other);

ActionResult FriendAdd(SqlTransaction& tx, const Call& call, const std::string& typed) {
    // The name is typed by the player: any spelling of a registered name finds it.
    auto other = FindPlayerName(tx, typed);
    if (!other) return other.GetError();
    if (!*other) return std::to_string(static_cast<int>(FriendAddCode::NoSuchPlayer));
    auto code = AddFriend(tx, call.sender, **other, call.now);
    if (!code) return code.GetError();
    return std::to_string(static_cast<int>(*code));
}

ActionResult FriendAccept(SqlTransaction& tx, const Call& call, const std::string& other) {
    return NothingOr(AcceptFriend(tx, call.sender, other, call.now));
}

ActionResult FriendDecline(SqlTransaction& tx, const Call& call, const std::string& other) {
    return NothingOr(DeclineFriend(tx, call.sender, other));
}

ActionResult CheckIsActive(SqlTransaction& tx, const Call& call, const std::string& other) {
    auto active = call.state.presence.IsActive(tx, other, call.now);
    if (!active) return active.GetError();
    return std::string(*active ? "1" : "0");
}

ActionResult VersusAdd(SqlTransaction& tx, const Call& call, const std::string& other) {
    call.changed.challenged.push_back(other);
    auto added = AddChallenge(tx, call.sender, other, call.now);
    if (!added) return added.GetError();
    if (!*added) return MakeError(ErrorKind::NotFound, "no such friend");
    return std::string();
}

// The record of `name` without its name, or an error when the player is gone.
ActionResult RecordWithoutName(SqlTransaction& tx, const std::string& name) {
    auto record = FindOpponent(tx, name);
    if (!record) return record.GetError();
    if (!*record) return MakeError(ErrorKind::NotFound, "no such player");
    return OpponentText(**record, false);
}

ActionResult VersusAccept(SqlTransaction& tx, const Call& call, const std::string& other) {
    call.changed.challenged.push_back(call.sender);
    auto accepted = AcceptChallenge(tx, call.sender, other);
    if (!accepted) return accepted.GetError();
    if (!*accepted) return MakeError(ErrorKind::NotFound, "no open challenge");
    return RecordWithoutName(tx, other);
}

ActionResult VersusDecline(SqlTransaction& tx, const Call& call, const std::string& other) {
    call.changed.challenged.push_back(call.sender);
    return NothingOr(DeclineChallenge(tx, call.sender, other));
}

ActionResult VersusKontrol(SqlTransaction& tx, const Call& call, const std::string& other) {
    auto state = SentChallengeState(tx, call.sender, other);
    if (!state) return state.GetError();
    if (*state == ChallengeState::Pending) return std::string("0");
    if (*state == ChallengeState::None) return std::string(kNoChallenge);
    auto record = RecordWithoutName(tx, other);
    if (!record) return record;
    return "1;" + *record;
}

ActionResult VersusRequestDelete(SqlTransaction& tx, const Call& call, const std::string& other) {
    call.changed.challenged.push_back(other);
    return NothingOr(DeleteChallenge(tx, call.sender, other));
}

ActionResult FriendRequestsShow(SqlTransaction& tx, const Call& call) {
    return ListText(FriendRequestNames(tx, call.sender));
}

ActionResult FriendsShow(SqlTransaction& tx, const Call& call) {
    return ListText(FriendNames(tx, call.sender));
}

// Polled every few seconds by every player in the online menus: the reply is kept until a
// challenge to the player changes.
ActionResult VersusShow(SqlTransaction& tx, const Call& call) {
    return call.state.challenges.Text(call.sender, [&]() -> Result<std::string> {
        auto names = OpenChallengerNames(tx, call.sender);
        if (!names) return names.GetError();
        return names->empty() ? std::string(kNoChallenge) : JoinList(*names);
    });
}

// ---- replies from memory

// What the first try on the I/O thread knows of a request whose sender is already checked.
struct KeptCall {
    const std::string& sender;
    ProtocolState& state;
};

// The reply memory holds for an action, or nullopt when it needs the database.  None of these
// waits for the database or for a lock held across database work.
using KeptAction = std::optional<std::string> (*)(const KeptCall&);

std::optional<std::string> KeptRanking(const KeptCall& call) {
    return call.state.boards.FreshText(Board::Score);
}

std::optional<std::string> KeptOfflineBoard(const KeptCall& call) {
    return call.state.boards.FreshText(Board::OfflinePoints);
}

std::optional<std::string> KeptVersusShow(const KeptCall& call) {
    return call.state.challenges.FreshText(call.sender);
}

// ---- the table

enum class Access {
    Anyone,   // any signed-in caller, registered or not
    OwnName,  // "kullaniciadi" must be the caller's registered name
};

enum class Mode {
    Read,   // only reads: a read transaction
    Write,  // a write transaction
};

// What is read from the form before the transaction, so the writer does not wait for it.
// A malformed field is still answered in its turn, after the checks before it.
enum class Input {
    Fields,  // the action reads its fields itself
    Upload,  // a score upload (ReadUpload)
};

using Action = ActionResult (*)(SqlTransaction&, const Call&);

struct ActionEntry {
    std::string_view unity;
    Access access;
    Mode mode;
    Action action;          // for actions without "friend_name"
    PairAction pairAction;  // for actions with it
    Input input = Input::Fields;
    KeptAction kept = nullptr;  // for the reads often answered from memory
};

constexpr ActionEntry kActions[] = {
    {"kayitolma", Access::Anyone, Mode::Write, Register, nullptr},
    {"skorupdate", Access::OwnName, Mode::Write, UploadScore, nullptr, Input::Upload},
    {"skorcekme", Access::Anyone, Mode::Read, Ranking, nullptr, Input::Fields, KeptRanking},
    {"Take_Offline_Data_All", Access::Anyone, Mode::Read, OfflineBoard, nullptr, Input::Fields,
     KeptOfflineBoard},
    {"Search_Battle", Access::OwnName, Mode::Read, SearchBattle, nullptr},
    {"friend_add", Access::OwnName, Mode::Write, nullptr, FriendAdd},
    {"friend_requests_show", Access::OwnName, Mode::Read, FriendRequestsShow, nullptr},
    {"friends_show", Access::OwnName, Mode::Read, FriendsShow, nullptr},
    {"check_is_active", Access::Anyone, Mode::Read, nullptr, CheckIsActive},
    {"friend_accept", Access::OwnName, Mode::Write, nullptr, FriendAccept},
    {"friend_decline", Access::OwnName, Mode::Write, nullptr, FriendDecline},
    {"versus_add", Access::OwnName, Mode::Write, nullptr, VersusAdd},
    {"versus_show", Access::OwnName, Mode::Read, VersusShow, nullptr, Input::Fields, KeptVersusShow},
    {"versus_accept", Access::OwnName, Mode::Write, nullptr, VersusAccept},
    {"versus_decline", Access::OwnName, Mode::Write, nullptr, VersusDecline},
    {"versus_kontrol", Access::OwnName, Mode::Read, nullptr, VersusKontrol},
    {"versus_request_delete", Access::OwnName, Mode::Write, nullptr, VersusRequestDelete},
};

const ActionEntry* FindAction(std::string_view unity) {
    for (const ActionEntry& entry : kActions) {
        if (entry.unity == unity) return &entry;
    }
    return nullptr;
}

// The registered name of the caller when "kullaniciadi" names it, nullopt when it names
// another or none.  A client keeps the name as its player typed it, which the server may
// have stored trimmed and normalised: any spelling with the same key is the caller's own.
// A name is bound to its account for good, so a spelling resolved once is kept.
Result<std::optional<std::string>> SenderName(ProtocolState& state, SqlTransaction& tx,
                                              const std::string& uid, const std::string& sent,
                                              std::int64_t now) {
    constexpr std::size_t kSpellingsPerShard = 4096;
    std::string spelling = uid + "\n" + sent;
    auto kept = state.spellings.WithShardOf(spelling, [&](auto& map) -> std::optional<std::string> {
        auto found = map.find(spelling);
        if (found == map.end()) return std::nullopt;
        return found->second;
    });
    if (!kept) {
        auto exact = state.presence.TouchOwnName(tx, uid, sent, now);
        if (!exact) return exact.GetError();
        if (*exact) return std::optional<std::string>(sent);
        auto own = OwnName(tx, uid);
        if (!own) return own.GetError();
        if (!*own || NameKey(**own) != NameKey(sent)) return std::optional<std::string>();
        kept = **own;
        state.spellings.WithShardOf(spelling, [&](auto& map) {
            if (map.size() >= kSpellingsPerShard) map.clear();
            map.emplace(spelling, *kept);
        });
    }
    auto touched = state.presence.TouchOwnName(tx, uid, *kept, now);
    if (!touched) return touched.GetError();
    return *touched ? kept : std::optional<std::string>();
}

// The caller's registered name when memory alone shows that "kullaniciadi" names it (the
// player is then marked seen, as SenderName does); nullopt when only the database can tell,
// refusals included, so those are answered in their turn.
std::optional<std::string> KeptSenderName(ProtocolState& state, const std::string& uid,
                                          const std::string& sent, std::int64_t now) {
    std::string spelling = uid + "\n" + sent;
    std::optional<std::string> name =
        state.spellings.WithShardOf(spelling, [&](auto& map) -> std::optional<std::string> {
            auto found = map.find(spelling);
            if (found == map.end()) return std::nullopt;
            return found->second;
        });
    if (!name) name = sent;
    std::optional<bool> own = state.presence.TouchHeldName(uid, *name, now);
    if (!own || !*own) return std::nullopt;
    return name;
}

// What a write touches, as the storage orders writes: the player "kullaniciadi" names, by the
// key of the name (every spelling of a name is one player), or for an action on two players
// the pair, the same whichever of the two sends it.
std::string WriteKey(const ActionEntry& entry, const UrlForm& form) {
    auto named = Field(form, "kullaniciadi");
    if (!named) return {};
    std::string key = NameKey(*named);
    if (!entry.pairAction) return key;
    auto other = Field(form, "friend_name");
    if (!other) return key;
    std::string otherKey = NameKey(*other);
    return std::min(key, otherKey) + "\n" + std::max(key, otherKey);
}

// One action under way: what its request names, the body of its transaction, and what it
// replies and changed.  The sender is checked, then the action run, all in one transaction,
// so a refusal changes nothing; the boards and the kept challenges hear of the writes once
// they are committed.  It stays in place from Prepare to Finish (the body refers to it).
class ActionRun {
public:
    ActionRun(ProtocolState& state, const ActionEntry& entry, const UrlForm& form, const std::string& uid)
        : state(state), entry(entry), form(form), uid(uid), now(state.now()) {}
    ActionRun(const ActionRun&) = delete;
    ActionRun& operator=(const ActionRun&) = delete;

    // Reads what the action needs from the form; an error is the action's reply.
    Result<Ok> Prepare() {
        if (entry.access == Access::OwnName) {
            auto named = Field(form, "kullaniciadi");
            if (!named) return named.GetError();
            sender = *named;
        }
        if (entry.pairAction) {
            auto named = Field(form, "friend_name");
            if (!named) return named.GetError();
            other = *named;
        }
        if (entry.input == Input::Upload) upload = ReadUpload(form, uid);
        // An upload from a sender memory knows may be the usual one, which the storage can run
        // together with other players' (the body then does not run).
        if (upload && *upload && (known = KeptSenderName(state, uid, sender, now)))
            usual = UsualUpload(*known, **upload);
        // A write goes in order with the other writes of the player it names.
        if (entry.mode == Mode::Write) key = WriteKey(entry, form);
        return Ok{};
    }

    const TransactionBody& Body() const { return body; }
    const std::string& Key() const { return key; }
    SharedRow* Usual() { return usual ? &*usual : nullptr; }

    // The reply once the transaction is done with `outcome`.
    ActionResult Finish(const Result<Ok>& outcome) {
        if (outcome && usual && usual->changed) {
            changed.Clear();
            NoteUpload(changed, *known, **upload);
            reply.clear();
        }
        if (!outcome) {
            // Two accounts registering one name at once: the loser's insert hits the unique key.
            if (entry.action == Register && outcome.GetError().kind == ErrorKind::Conflict)
                return std::string(kNameTaken);
            return outcome.GetError();
        }
        changed.Tell(state);
        return std::move(reply);
    }

private:
    Result<Ok> Run(SqlTransaction& tx) {
        changed.Clear();  // a retried transaction starts over
        if (entry.access == Access::OwnName) {
            auto own = SenderName(state, tx, uid, sender, now);
            if (!own) return own.GetError();
            if (!*own)
                return MakeError(ErrorKind::Forbidden,
                                 "\"kullaniciadi\" is not the caller's registered name");
            sender = **own;
        }
        // A body with a usual update runs only once that update changed nothing.
        Call call{form, uid, sender, now, state, changed, upload ? &*upload : nullptr, usual.has_value()};
        ActionResult result = entry.pairAction ? entry.pairAction(tx, call, *other) : entry.action(tx, call);
        if (!result) return result.GetError();
        reply = std::move(*result);
        return Ok{};
    }

    ProtocolState& state;
    const ActionEntry& entry;
    const UrlForm& form;
    const std::string& uid;
    std::int64_t now;
    std::string sender;
    std::optional<std::string> other;
    std::optional<Result<PlayerStats>> upload;
    std::optional<std::string> known;  // the sender as memory knows it, for a usual upload
    std::optional<SharedRow> usual;
    std::string key;
    std::string reply;
    Changes changed;
    TransactionBody body = [this](SqlTransaction& tx) { return Run(tx); };
};

// Runs an action here, waiting for its transaction.
ActionResult RunAction(ProtocolState& state, const ActionEntry& entry, const UrlForm& form,
                       const std::string& uid) {
    ActionRun run(state, entry, form, uid);
    if (auto ready = run.Prepare(); !ready) return ready.GetError();
    auto done = entry.mode == Mode::Read ? state.storage.Read(run.Body())
                                         : state.storage.TransactFor(run.Key(), run.Body(), run.Usual());
    return run.Finish(done);
}

// Requests counted by action, and under "none" when they named no action that exists.
class ActionMetrics {
public:
    explicit ActionMetrics(Metrics* metrics) {
        if (!metrics) return;
        for (std::size_t i = 0; i <= std::size(kActions); ++i) {
            std::string_view action = i < std::size(kActions) ? kActions[i].unity : "none";
            stats[i] = &metrics->AddRequests("zedroad_protocol", "Game protocol requests by action",
                                             Labels({{"action", action}}));
        }
    }

    void Record(const ActionEntry* entry, int status, std::chrono::nanoseconds took) const {
        RequestStats* counted =
            stats[entry ? static_cast<std::size_t>(entry - kActions) : std::size(kActions)];
        if (counted) counted->Record(status, took);
    }

private:
    std::array<RequestStats*, std::size(kActions) + 1> stats{};
};

void CountCacheUse(Metrics& metrics, const std::shared_ptr<ProtocolState>& state) {
    struct Cache {
        const char* name;
        const ShardedCounter& hits;
        const ShardedCounter& misses;
    };
    const Cache caches[] = {{"boards", state->boards.Hits(), state->boards.Misses()},
                            {"challenges", state->challenges.Hits(), state->challenges.Misses()}};
    for (const Cache& cache : caches) {
        std::string labels = Labels({{"cache", cache.name}});
        // The callbacks hold the state, so the counters outlive every read of them.
        metrics.AddCounter("zedroad_cache_hits_total", "Replies served from memory", labels,
                           [state, &hits = cache.hits] { return static_cast<double>(hits.Value()); });
        metrics.AddCounter("zedroad_cache_misses_total", "Replies loaded from the database", labels,
                           [state, &misses = cache.misses] { return static_cast<double>(misses.Value()); });
    }
}

// A request that passed the checks before its action: the caller's uid and the form.
struct Admitted {
    UrlForm form;
    std::string uid;
};

// The token is checked before the form is read: without one nothing else is answered.
Result<Admitted> Admit(ProtocolState& state, const Request& req, const ActionEntry*& entry) {
    std::string token = BearerToken(req);
    if (token.empty()) return MakeError(ErrorKind::Unauthorized, "missing bearer token");
    auto claims = state.accounts.Authenticate(token, state.now());
    if (!claims) return claims.GetError();
    auto form = UrlForm::Parse(req.body);
    if (!form) return form.GetError();
    auto unity = form->Get("unity");
    if (!unity) return MakeError(ErrorKind::Invalid, "missing field \"unity\"");
    entry = FindAction(*unity);
    if (!entry) return MakeError(ErrorKind::Invalid, "unknown action");
    return Admitted{std::move(*form), claims->uid};
}

// The reply of an admitted request when memory holds it: the sender (for the actions that
// name one) and the reply itself known here, else nullopt.
std::optional<std::string> KeptReply(ProtocolState& state, const ActionEntry& entry,
                                     const Admitted& admitted) {
    if (!entry.kept) return std::nullopt;
    std::optional<std::string> sender;
    if (entry.access == Access::OwnName) {
        auto named = admitted.form.Get("kullaniciadi");
        if (!named) return std::nullopt;
        sender = KeptSenderName(state, admitted.uid, *named, state.now());
        if (!sender) return std::nullopt;
    }
    static const std::string kNobody;
    return entry.kept(KeptCall{sender ? *sender : kNobody, state});
}

}  // namespace

std::vector<Route> ProtocolRoutes(const ProtocolSetup& setup) {
    auto state = std::make_shared<ProtocolState>(setup);
    // Names stored before names had keys get theirs; until then they are found as written.
    if (auto filled = FillNameKeys(setup.storage); !filled)
        setup.log.Error("player name keys: " + filled.GetError().message);
    if (setup.metrics) CountCacheUse(*setup.metrics, state);
    // Rate limit, token, form and the replies memory holds on the I/O thread; the rest, which
    // needs the database, on a worker.
    RouteFirstTry firstTry = [state, actions = std::make_shared<const ActionMetrics>(setup.metrics)](
                                 const Request& req, Response& res) -> RouteRest {
        auto started = std::chrono::steady_clock::now();
        const ActionEntry* entry = nullptr;
        auto answered = [&] {
            actions->Record(entry, res.status, std::chrono::steady_clock::now() - started);
            return RouteRest();
        };
        if (!state->limiter.Allow(req.remote_addr)) {
            SendText(res, 429, "too many requests");
            return answered();
        }
        auto admitted = Admit(*state, req, entry);
        if (!admitted) {
            SendProtocolError(res, admitted.GetError(), state->log);
            return answered();
        }
        if (auto kept = KeptReply(*state, *entry, *admitted)) {
            SendText(res, 200, *kept);
            return answered();
        }
        auto pending = std::make_shared<const Admitted>(std::move(*admitted));
        auto send = [state, actions, entry, started](Response& out, const ActionResult& reply) {
            if (reply)
                SendText(out, 200, *reply);
            else
                SendProtocolError(out, reply.GetError(), state->log);
            actions->Record(entry, out.status, std::chrono::steady_clock::now() - started);
        };
        if (entry->mode == Mode::Write && state->storage.WritesLater()) {
            // Queued for the storage's write thread from here; the reply is made back on this
            // thread once the write is committed.
            return RouteRest::Later([state, entry, pending, send](RouteRest::Finished finished) {
                auto run = std::make_shared<ActionRun>(*state, *entry, pending->form, pending->uid);
                if (auto ready = run->Prepare(); !ready) {
                    finished([send, error = ready.GetError()](Response& out) { send(out, error); });
                    return;
                }
                state->storage.TransactForLater(
                    run->Key(), run->Body(), run->Usual(),
                    [run, pending, send, finished = std::move(finished)](Result<Ok> done) {
                        finished([run, pending, send, done = std::move(done)](Response& out) {
                            send(out, run->Finish(done));
                        });
                    });
            });
        }
        return [state, entry, pending, send](Response& out) {
            send(out, RunAction(*state, *entry, pending->form, pending->uid));
        };
    };
    RouteHandler handler = [firstTry](const Request& req, Response& res) {
        if (RouteRest rest = firstTry(req, res)) rest(res);
    };
    Route route{HttpMethod::Post, kPathPattern, handler};
    route.firstTry = firstTry;
    return {route};
}

}  // namespace server::protocol
