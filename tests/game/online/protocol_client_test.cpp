// The protocol client: the form as sent (order, bearer token, endpoint), what counts as a failed
// request and what it logs, and the reply grammar helpers.
#include "game/online/protocol_client.h"

#include <gtest/gtest.h>

#include <limits>
#include <optional>

#include "engine/widgets.h"
#include "game/data/culture.h"
#include "online_world.h"

namespace game {
namespace {

using testing::OnlineWorld;

class ProtocolClientTest : public ::testing::Test {
protected:
    engine::Component& Caller() {
        return world.scene->CreateGameObject("Caller").AddComponent<engine::Text>();
    }

    OnlineWorld world;
};

TEST_F(ProtocolClientTest, SendsUnityFirstThenTheFieldsInOrderWithTheBearerToken) {
    world.Begin();
    auto request = PostProtocol(Caller(), testing::kEndpoint, "friend_add",
                                {{"kullaniciadi", "Ayşe Kaya"}, {"friend_name", "a&b=c;d"}});
    world.Settle();
    ASSERT_TRUE(request->done());
    ASSERT_EQ(world.requests().size(), 1u);
    const platform::HttpRequest& sent = world.requests()[0];
    EXPECT_EQ(sent.method, "POST");
    EXPECT_EQ(sent.url, testing::kEndpoint);
    EXPECT_EQ(sent.contentType, "application/x-www-form-urlencoded");
    const platform::FormFields expected = {
        {"unity", "friend_add"}, {"kullaniciadi", "Ayşe Kaya"}, {"friend_name", "a&b=c;d"}};
    EXPECT_EQ(testing::DecodeForm(sent.body), expected);
    const platform::HttpHeaders headers = {{"Authorization", "Bearer fake-token-player-uid"}};
    EXPECT_EQ(sent.headers, headers);
}

TEST_F(ProtocolClientTest, WithoutASignedInUserTheRequestGoesWithoutToken) {
    world.fakes.auth->SignOut();
    world.Begin();
    PostProtocol(Caller(), testing::kEndpoint, "skorcekme", {});
    world.Settle();
    ASSERT_EQ(world.requests().size(), 1u);
    EXPECT_TRUE(world.requests()[0].headers.empty());
}

struct FailureCase {
    const char* label;
    OnlineWorld::Answer answer;
    bool failed;
    const char* logged;  // nullptr: nothing logged
};

class ProtocolFailureTest : public ProtocolClientTest, public ::testing::WithParamInterface<FailureCase> {};

TEST_P(ProtocolFailureTest, FailsOnNoResponseOrStatusFrom400AndLogsThePlatformsText) {
    const FailureCase& c = GetParam();
    world.Reply("skorcekme", {c.answer});
    world.Begin();
    auto request = PostProtocol(Caller(), testing::kEndpoint, "skorcekme", {});
    world.Settle();
    ASSERT_TRUE(request->done());
    EXPECT_EQ(request->reply().failed, c.failed);
    EXPECT_EQ(request->reply().body, c.answer.body);  // the body is kept after a failure too
    const auto lines = world.log.lines();
    if (c.logged == nullptr) {
        EXPECT_TRUE(lines.empty());
    } else {
        ASSERT_EQ(lines.size(), 1u);
        EXPECT_EQ(lines[0].level, engine::LogLevel::Error);
        EXPECT_EQ(lines[0].text, c.logged);
        EXPECT_EQ(request->reply().errorText, c.logged);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Replies, ProtocolFailureTest,
    ::testing::Values(
        FailureCase{"ok", {200, "a;1"}, false, nullptr}, FailureCase{"redirect", {399, ""}, false, nullptr},
        FailureCase{"bad_request", {400, "no"}, true, "HTTP/1.1 400 Bad Request"},
        FailureCase{"forbidden", {403, ""}, true, "HTTP/1.1 403 Forbidden"},
        FailureCase{"odd_status", {599, ""}, true, "HTTP/1.1 599"},
        FailureCase{"refused", {0, "", true}, true, "TransportError: Cannot connect to destination host"}),
    [](const auto& info) { return std::string(info.param.label); });

TEST_F(ProtocolClientTest, SilentRequestsLogNothingOnFailure) {
    world.Reply("Search_Battle", {{0, "", true}});
    world.Begin();
    auto request = PostProtocol(Caller(), testing::kEndpoint, "Search_Battle", {{"kullaniciadi", "x"}},
                                ProtocolLog::Silent);
    world.Settle();
    EXPECT_TRUE(request->reply().failed);
    EXPECT_TRUE(world.log.lines().empty());
}

TEST_F(ProtocolClientTest, CallbackRunsOnTheFrameThreadAndNotAfterTheCallerIsGone) {
    world.Reply("friends_show", "A;B");
    world.Begin();
    engine::Component& kept = Caller();
    engine::Component& removed = Caller();
    std::optional<ProtocolReply> keptReply;
    bool removedCalled = false;
    PostProtocol(kept, testing::kEndpoint, "friends_show", {},
                 [&](const ProtocolReply& reply) { keptReply = reply; });
    PostProtocol(removed, testing::kEndpoint, "friends_show", {},
                 [&](const ProtocolReply&) { removedCalled = true; });
    EXPECT_FALSE(keptReply.has_value());  // never inside the call
    world.scene->Destroy(removed.gameObject());
    world.Settle();
    ASSERT_TRUE(keptReply.has_value());
    EXPECT_EQ(keptReply->body, "A;B");
    EXPECT_FALSE(removedCalled);
}

TEST_F(ProtocolClientTest, WithoutAnHttpClientTheRequestFails) {
    world.fakes.view.http = nullptr;
    world.Begin();
    auto request = PostProtocol(Caller(), testing::kEndpoint, "skorcekme", {});
    world.Settle();
    ASSERT_TRUE(request->done());
    EXPECT_TRUE(request->reply().failed);
}

TEST(ProtocolEndpointTest, ComesFromTheConfig) {
    OnlineWorld world;
    EXPECT_EQ(ProtocolEndpoint(*world.scene), testing::kEndpoint);
    engine::Scene bare;
    EXPECT_EQ(ProtocolEndpoint(bare), "");
}

// ---- reply grammar

TEST(SplitListTest, DropsEmptyEntriesAndKeepsWhiteSpaceAndOrder) {
    struct Case {
        const char* body;
        std::vector<std::string> entries;
    };
    const Case cases[] = {
        {"", {}},
        {";;;", {}},
        {"Ali;;Veli", {"Ali", "Veli"}},
        {"Ali;Veli;", {"Ali", "Veli"}},
        {";Ali", {"Ali"}},
        {" Ali ;Veli\n", {" Ali ", "Veli\n"}},
        {"1;B;2", {"1", "B", "2"}},
    };
    for (const Case& c : cases) EXPECT_EQ(SplitList(c.body), c.entries) << '"' << c.body << '"';
}

TEST(NameLengthTest, CountsSixteenBitUnits) {
    EXPECT_EQ(NameLength("abcd"), 4u);
    EXPECT_EQ(NameLength("ğüşı"), 4u);  // two bytes each, one unit each
    EXPECT_EQ(NameLength("a😀"), 3u);    // beyond the basic plane: two units
    EXPECT_EQ(NameLength(""), 0u);
}

TEST(TrimWhiteSpaceTest, TrimsBothEnds) {
    EXPECT_EQ(TrimWhiteSpace(" \t1\r\n"), "1");
    EXPECT_EQ(TrimWhiteSpace("a b"), "a b");
    EXPECT_EQ(TrimWhiteSpace("  "), "");
}

TEST(ParseStatIntTest, TakesOnlyWholeThirtyTwoBitIntegers) {
    struct Case {
        const char* text;
        std::optional<std::int32_t> value;
    };
    const Case cases[] = {
        {"42", 42},
        {"  -7 ", -7},
        {"+3", 3},
        {"\t100\n", 100},
        {"2147483647", std::numeric_limits<std::int32_t>::max()},
        {"-2147483648", std::numeric_limits<std::int32_t>::min()},
        {"2147483648", std::nullopt},
        {"-2147483649", std::nullopt},
        {"99999999999999999999", std::nullopt},
        {"1.0", std::nullopt},
        {"1,000", std::nullopt},
        {"1.000", std::nullopt},
        {"12a", std::nullopt},
        {"1 2", std::nullopt},
        {"", std::nullopt},
        {" ", std::nullopt},
        {"-", std::nullopt},
        {"--1", std::nullopt},
    };
    for (const char* name : {"en-US", "tr-TR"}) {
        const Culture* culture = Culture::Find(name);
        ASSERT_NE(culture, nullptr);
        for (const Case& c : cases)
            EXPECT_EQ(ParseStatInt(c.text, *culture), c.value) << name << " '" << c.text << "'";
    }
}

TEST(ParseInvariantFloatTest, ReadsInvariantFloatsAndZeroForTheRest) {
    struct Case {
        const char* text;
        float value;
    };
    const Case cases[] = {
        {"1.5E+03", 1500.0f}, {"1.5e3", 1500.0f}, {"2.5E-1", 0.25f},
        {" 12.5 ", 12.5f},    {"-3", -3.0f},      {"+4", 4.0f},
        {".5", 0.5f},         {"7.", 7.0f},       {"123456789", 123456789.0f},
        {"abc", 0.0f},        {"", 0.0f},         {"1,5", 0.0f},
        {"1e", 0.0f},         {"inf", 0.0f},      {"nan", 0.0f},
        {"0x10", 0.0f},       {"1.5.2", 0.0f},    {".", 0.0f},
        {"1e999", 0.0f},
    };
    for (const Case& c : cases) EXPECT_FLOAT_EQ(ParseInvariantFloat(c.text), c.value) << '"' << c.text << '"';
}

}  // namespace
}  // namespace game
