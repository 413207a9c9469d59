// The ranking page over HTTP on every backend: both boards in order, the search, names shown
// as text, and the value forms; the page in a browser is ranking_page_browser_test.cpp.
#include "server/http/ranking_page.h"

#include <gtest/gtest.h>

#include <regex>

#include "ranking_fixture.h"

namespace server {
namespace {

using server::testing::kImageName;
using server::testing::kScriptName;
using server::testing::Reply;

// The last row holds text that already looks escaped: its ampersand is escaped again, so the name
// shows on the page exactly as it was typed.
TEST(EscapeHtml, MarkupCharactersBecomeEntities) {
    struct Case {
        const char* text;
        const char* escaped;
    };
    const Case cases[] = {
        {"plain Ayşe", "plain Ayşe"}, {"<script>x</script>", "&lt;script&gt;x&lt;/script&gt;"},
        {"a & b", "a &amp; b"},       {"\"quoted\" 'single'", "&quot;quoted&quot; &#39;single&#39;"},
        {"&amp;", "&amp;amp;"},
    };
    for (const Case& c : cases) EXPECT_EQ(EscapeHtml(c.text), c.escaped) << c.text;
}

// Rounding must not leave a sign behind: -0.4 reads "0", not "-0". Fifteen nines are still grouped
// while 1.5e15 takes the exponent form, so the switch lies somewhere between these two rows.
TEST(BoardValueText, RoundedAndGroupedByThrees) {
    struct Case {
        double value;
        const char* text;
    };
    const Case cases[] = {
        {0, "0"},
        {12, "12"},
        {999, "999"},
        {1000, "1,000"},
        {123456789, "123,456,789"},
        {1234.6, "1,235"},
        {-1234567, "-1,234,567"},
        {-0.4, "0"},
        {1.5e15, "1.500000e+15"},
        {999999999999999, "999,999,999,999,999"},
    };
    for (const Case& c : cases) EXPECT_EQ(BoardValueText(c.value), c.text) << c.value;
}

// The cells of the page's table with that id, row by row, as HTML text.
std::vector<std::vector<std::string>> TableRows(const std::string& html, const std::string& id) {
    std::vector<std::vector<std::string>> rows;
    // The closing quote is part of the search, so an id that merely begins with the wanted one
    // does not match.
    std::size_t start = html.find("id=\"" + id + "\"");
    // A page without the table gives the same empty result as a table without rows.
    if (start == std::string::npos) return rows;
    // Without a closing tag end is npos, and substr then runs to the end of the page.
    std::size_t end = html.find("</tbody>", start);
    std::string table = html.substr(start, end - start);
    // The lazy groups stop at the nearest closing tag, so neighbouring rows and cells stay apart.
    // A dot does not match a line break in this regex grammar, so a row has to stand on one line
    // to be found.
    const std::regex row("<tr>(.*?)</tr>"), cell("<td[^>]*>(.*?)</td>");
    for (std::sregex_iterator r(table.begin(), table.end(), row), none; r != none; ++r) {
        // A named copy, because the inner iterator points into this string and a temporary would
        // be gone before the loop reads it.
        std::string cells = (*r)[1];
        std::vector<std::string> texts;
        for (std::sregex_iterator c(cells.begin(), cells.end(), cell); c != none; ++c)
            texts.push_back((*c)[1]);
        // A row without td cells, such as one of th headings, adds nothing.
        if (!texts.empty()) rows.push_back(texts);
    }
    return rows;
}

using RankingPageTest = server::testing::RankingServerTest;

TEST_P(RankingPageTest, ShowsBothBoardsInOrderWithNamesEscaped) {
    Reply page = Send("GET", "/");
    ASSERT_EQ(page.status, 200);
    auto reply = client->Get("/");
    ASSERT_TRUE(reply);
    EXPECT_EQ(reply->get_header_value("Content-Type"), "text/html; charset=utf-8");

    using Rows = std::vector<std::vector<std::string>>;
    const Rows score = {
        {"1.", "ZombieHunter", "5,000,000"},
        {"2.", "zombiekid", "4,000,000"},
        {"3.", "Ayşe Yılmaz", "1,234,567"},
        {"4.", "&lt;script&gt;injected=1&lt;/script&gt;", "99,999"},
        {"5.", "Zed &amp; &quot;Road&quot;", "777"},
        {"6.", "&lt;img src=x onerror=pwn=1&gt;", "500"},
        {"7.", "Mehmet_42", "12"},
    };
    // The same seven players in another order: Mehmet_42 is last by score and first by points, so
    // swapped boards would fail here.
    const Rows points = {
        {"1.", "Mehmet_42", "300"},
        {"2.", "&lt;script&gt;injected=1&lt;/script&gt;", "120"},
        {"3.", "Zed &amp; &quot;Road&quot;", "77"},
        {"4.", "Ayşe Yılmaz", "40"},
        {"5.", "ZombieHunter", "7"},
        {"6.", "&lt;img src=x onerror=pwn=1&gt;", "2"},
        {"7.", "zombiekid", "1"},
    };
    EXPECT_EQ(TableRows(page.body, "score-board"), score);
    EXPECT_EQ(TableRows(page.body, "points-board"), points);
    // The cells were compared above; this looks through the whole page, so a raw name outside the
    // tables fails as well.
    EXPECT_EQ(page.body.find(kScriptName), std::string::npos);
    EXPECT_EQ(page.body.find(kImageName), std::string::npos);
    EXPECT_TRUE(TableRows(page.body, "search-results").empty());
}

TEST_P(RankingPageTest, SearchFindsNamesContainingTheTextWithTheirPlaces) {
    struct Case {
        const char* query;
        std::vector<std::vector<std::string>> found;
    };
    const Case cases[] = {
        // Letter case aside, best score first; each with its place and value on both boards.
        {"ZOMBIE", {{"ZombieHunter", "1. / 5,000,000", "5. / 7"}, {"zombiekid", "2. / 4,000,000", "7. / 1"}}},
        {"  hunter ", {{"ZombieHunter", "1. / 5,000,000", "5. / 7"}}},
        // The search's own wildcards match only themselves.
        {"_4", {{"Mehmet_42", "7. / 12", "1. / 300"}}},
        {"%", {}},
        {"<script>", {{"&lt;script&gt;injected=1&lt;/script&gt;", "4. / 99,999", "2. / 120"}}},
        {"nobody", {}},
    };
    for (const Case& c : cases) {
        // Encoding carries "%", "<" and the spaces around "hunter" to the server as search text
        // instead of URL syntax.
        Reply page = Send("GET", "/?q=" + httplib::detail::encode_query_param(c.query));
        ASSERT_EQ(page.status, 200) << c.query;
        EXPECT_EQ(TableRows(page.body, "search-results"), c.found) << c.query;
        // The note must appear exactly when no rows are expected, here for "%" and "nobody".
        bool none = page.body.find("<p id=\"search-note\">No player found.</p>") != std::string::npos;
        EXPECT_EQ(none, c.found.empty()) << c.query;
        // The text is kept in the search field, escaped.
        EXPECT_NE(page.body.find("value=\"" +
                                 EscapeHtml(std::regex_replace(c.query, std::regex("^ +| +$"), "")) + "\""),
                  std::string::npos)
            << c.query;
    }
}

TEST_P(RankingPageTest, TheDataAsJson) {
    Reply data = Send("GET", "/ranking.json?q=zombie");
    ASSERT_EQ(data.status, 200) << data.body;
    ASSERT_EQ(data.json["score"].size(), 7u);
    EXPECT_EQ(data.json["score"][0]["name"], "ZombieHunter");
    EXPECT_EQ(data.json["score"][0]["rank"], 1);
    EXPECT_EQ(data.json["score"][0]["text"], "5,000,000");
    EXPECT_EQ(data.json["points"][1]["name"],
              kScriptName);  // as it stands: the page's script shows it as text
    ASSERT_EQ(data.json["search"].size(), 2u);
    EXPECT_EQ(data.json["search"][1]["name"], "zombiekid");
    // zombiekid is second by score but last of the seven by points, so a rank taken from the wrong
    // board would show.
    EXPECT_EQ(data.json["search"][1]["pointsRank"], 7);
    // Without q the key is absent altogether.
    EXPECT_FALSE(Send("GET", "/ranking.json").json.contains("search"));
}

TEST_P(RankingPageTest, RefusesOverlongSearchText) {
    std::string longText(200, 'a');
    EXPECT_EQ(Send("GET", "/?q=" + longText).status, 400);
    EXPECT_EQ(Send("GET", "/ranking.json?q=" + longText).status, 400);
}

TEST_P(RankingPageTest, SearchesAreRateLimitedButTheBoardsAreNot) {
    // One search a second (bursts of two), so a slow machine cannot refill the bucket meanwhile.
    server.reset();
    StartServer(true, 1);
    int status = 200;
    // Stops at the first refusal. With bursts of two, the third quick search should already meet
    // it; twenty tries leave room for refills on a slow machine.
    for (int i = 0; i < 20 && status == 200; ++i) status = Send("GET", "/ranking.json?q=zed").status;
    EXPECT_EQ(status, 429);
    // The page's search is refused straight after the JSON searches emptied the bucket, so both
    // routes draw on one allowance.
    EXPECT_EQ(Send("GET", "/?q=zed").status, 429);
    // The same two paths without q still answer, so the limit belongs to the search and not to the
    // route.
    EXPECT_EQ(Send("GET", "/").status, 200);
    EXPECT_EQ(Send("GET", "/ranking.json").status, 200);
}

INSTANTIATE_TEST_SUITE_P(Backends, RankingPageTest, ::testing::ValuesIn(server::testing::kBackends),
                         server::testing::BackendName);

}  // namespace
}  // namespace server
