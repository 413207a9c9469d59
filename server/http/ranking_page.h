// The public ranking page at "/": the score ranking and the battle-points board, server-rendered
// HTML that a small script refreshes, with a search by name; and its data at /ranking.json.
//
//   GET /                 -> 200 text/html: both boards (top 100 each), and with ?q=TEXT the
//                            players whose name contains TEXT (letter case aside), up to
//                            kMostFound, with their place on each board
//   GET /ranking.json     -> 200 {"score": [Entry...], "points": [Entry...]}, and with ?q=TEXT
//                            also "search": [{"name", "score", "scoreText", "scoreRank",
//                            "points", "pointsText", "pointsRank"}...]
//        Entry = {"rank": n, "name": str, "value": number, "text": grouped integer text}
//   A search text longer than a name can be is 400; searches beyond the rate limit of the
//   client address are 429.  Boards are at most a second old.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "server/http/route_table.h"
#include "server/server_log.h"
#include "server/storage/storage.h"

namespace server {

struct RankingPageSetup {
    Storage& storage;
    const ServerLog& log;
    double searchRateLimit = 50;  // searches per second per client address, burst twice; 0: off
};

inline constexpr std::size_t kMostFound = 10;

std::vector<Route> RankingPageRoutes(const RankingPageSetup& setup);

// Text made safe to stand in HTML, in an element or a quoted attribute.
std::string EscapeHtml(std::string_view text);

// A board value as the page shows it: rounded, groups of three digits split by ",", or in
// exponent form when it is too large to write out.
std::string BoardValueText(double value);

}  // namespace server
