// The ranking page and its JSON.
#include "server/http/ranking_page.h"

#include <cmath>
#include <cstdio>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>

#include "server/http/http_json.h"
#include "server/protocol/board_cache.h"
#include "server/protocol/players.h"
#include "server/protocol/rate_limit.h"
#include "server/protocol/url_form.h"

namespace server {

namespace {

using Request = HttpRequest;
using Response = HttpResponse;
using protocol::Board;
using protocol::ScoreEntry;

// Serves the ranking as an HTML page and as JSON, both from the same gathered data. A request's
// search text is trimmed and rate limited, then Gather runs the search and fetches both boards;
// the route turns the result into markup or JSON. One PageState, shared by the two handlers, holds
// the limiter and the board cache, so a search through either route draws on the same allowance.
// Searches read storage directly, while boards come through the cache as JSON text. The page's
// script later refetches the JSON route and redraws the tables, so element ids and JSON keys must
// agree on both sides.
constexpr std::size_t kMostSearchBytes = std::size_t{4} * 29;  // the longest name, in the widest UTF-8
constexpr const char* kHtmlType = "text/html; charset=utf-8";

// ---- what the page shows

struct Found {
    // Ranks count from 1. The points are the offline_pts column, the value shown as battle points.
    std::string name;
    double score = 0;
    double points = 0;
    std::int64_t scoreRank = 0;
    std::int64_t pointsRank = 0;
};

// A name matches when it contains the text, ASCII letter case aside; the text's own % and _
// are matched as they are.
std::string ContainsPattern(std::string_view text) {
    // The backslash is escaped too, since the query names it as the ESCAPE character. For example,
    // a_b% becomes %a\_b\%%, where just the outer two percent signs are wildcards.
    std::string pattern = "%";
    for (char c : text) {
        if (c == '%' || c == '_' || c == '\\') pattern += '\\';
        pattern += c;
    }
    return pattern + "%";
}

// A place on a board counts the players before it in the board's order (value, then name).
Result<std::vector<Found>> SearchPlayers(Storage& storage, std::string_view text) {
    std::vector<Found> found;
    // The list is cleared inside the transaction body, so running the body again would not leave
    // rows from an earlier run in it.
    auto done = storage.Read([&](SqlTransaction& tx) -> Result<Ok> {
        found.clear();
        // Each rank is the number of higher values, plus equal values with an earlier name, plus
        // 1. With scores 500, Ann 400 and Bob 400, Bob gets 1 + 1 + 1 = 3, so ties have distinct
        // ranks. The ranks count all rows, not just the matches. The join leaves out players who
        // have no player_scores row, and when more than kMostFound match, those with the highest
        // scores are kept. The search text is a bound parameter, not part of the SQL.
        auto rows = tx.Query(
            "SELECT players.name, s.score, players.offline_pts,"
            " (SELECT COUNT(*) FROM player_scores AS p WHERE p.score > s.score)"
            " + (SELECT COUNT(*) FROM player_scores AS p WHERE p.score = s.score AND p.name < s.name) + 1,"
            " (SELECT COUNT(*) FROM players AS p WHERE p.offline_pts > players.offline_pts)"
            " + (SELECT COUNT(*) FROM players AS p"
            "    WHERE p.offline_pts = players.offline_pts AND p.name < players.name) + 1"
            " FROM players JOIN player_scores AS s ON s.name = players.name"
            " WHERE lower(players.name) LIKE lower($1) ESCAPE '\\'"
            " ORDER BY s.score DESC, players.name LIMIT $2",
            {ContainsPattern(text), static_cast<std::int64_t>(kMostFound)});
        if (!rows) return rows.GetError();
        for (const SqlRow& row : *rows) {
            // The column numbers follow the SELECT list, so a change there must be made here too.
            found.push_back({row.Text(0), std::strtod(row.Text(1).c_str(), nullptr),
                             std::strtod(row.Text(2).c_str(), nullptr), row.Int(3), row.Int(4)});
        }
        return Ok{};
    });
    if (!done) return done.GetError();
    return found;
}

nlohmann::json BoardJson(const std::vector<ScoreEntry>& entries) {
    nlohmann::json board = nlohmann::json::array();
    for (std::size_t i = 0; i < entries.size(); ++i) {
        // The rank is the position in the list, so the entries must arrive in board order. The
        // formatted text goes along with the raw value so that the script shows numbers exactly as
        // the server-built page does.
        board.push_back({{"rank", i + 1},
                         {"name", entries[i].name},
                         {"value", entries[i].score},
                         {"text", BoardValueText(entries[i].score)}});
    }
    return board;
}

nlohmann::json FoundJson(const std::vector<Found>& found) {
    nlohmann::json list = nlohmann::json::array();
    for (const Found& player : found) {
        // The script reads name, scoreRank, scoreText, pointsRank and pointsText; renaming one of
        // them means changing the script as well.
        list.push_back({{"name", player.name},
                        {"score", player.score},
                        {"scoreText", BoardValueText(player.score)},
                        {"scoreRank", player.scoreRank},
                        {"points", player.points},
                        {"pointsText", BoardValueText(player.points)},
                        {"pointsRank", player.pointsRank}});
    }
    return list;
}

// A name that is not valid UTF-8 is shown with replacement characters, not refused.
std::string JsonText(const nlohmann::json& value) {
    // By default dump throws on invalid UTF-8, so one odd name would fail a whole board. The -1
    // keeps the output on one line, and false leaves non-ASCII characters unescaped.
    return value.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

// ---- the HTML

constexpr const char* kHead = R"(<!DOCTYPE html>
<html lang="en">
<head>
<meta charset="utf-8">
<meta name="viewport" content="width=device-width, initial-scale=1">
<title>Zedroad ranking</title>
<style>
body { font-family: system-ui, sans-serif; margin: 0; background: #15171c; color: #eee; }
header { padding: 12px 16px; background: #b3261e; }
h1 { font-size: 1.3rem; margin: 0; }
main { padding: 8px 12px; display: grid; gap: 16px; grid-template-columns: repeat(auto-fit, minmax(280px, 1fr)); }
section { background: #1f2229; border-radius: 8px; padding: 8px 10px; min-width: 0; }
h2 { font-size: 1.05rem; margin: 4px 0 8px; }
table { width: 100%; border-collapse: collapse; table-layout: fixed; }
td, th { padding: 5px 4px; border-bottom: 1px solid #333; text-align: left; overflow-wrap: anywhere; }
th { font-weight: 600; color: #aaa; font-size: 0.85rem; }
.rank { width: 3.2em; color: #aaa; }
.score, .num { text-align: right; width: 7.5em; }
form { display: flex; gap: 8px; }
input { flex: 1; min-width: 0; font-size: 1rem; padding: 8px; border-radius: 6px; border: 1px solid #555; background: #111; color: #eee; }
button { font-size: 1rem; padding: 8px 14px; border-radius: 6px; border: 0; background: #b3261e; color: #fff; }
#search-note { color: #aaa; margin: 8px 0 0; }
#search-results:empty { display: none; }
</style>
</head>
<body>
<header><h1>Zedroad ranking</h1></header>
<main>
)";

// Runs after the tables and the form exist, since it is appended behind them and looks up the
// search box at once. It refetches the data every 30 seconds and on submit, using whatever the box
// holds at that moment; a refresh with search text counts against the search rate limit as well.
// On a failed fetch or an error status the tables stay as they are. Names are set through
// textContent, so they need no HTML escaping here. Without script the form still works as a plain
// GET of the page.
constexpr const char* kScript = R"(<script>
(function () {
  var input = document.getElementById("q");
  function cell(row, text, kind) {
    var td = document.createElement("td");
    td.className = kind;
    td.textContent = text;
    row.appendChild(td);
  }
  function board(id, entries) {
    var body = document.querySelector("#" + id + " tbody");
    body.replaceChildren();
    entries.forEach(function (e) {
      var row = document.createElement("tr");
      cell(row, e.rank + ".", "rank");
      cell(row, e.name, "name");
      cell(row, e.text, "score");
      body.appendChild(row);
    });
  }
  function results(query, found) {
    var body = document.getElementById("search-results");
    var note = document.getElementById("search-note");
    body.replaceChildren();
    note.textContent = query === "" ? "" : found.length === 0 ? "No player found." : "";
    (found || []).forEach(function (p) {
      var row = document.createElement("tr");
      cell(row, p.name, "name");
      cell(row, p.scoreRank + ". / " + p.scoreText, "num");
      cell(row, p.pointsRank + ". / " + p.pointsText, "num");
      body.appendChild(row);
    });
  }
  function refresh() {
    var query = input.value.trim();
    fetch("/ranking.json" + (query ? "?q=" + encodeURIComponent(query) : ""), {cache: "no-store"})
      .then(function (r) { return r.ok ? r.json() : null; })
      .then(function (data) {
        if (!data) return;
        board("score-board", data.score);
        board("points-board", data.points);
        results(query, data.search || []);
      })
      .catch(function () {});
  }
  document.getElementById("search").addEventListener("submit", function (event) {
    event.preventDefault();
    var query = input.value.trim();
    history.replaceState(null, "", query ? "?q=" + encodeURIComponent(query) : "/");
    refresh();
  });
  setInterval(refresh, 30000);
})();
</script>
)";

void AppendBoard(std::string& html, const char* id, const char* title, const char* valueTitle,
                 const nlohmann::json& entries) {
    // The id and titles are inserted unescaped, so they must be constants from the code and not
    // request or player text.
    html += std::string("<section><h2>") + title + "</h2><table id=\"" + id +
            "\"><thead><tr><th class=\"rank\">#</th><th>Name</th><th class=\"score\">" + valueTitle +
            "</th></tr></thead><tbody>\n";
    for (const nlohmann::json& entry : entries) {
        // Names come from players and are escaped here, at the point of output; the JSON holds
        // them unescaped.
        html += "<tr><td class=\"rank\">" + std::to_string(entry["rank"].get<std::size_t>()) +
                ".</td><td class=\"name\">" + EscapeHtml(entry["name"].get<std::string>()) +
                "</td><td class=\"score\">" + EscapeHtml(entry["text"].get<std::string>()) + "</td></tr>\n";
    }
    html += "</tbody></table></section>\n";
}

void AppendSearch(std::string& html, const std::string& query,
                  const std::optional<std::vector<Found>>& found) {
    // The query is echoed inside a quoted attribute, which is why EscapeHtml has to cover quotes
    // too. The maxlength of 29 matches the name length behind kMostSearchBytes, but it binds just
    // the browser, so Gather checks the size again.
    html +=
        "<section><h2>Find a player</h2><form id=\"search\" method=\"get\" action=\"/\">"
        "<input id=\"q\" name=\"q\" type=\"search\" maxlength=\"29\" placeholder=\"Player name\" "
        "autocomplete=\"off\" value=\"" +
        EscapeHtml(query) +
        "\"><button type=\"submit\">Search</button></form>"
        "<p id=\"search-note\">";
    // No value means that no search was asked for and the note stays empty; an empty list means
    // that a search matched nobody.
    if (found && found->empty()) html += "No player found.";
    // No line break follows the opening tbody, unlike in AppendBoard: the style sheet hides the
    // results with :empty, which whitespace inside the element would defeat.
    html +=
        "</p><table><thead><tr><th>Name</th><th class=\"num\">Score rank</th>"
        "<th class=\"num\">Battle rank</th></tr></thead><tbody id=\"search-results\">";
    if (found) {
        for (const Found& player : *found) {
            html += "<tr><td class=\"name\">" + EscapeHtml(player.name) + "</td><td class=\"num\">" +
                    std::to_string(player.scoreRank) + ". / " + EscapeHtml(BoardValueText(player.score)) +
                    "</td><td class=\"num\">" + std::to_string(player.pointsRank) + ". / " +
                    EscapeHtml(BoardValueText(player.points)) + "</td></tr>";
        }
    }
    html += "</tbody></table></section>\n";
}

// ---- the routes

struct PageState {
    // The function given to the cache turns entries into the text it stores, so formatting and
    // UTF-8 replacement are done there and not in the routes.
    explicit PageState(const RankingPageSetup& setup)
        : storage(setup.storage),
          log(setup.log),
          limiter(setup.searchRateLimit),
          boards([](const std::vector<ScoreEntry>& entries) { return JsonText(BoardJson(entries)); }) {}

    // Storage and log are borrowed and must outlive the routes. Handlers can run on several worker
    // threads at once and share this object, so a new member that changes needs its own
    // synchronization.
    Storage& storage;
    const ServerLog& log;
    protocol::RateLimiter limiter;
    protocol::BoardCache boards;  // each board's JSON, at most a second old

    // Hands the cache a loader that reads the top of the board in a storage transaction. A read
    // error is returned to the caller instead of a board.
    Result<nlohmann::json> BoardOf(Board board) {
        auto text = boards.Text(board, [&]() -> Result<std::vector<ScoreEntry>> {
            std::vector<ScoreEntry> entries;
            auto done = storage.Read([&](SqlTransaction& tx) -> Result<Ok> {
                auto top = protocol::TopOfBoard(tx, board);
                if (!top) return top.GetError();
                entries = std::move(*top);
                return Ok{};
            });
            if (!done) return done.GetError();
            return entries;
        });
        if (!text) return text.GetError();
        // The cached text was written by JsonText, so it is valid JSON and this throwing form of
        // parse is enough.
        return nlohmann::json::parse(*text);
    }
};

// What both routes show: the boards, and the search when the request asks for one.
struct PageData {
    nlohmann::json score;
    nlohmann::json points;
    std::string query;
    std::optional<std::vector<Found>> found;
};

// The search text of a request, without the spaces around it (no name has them).
std::string SearchText(const Request& req) {
    // The query is still percent-encoded at this point. One that cannot be parsed, or has no q,
    // counts as no search, so the boards are still shown.
    auto query = protocol::UrlForm::Parse(req.query);
    std::string text = query ? query->Get("q").value_or("") : "";
    std::size_t first = text.find_first_not_of(" \t");
    // Text of blanks alone ends here, because substr would throw on npos.
    if (first == std::string::npos) return "";
    // For " Ann " the first kept index is 1 and the last 3, so 3 - 1 + 1 = 3 characters remain.
    return text.substr(first, text.find_last_not_of(" \t") - first + 1);
}

// Collects everything or fails as a whole: an error in the search or in either board discards the
// rest, so the routes have no half-filled page to deal with.
Result<PageData> Gather(PageState& state, std::string query) {
    PageData data;
    data.query = std::move(query);
    // The limit is in bytes, 4 * 29 = 116, and is checked before storage is asked.
    if (data.query.size() > kMostSearchBytes) return MakeError(ErrorKind::Invalid, "search text too long");
    if (!data.query.empty()) {
        auto found = SearchPlayers(state.storage, data.query);
        if (!found) return found.GetError();
        data.found = std::move(*found);
    }
    auto score = state.BoardOf(Board::Score);
    if (!score) return score.GetError();
    auto points = state.BoardOf(Board::OfflinePoints);
    if (!points) return points.GetError();
    data.score = std::move(*score);
    data.points = std::move(*points);
    return data;
}

enum class Form { Html, Json };

// What both routes do before they answer: the rate limit of searches, then the data.
// False when an error was answered instead (plain text for the page, JSON for its data).
bool GatherOrAnswer(PageState& state, const Request& req, Response& res, Form form,
                    std::optional<PageData>& data) {
    std::string query = SearchText(req);
    // Requests without search text skip the limiter, so plain views of the ranking use up no
    // allowance. The allowance is taken before the length check, so an overlong search costs one
    // too.
    if (!query.empty() && !state.limiter.Allow(req.remote_addr)) {
        res.status = 429;
        if (form == Form::Json) {
            SendJson(res, 429, {{"error", "too many searches"}});
        } else {
            res.set_content("too many searches", "text/plain; charset=utf-8");
        }
        return false;
    }
    auto gathered = Gather(state, std::move(query));
    if (gathered) {
        // The data is filled on this path alone, so callers may read it only after true.
        data = std::move(*gathered);
        return true;
    }
    const Error& error = gathered.GetError();
    if (form == Form::Json) {
        SendError(res, error, state.log);
        return false;
    }
    // The same split as in SendError, for plain text: storage and internal failures are logged and
    // answered in general terms, while an error such as an overlong search shows its own message.
    bool inner = error.kind == ErrorKind::Internal || error.kind == ErrorKind::Unavailable;
    if (inner) state.log.Error(error.message);
    res.status = HttpStatusOf(error.kind);
    res.set_content(inner ? "the ranking is unavailable just now" : error.message,
                    "text/plain; charset=utf-8");
    return false;
}

}  // namespace

std::string EscapeHtml(std::string_view text) {
    std::string escaped;
    escaped.reserve(text.size());
    for (char c : text) {
        // Replacing both kinds of quote makes the result fit for attribute values as well as
        // element text. Other bytes pass through unchanged, which keeps multi-byte UTF-8 whole.
        // Text that is already escaped would be escaped again, so call this once, when writing the
        // HTML.
        switch (c) {
            case '&':
                escaped += "&amp;";
                break;
            case '<':
                escaped += "&lt;";
                break;
            case '>':
                escaped += "&gt;";
                break;
            case '"':
                escaped += "&quot;";
                break;
            case '\'':
                escaped += "&#39;";
                break;
            default:
                escaped += c;
        }
    }
    return escaped;
}

std::string BoardValueText(double value) {
    char digits[64];
    // Infinities, NaN and values from 1e15 up are not grouped; 1e15 itself becomes 1.000000e+15.
    // This also bounds the %.0f text below, which would otherwise overflow the buffer's 64
    // characters for very large doubles.
    if (!std::isfinite(value) || std::fabs(value) >= 1e15) {
        std::snprintf(digits, sizeof digits, "%.6e", value);
        return digits;
    }
    std::snprintf(digits, sizeof digits, "%.0f", value);
    std::string plain = digits;
    // A small negative such as -0.4 rounds to "-0", which is shown as 0.
    if (plain == "-0") plain = "0";
    std::size_t sign = plain[0] == '-' ? 1 : 0;
    std::string grouped = plain.substr(0, sign);
    for (std::size_t i = sign; i < plain.size(); ++i) {
        // A comma goes in wherever a multiple of three digits remains: 1234567 has 7, so commas
        // fall before index 1 and 4, giving 1,234,567. The test against sign prevents a leading
        // comma, so -123456 gives -123,456 and not -,123,456.
        if (i > sign && (plain.size() - i) % 3 == 0) grouped += ',';
        grouped += plain[i];
    }
    return grouped;
}

std::vector<Route> RankingPageRoutes(const RankingPageSetup& setup) {
    // Both handlers hold a shared pointer, so the state lives until the last copy of either one is
    // gone.
    auto state = std::make_shared<PageState>(setup);
    RouteHandler page = [state](const Request& req, Response& res) {
        std::optional<PageData> data;
        if (!GatherOrAnswer(*state, req, res, Form::Html, data)) return;
        // The head leaves the main element open; the three sections go inside it and it is closed
        // before the script.
        std::string html = kHead;
        AppendSearch(html, data->query, data->found);
        AppendBoard(html, "score-board", "Score ranking", "Score", data->score);
        AppendBoard(html, "points-board", "Battle points", "Points", data->points);
        html += "</main>\n";
        html += kScript;
        html += "</body>\n</html>\n";
        res.status = 200;
        res.set_content(html, kHtmlType);
    };
    RouteHandler json = [state](const Request& req, Response& res) {
        std::optional<PageData> data;
        if (!GatherOrAnswer(*state, req, res, Form::Json, data)) return;
        nlohmann::json body = {{"score", data->score}, {"points", data->points}};
        // The key is present when a search was made, even with no matches, so a client can tell an
        // empty result from no search.
        if (data->found) body["search"] = FoundJson(*data->found);
        SendRawJson(res, 200, JsonText(body));
    };
    // Paths are regular expressions, so the dot is escaped to match just a dot.
    return {{HttpMethod::Get, "/", page}, {HttpMethod::Get, "/ranking\\.json", json}};
}

}  // namespace server
