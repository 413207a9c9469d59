// The ranking page in a real headless browser (Debian's chromium through chromedriver, spoken
// to over WebDriver's HTTP): it loads with the players in order, names with markup show as
// text and never run, and the search field finds a player through the page's script.  One
// browser for the whole test; skipped when chromium or chromedriver is not installed.  A
// phone-width screenshot is left in ZEDROAD_BROWSER_ARTIFACTS when that is set.
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <thread>

#include "ranking_fixture.h"

extern char** environ;

namespace server {
namespace {

using namespace std::chrono_literals;
using nlohmann::json;

constexpr const char* kChromium = "/usr/bin/chromium";
constexpr const char* kDriver = "/usr/bin/chromedriver";
constexpr auto kWait = 10s;  // for the driver to start and for the page's script to answer

int FreePort() {
    int fd = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t size = sizeof address;
    int port = 0;
    if (bind(fd, reinterpret_cast<sockaddr*>(&address), size) == 0 &&
        getsockname(fd, reinterpret_cast<sockaddr*>(&address), &size) == 0)
        port = ntohs(address.sin_port);
    close(fd);
    return port;
}

std::string DecodeBase64(const std::string& text) {
    std::string out;
    int bits = 0;
    unsigned value = 0;
    for (char c : text) {
        int digit = c >= 'A' && c <= 'Z'   ? c - 'A'
                    : c >= 'a' && c <= 'z' ? c - 'a' + 26
                    : c >= '0' && c <= '9' ? c - '0' + 52
                    : c == '+'             ? 62
                    : c == '/'             ? 63
                                           : -1;
        if (digit < 0) continue;
        value = (value << 6) | static_cast<unsigned>(digit);
        bits += 6;
        if (bits >= 8) {
            bits -= 8;
            out += static_cast<char>((value >> bits) & 0xff);
        }
    }
    return out;
}

// chromedriver as a child process, and one browser session on it.
class Browser {
public:
    bool Start(std::string& error) {
        int port = FreePort();
        std::string portArg = "--port=" + std::to_string(port);
        char* argv[] = {const_cast<char*>(kDriver), portArg.data(), const_cast<char*>("--silent"), nullptr};
        if (posix_spawn(&driver, kDriver, nullptr, nullptr, argv, environ) != 0) {
            error = "cannot start chromedriver";
            return false;
        }
        http = std::make_unique<httplib::Client>("127.0.0.1", port);
        http->set_read_timeout(60, 0);
        auto until = std::chrono::steady_clock::now() + kWait;
        while (!Ready()) {
            if (std::chrono::steady_clock::now() > until) {
                error = "chromedriver did not answer";
                return false;
            }
            std::this_thread::sleep_for(50ms);
        }
        // A phone's screen: 390 by 844 CSS pixels.
        json options = {
            {"binary", kChromium},
            {"args",
             {"--headless", "--no-sandbox", "--disable-gpu", "--disable-dev-shm-usage", "--hide-scrollbars"}},
            {"mobileEmulation", {{"deviceMetrics", {{"width", 390}, {"height", 844}, {"pixelRatio", 1}}}}}};
        json made = Call("POST", "/session",
                         {{"capabilities", {{"alwaysMatch", {{"goog:chromeOptions", options}}}}}});
        if (!made.contains("sessionId")) {
            error = "no browser session: " + made.dump();
            return false;
        }
        session = "/session/" + made["sessionId"].get<std::string>();
        return true;
    }

    ~Browser() {
        if (!session.empty()) Call("DELETE", session, nullptr);
        if (driver > 0) {
            kill(driver, SIGTERM);
            waitpid(driver, nullptr, 0);
        }
    }

    void Open(const std::string& url) { Call("POST", session + "/url", {{"url", url}}); }

    // Runs a script in the page and returns what it returns.
    json Run(const std::string& script) {
        return Call("POST", session + "/execute/sync", {{"script", script}, {"args", json::array()}});
    }

    // Types into the element that the CSS selector finds, as keys.
    void Type(const std::string& selector, const std::string& text) {
        Call("POST", Element(selector) + "/value", {{"text", text}});
    }
    void Click(const std::string& selector) { Call("POST", Element(selector) + "/click", json::object()); }

    std::string ScreenshotPng() { return DecodeBase64(Call("GET", session + "/screenshot", nullptr)); }

private:
    bool Ready() {
        auto reply = http->Get("/status");
        return reply && reply->status == 200 &&
               json::parse(reply->body, nullptr, false)["value"]["ready"] == true;
    }

    std::string Element(const std::string& selector) {
        json found = Call("POST", session + "/element", {{"using", "css selector"}, {"value", selector}});
        std::string id = found.is_object() && !found.empty() ? found.begin()->get<std::string>() : "";
        EXPECT_FALSE(id.empty()) << selector << ": " << found.dump();
        return session + "/element/" + id;
    }

    // One WebDriver command; answers its "value" (or an object with "error").
    json Call(const std::string& method, const std::string& path, const json& body) {
        httplib::Result reply = method == "GET"      ? http->Get(path)
                                : method == "DELETE" ? http->Delete(path)
                                                     : http->Post(path, body.dump(), "application/json");
        if (!reply) return json{{"error", "no reply"}};
        json answer = json::parse(reply->body, nullptr, false);
        if (answer.is_discarded()) return json{{"error", reply->body}};
        if (path == "/session" && answer.contains("value")) return answer["value"];
        return answer.contains("value") ? answer["value"] : answer;
    }

    pid_t driver = -1;
    std::unique_ptr<httplib::Client> http;
    std::string session;
};

// The rows of a table body as the browser shows them: each cell's visible text.
constexpr const char* kRowsScript = R"(
  return Array.from(document.querySelectorAll("%s tr"))
      .map(function (row) { return Array.from(row.cells).map(function (c) { return c.innerText; }); });)";

std::string RowsOf(const std::string& selector) {
    std::string script = kRowsScript;
    return script.replace(script.find("%s"), 2, selector);
}

using RankingPageBrowserTest = server::testing::RankingServerTest;

TEST_P(RankingPageBrowserTest, LoadsInOrderSearchesAndShowsMarkupAsText) {
    if (!std::filesystem::exists(kChromium) || !std::filesystem::exists(kDriver))
        GTEST_SKIP() << "chromium or chromedriver is not installed";
    Browser browser;
    std::string error;
    ASSERT_TRUE(browser.Start(error)) << error;

    browser.Open(server->BaseUrl() + "/");
    json score = browser.Run(RowsOf("#score-board tbody"));
    ASSERT_TRUE(score.is_array()) << score.dump();
    std::vector<std::string> names;
    for (const json& row : score) names.push_back(row[1]);
    const std::vector<std::string> inOrder = {"ZombieHunter",   "zombiekid",
                                              "Ayşe Yılmaz",    server::testing::kScriptName,
                                              "Zed & \"Road\"", server::testing::kImageName,
                                              "Mehmet_42"};
    EXPECT_EQ(names, inOrder);
    EXPECT_EQ(score[0], json({"1.", "ZombieHunter", "5,000,000"}));
    // Readable on the phone: nothing wider than the screen, so nothing to scroll sideways.
    EXPECT_EQ(
        browser.Run("return [window.innerWidth, document.documentElement.scrollWidth <= window.innerWidth];"),
        json({390, true}));
    json points = browser.Run(RowsOf("#points-board tbody"));
    ASSERT_TRUE(points.is_array() && points.size() == 7) << points.dump();
    EXPECT_EQ(points[0], json({"1.", "Mehmet_42", "300"}));

    // The search runs through the page's script: typed and submitted, answered without a reload.
    browser.Run("window.samePage = true; return null;");
    browser.Type("#q", "HUNTER");
    browser.Click("#search button");
    json found;
    auto until = std::chrono::steady_clock::now() + kWait;
    do {
        std::this_thread::sleep_for(50ms);
        found = browser.Run(RowsOf("#search-results"));
    } while ((!found.is_array() || found.empty()) && std::chrono::steady_clock::now() < until);
    EXPECT_EQ(found, json::array({json({"ZombieHunter", "1. / 5,000,000", "5. / 7"})}));
    EXPECT_EQ(browser.Run("return window.samePage === true && location.search;"), "?q=HUNTER");

    // The script rebuilt the boards from the JSON: the markup names are still only text.
    json after = browser.Run(RowsOf("#points-board tbody"));
    ASSERT_TRUE(after.is_array() && after.size() == 7) << after.dump();
    EXPECT_EQ(after[1][1], server::testing::kScriptName);
    EXPECT_EQ(browser.Run("return [typeof window.injected, typeof window.pwn,"
                          " document.querySelectorAll('main script, main img').length];"),
              json({"undefined", "undefined", 0}));

    // The same search as a link opens with its answer already in the page.
    browser.Open(server->BaseUrl() + "/?q=%3Cscript%3E");
    EXPECT_EQ(browser.Run(RowsOf("#search-results")),
              json::array({json({server::testing::kScriptName, "4. / 99,999", "2. / 120"})}));
    EXPECT_EQ(browser.Run("return document.getElementById('q').value;"), "<script>");
    EXPECT_EQ(browser.Run("return typeof window.injected;"), "undefined");

    if (const char* artifacts = std::getenv("ZEDROAD_BROWSER_ARTIFACTS"); artifacts && *artifacts) {
        browser.Open(server->BaseUrl() + "/?q=zombie");
        std::filesystem::create_directories(artifacts);
        std::ofstream(std::filesystem::path(artifacts) / "ranking_page_phone.png", std::ios::binary)
            << browser.ScreenshotPng();
    }
}

// SQLite only: the browser is what this test is about, the backends are the other test's.
INSTANTIATE_TEST_SUITE_P(Sqlite, RankingPageBrowserTest, ::testing::Values("sqlite"),
                         server::testing::BackendName);

}  // namespace
}  // namespace server
