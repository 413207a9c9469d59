// Two zedroad-server processes over one PostgreSQL database, as behind a load balancer: what a
// player does through one is what the other sees, at most a second late for the replies each
// process keeps in memory.
#include <gtest/gtest.h>
#include <httplib.h>

#include <chrono>
#include <fstream>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "protocol/fresh_database.h"
#include "server/protocol/challenge_cache.h"
#include "server_process.h"
#include "test_backends.h"

namespace server::testing {
namespace {

using Fields = std::vector<std::pair<std::string, std::string>>;
using SteadyClock = std::chrono::steady_clock;

// Longest a kept reply may lag a write made through the other process, with room for the
// requests themselves.
const auto kStaleness =
    std::chrono::milliseconds(static_cast<int>(protocol::ChallengeCache::kMaxAgeSeconds * 1000) + 500);

struct Player {
    std::string uid;
    std::string token;
    std::string name;
};

// One of the two servers, as a game reaches it.
class Front {
public:
    explicit Front(int port) : client("127.0.0.1", port) {}

    std::string Act(const Player& p, const std::string& unity, Fields fields = {}) {
        fields.insert(fields.begin(), {"kullaniciadi", p.name});
        return Post(p.token, unity, fields);
    }

    std::string With(const Player& p, const std::string& unity, const std::string& other) {
        return Act(p, unity, {{"friend_name", other}});
    }

    std::string Post(const std::string& token, const std::string& unity, const Fields& fields) {
        std::string body = "unity=" + unity;
        for (const auto& [name, value] : fields)
            body += "&" + name + "=" + httplib::detail::encode_query_param(value);
        auto result = client.Post("/mortavel.php", {{"Authorization", "Bearer " + token}}, body,
                                  "application/x-www-form-urlencoded");
        if (!result) return "<no answer>";
        if (result->status != 200) return "<" + std::to_string(result->status) + "> " + result->body;
        return result->body;
    }

    Player SignUp() {
        auto result = client.Post("/v1/auth/anonymous", "", "application/json");
        if (!result || result->status != 200) return {};
        auto session = nlohmann::json::parse(result->body);
        return {session["uid"].get<std::string>(), session["idToken"].get<std::string>(), "new_player"};
    }

    void Upload(const Player& p, const std::string& score, const std::string& health) {
        EXPECT_EQ(Act(p, "skorupdate",
                      {{"score", score},
                       {"playtime", "12.5 min"},
                       {"user_language", "English"},
                       {"diamond", "1"},
                       {"health", health},
                       {"attack", "20"},
                       {"defense", "7"},
                       {"bullet_multiple", "2"},
                       {"attack_speed", "1"},
                       {"damage2x", "1"},
                       {"which_car", "3"},
                       {"which_hat", "4"},
                       {"offline_pts", "0"},
                       {"offline_w", "0"},
                       {"offline_l", "0"},
                       {"km", "2"},
                       {"user_id", p.uid}}),
                  "");
    }

private:
    httplib::Client client;
};

// Asks until the answer is `wanted` or `within` has passed; the answer last given.
template <class Ask>
std::string AnswerWithin(std::chrono::milliseconds within, const std::string& wanted, Ask ask) {
    auto until = SteadyClock::now() + within;
    std::string answer = ask();
    while (answer != wanted && SteadyClock::now() < until) {
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        answer = ask();
    }
    return answer;
}

class TwoServers : public ::testing::Test {
protected:
    void SetUp() override {
        std::string address = database.Open("postgresql", dir);
        if (address.empty()) GTEST_SKIP() << "ZEDROAD_TEST_PG is not set";
        std::ofstream(dir.File("secret")) << "two-servers-secret-0123456789abcdef\n";
        for (auto& process : processes) {
            std::string error;
            process = ServerProcess::Start(ZEDROAD_SERVER_BINARY,
                                           {"--db", address, "--secret-file", dir.File("secret"), "--threads",
                                            "4", "--rate-limit", "0", "--quiet"},
                                           error);
            ASSERT_TRUE(process) << error;
        }
        one = std::make_unique<Front>(processes[0]->Port());
        other = std::make_unique<Front>(processes[1]->Port());
    }

    // A player signed up through `front` and registered there under a fresh name.
    Player Registered(Front& front, const std::string& stem) {
        Player p = front.SignUp();
        std::string name = stem + "_" + RandomHex(4);
        EXPECT_EQ(front.Post(p.token, "kayitolma", {{"kullaniciadi", name}, {"score", "0"}}), "ok");
        p.name = name;
        return p;
    }

    TempDir dir;
    protocol::testing::FreshDatabase database;
    std::unique_ptr<ServerProcess> processes[2];  // stopped before the database goes
    std::unique_ptr<Front> one;
    std::unique_ptr<Front> other;
};

TEST_F(TwoServers, AreOneGameToThePlayers) {
    // A name registered through one is taken on the other.
    Player ali = Registered(*one, "ali");
    Player ayse = other->SignUp();
    EXPECT_EQ(other->Post(ayse.token, "kayitolma", {{"kullaniciadi", ali.name}, {"score", "0"}}), "hata1");
    ayse = Registered(*other, "ayse");

    // A friend request sent through one is seen and accepted through the other.
    EXPECT_EQ(one->With(ali, "friend_add", ayse.name), "0");
    EXPECT_EQ(other->Act(ayse, "friend_requests_show"), ali.name);
    EXPECT_EQ(other->With(ayse, "friend_accept", ali.name), "");
    EXPECT_EQ(one->Act(ali, "friends_show"), ayse.name);
    EXPECT_EQ(other->Act(ayse, "friends_show"), ali.name);

    // Uploads through both land, and each process's ranking shows both.
    one->Upload(ali, "700", "150");
    other->Upload(ayse, "900", "120");
    const std::string ranking = ayse.name + ";900;" + ali.name + ";700";
    for (Front* front : {one.get(), other.get()}) {
        EXPECT_EQ(AnswerWithin(kStaleness, ranking, [&] { return front->Post(ali.token, "skorcekme", {}); }),
                  ranking);
    }

    // A challenge sent through one shows on the other, whose kept list was empty, within the
    // staleness; accepted there, the challenger's poll on the first sees it.
    EXPECT_EQ(other->Act(ayse, "versus_show"), "hata");
    EXPECT_EQ(one->With(ali, "versus_add", ayse.name), "");
    auto sent = SteadyClock::now();
    EXPECT_EQ(AnswerWithin(kStaleness, ali.name, [&] { return other->Act(ayse, "versus_show"); }), ali.name);
    EXPECT_LE(SteadyClock::now() - sent, kStaleness);
    EXPECT_EQ(one->With(ali, "versus_kontrol", ayse.name), "0");
    // The record is the challenger's as uploaded through the first process.
    EXPECT_EQ(other->With(ayse, "versus_accept", ali.name), "150;7;20;1;2;1;3;4");
    EXPECT_EQ(one->With(ali, "versus_kontrol", ayse.name), "1;120;7;20;1;2;1;3;4");
}

}  // namespace
}  // namespace server::testing
