// The metrics registry and GET /metrics: counts summed over threads, statuses and latency
// buckets where they belong, the text format's escaping, and the server's own series.
#include "server/metrics.h"

#include <gtest/gtest.h>

#include <map>
#include <regex>
#include <sstream>
#include <thread>
#include <vector>

#include "server_fixture.h"

namespace server {
namespace {

using namespace std::chrono_literals;
using server::testing::Reply;

// The samples of a text-format page by series (name and labels as written), after checking
// that each line is a comment or one sample and that each family is introduced once.
std::map<std::string, double> Samples(const std::string& page) {
    std::map<std::string, double> samples;
    std::map<std::string, int> introduced;
    std::istringstream lines(page);
    std::string line;
    // The label part is greedy up to the last brace, so label values may hold spaces and braces.
    // Group 1 is the series as written, group 2 its value.
    const std::regex sample(R"(([a-zA-Z_:][a-zA-Z0-9_:]*(?:\{.*\})?) (\S+))");
    while (std::getline(lines, line)) {
        if (line.rfind("# TYPE ", 0) == 0) {
            // Seven is the length of "# TYPE ", so "# TYPE c_total counter" counts c_total; a
            // second such line makes the count 2 and fails.
            EXPECT_EQ(++introduced[line.substr(7, line.find(' ', 7) - 7)], 1) << line;
            continue;
        }
        if (line.rfind("# HELP ", 0) == 0) continue;
        std::smatch match;
        EXPECT_TRUE(std::regex_match(line, match, sample)) << line;
        // The check above records a failure and goes on, so a line that did not match has to be
        // skipped here: it has no groups to read.
        if (match.empty()) continue;
        // Checked before the assignment below, which would silently replace the earlier sample.
        EXPECT_EQ(samples.count(match[1]), 0u) << "series twice: " << line;
        samples[match[1]] = std::stod(match[2]);
    }
    return samples;
}

TEST(ShardedCounter, AddsFromManyThreadsAddUp) {
    ShardedCounter counter;
    std::vector<std::thread> threads;
    for (int t = 0; t < 8; ++t) {
        threads.emplace_back([&] {
            for (int i = 0; i < 10000; ++i) counter.Add();
        });
    }
    // Every thread has finished before Value is read, so the sum is exact: 8 times 10,000, and 5
    // more.
    for (std::thread& thread : threads) thread.join();
    counter.Add(5);
    EXPECT_EQ(counter.Value(), 80005u);
}

TEST(RequestStats, StatusesAndLatenciesLandInTheirSeries) {
    Metrics metrics;
    RequestStats& stats = metrics.AddRequests("t", "test requests", Labels({{"route", "/x"}}));
    struct Case {
        int status;
        std::chrono::nanoseconds took;
    };
    // 200 and 404 are expected under their own status, while 302, 418 and 599 are counted by class
    // as 3xx, 4xx and 5xx.
    const Case cases[] = {
        {200, 50us}, {200, 1ms},  // 1 ms exactly belongs to the bucket of le="0.001"
        {404, 2ms},  {302, 3s},   // beyond the last bound: only +Inf
        {418, 10us}, {599, 10us},
    };
    for (const Case& c : cases) stats.Record(c.status, c.took);
    auto samples = Samples(metrics.Render());

    // Buckets are cumulative: the requests of 10, 10 and 50 microseconds give 3 at 0.0001, the 1
    // ms one makes it 4 at 0.001, the 2 ms one 5 at 0.0025, and the 3 s one appears only in +Inf,
    // which therefore equals the count of 6.
    const std::map<std::string, double> expected = {
        {R"(t_requests_total{route="/x",status="200"})", 2},
        {R"(t_requests_total{route="/x",status="404"})", 1},
        {R"(t_requests_total{route="/x",status="3xx"})", 1},
        {R"(t_requests_total{route="/x",status="4xx"})", 1},
        {R"(t_requests_total{route="/x",status="5xx"})", 1},
        {R"(t_request_duration_seconds_bucket{route="/x",le="0.0001"})", 3},
        {R"(t_request_duration_seconds_bucket{route="/x",le="0.0005"})", 3},
        {R"(t_request_duration_seconds_bucket{route="/x",le="0.001"})", 4},
        {R"(t_request_duration_seconds_bucket{route="/x",le="0.0025"})", 5},
        {R"(t_request_duration_seconds_bucket{route="/x",le="2.5"})", 5},
        {R"(t_request_duration_seconds_bucket{route="/x",le="+Inf"})", 6},
        {R"(t_request_duration_seconds_count{route="/x"})", 6},
    };
    for (const auto& [series, value] : expected) {
        // Indexing the map would add a missing series as 0, so its presence is asserted first.
        ASSERT_EQ(samples.count(series), 1u) << series;
        EXPECT_EQ(samples[series], value) << series;
    }
    EXPECT_EQ(samples.count(R"(t_requests_total{route="/x",status="500"})"), 0u) << "no request, no series";
    // 3 s, 2 ms, 1 ms, 50 us and twice 10 us, in seconds. The tolerance is there because such
    // decimal fractions have no exact binary form.
    EXPECT_NEAR(samples[R"(t_request_duration_seconds_sum{route="/x"})"], 3.00307, 1e-9);
}

TEST(Metrics, LabelValuesAndHelpAreEscaped) {
    Metrics metrics;
    // A raw line break in the label value would split the sample over two lines, and Samples would
    // report the broken pieces.
    metrics.AddGauge("g", "a help\nwith a \\ in it", Labels({{"name", "a \"quoted\" \\ name\nsecond line"}}),
                     [] { return 1.5; });
    // Same family, other labels: this adds a second series, while the first help text stays and
    // Samples checks that TYPE is written once.
    metrics.AddGauge("g", "ignored: the family has its help", Labels({{"name", "plain"}}), [] { return -2; });
    std::string page = metrics.Render();
    EXPECT_NE(page.find("# HELP g a help\\nwith a \\\\ in it\n"), std::string::npos) << page;
    auto samples = Samples(page);
    // Backslashes are literal in the raw string: the key holds a backslash and an n where the
    // label had its line break.
    EXPECT_EQ(samples[R"(g{name="a \"quoted\" \\ name\nsecond line"})"], 1.5) << page;
    EXPECT_EQ(samples[R"(g{name="plain"})"], -2) << page;
}

TEST(Metrics, CallbacksAreReadAtEachRender) {
    Metrics metrics;
    double value = 1;
    // The callback holds a reference, so value has to outlive every Render. Empty labels give the
    // bare name c_total as the series.
    metrics.AddCounter("c_total", "a counter", "", [&value] { return value; });
    EXPECT_EQ(Samples(metrics.Render())["c_total"], 1);
    value = 7;
    EXPECT_EQ(Samples(metrics.Render())["c_total"], 7);
}

// ---- the server's own

class MetricsEndpointTest : public server::testing::ServerTest {};

TEST_P(MetricsEndpointTest, CountsRoutesActionsCachesAndConnections) {
    ASSERT_EQ(Send("GET", "/healthz").status, 200);
    ASSERT_EQ(Send("GET", "/healthz").status, 200);
    // SignUp itself makes the one POST to /v1/auth/anonymous that is expected below.
    std::string token = SignUp()["idToken"];
    httplib::Headers bearer = {{"Authorization", "Bearer " + token}};
    for (int i = 0; i < 2; ++i) {
        auto ranking =
            client->Post("/mortavel.php", bearer, "unity=skorcekme", "application/x-www-form-urlencoded");
        ASSERT_TRUE(ranking);
        EXPECT_EQ(ranking->status, 200);
    }
    // An action the server does not know is counted as "none" and not under the text sent, so
    // made-up names do not add series.
    auto unknown =
        client->Post("/mortavel.php", bearer, "unity=no_such", "application/x-www-form-urlencoded");
    ASSERT_TRUE(unknown);
    EXPECT_EQ(unknown->status, 400);

    Reply page = Send("GET", "/metrics");
    ASSERT_EQ(page.status, 200);
    auto samples = Samples(page.body);
    std::string backend = GetParam();
    // The request counts are exact, so a request added above this point has to be counted here
    // too.
    const std::map<std::string, double> expected = {
        {R"(zedroad_http_requests_total{method="GET",route="/healthz",status="200"})", 2},
        {R"(zedroad_http_requests_total{method="POST",route="/v1/auth/anonymous",status="200"})", 1},
        {R"(zedroad_protocol_requests_total{action="skorcekme",status="200"})", 2},
        {R"(zedroad_protocol_requests_total{action="none",status="400"})", 1},
        {R"(zedroad_protocol_request_duration_seconds_count{action="skorcekme"})", 2},
        {R"(zedroad_http_request_duration_seconds_count{method="GET",route="/healthz"})", 2},
        // The second ranking came from memory (both within the board's second).
        {R"(zedroad_cache_misses_total{cache="boards"})", 1},
        {R"(zedroad_cache_hits_total{cache="boards"})", 1},
        {"zedroad_db_pool_connections{backend=\"" + backend + "\"}", 4},
        {"zedroad_db_pool_connections_in_use{backend=\"" + backend + "\"}", 0},
        {"zedroad_db_write_queue_depth{backend=\"" + backend + "\"}", 0},
    };
    for (const auto& [series, value] : expected) {
        ASSERT_EQ(samples.count(series), 1u) << series << "\n" << page.body;
        EXPECT_EQ(samples[series], value) << series;
    }
    // The client's keep-alive connection is open while it asks.
    EXPECT_GE(samples["zedroad_http_open_connections"], 1);
    auto reply = client->Get("/metrics");
    ASSERT_TRUE(reply);
    EXPECT_EQ(reply->get_header_value("Content-Type"), Metrics::kContentType);
}

// Each test of the suite runs once for every entry of kBackends, with the same expected numbers;
// only the backend label differs.
INSTANTIATE_TEST_SUITE_P(Backends, MetricsEndpointTest, ::testing::ValuesIn(server::testing::kBackends),
                         server::testing::BackendName);

}  // namespace
}  // namespace server
