// VersusSystem with its buttons: the challenger's countdown and answer poll, the challenge list
// rebuilt only when it changes, accept and decline, the closed start gate, an unusable record,
// a friend's record outside what the game can produce.
#include "game/online/versus_system.h"

#include <gtest/gtest.h>

#include <ostream>

#include "engine/widgets.h"
#include "game/battle/enemy_attack.h"
#include "game/online/versus_accept.h"
#include "game/online/versus_add.h"
#include "tests/game/battle/versus_world.h"

namespace {

using gametest::FieldOf;
using gametest::VersusWorld;

// Semicolon-separated fields: by the cases further down, health comes first, then defense, attack
// (in tenths, so 1234 means 123.4), and the car is the seventh. The string serves alone as the
// answer to versus_accept and with "1;" in front as the answer to versus_kontrol.
constexpr const char* kRecord = "300;4;1234;2;3;1;2;3";  // a record without name

// Each test gets its own fixture object and so a fresh world: scripted replies, recorded requests
// and the scene's clock never carry over from one test to the next.
class VersusTest : public ::testing::Test {
protected:
    // Calls the component directly instead of clicking a button. The requests go out while frames
    // run, so a test has to step the scene before it looks at them.
    void Invite(const std::string& friendName) {
        auto& add = w.scene->CreateGameObject("Invite").AddComponent<game::VersusAdd>();
        add.friendname = friendName;
        add.Invite();
    }
    // Reads the action from the first form field of each body, in sending order. This holds as
    // long as the "unity" field stays first and no body is empty, since front() is taken
    // unchecked.
    std::vector<std::string> Actions() const {
        std::vector<std::string> actions;
        for (const auto& request : w.fakes.http->Requests())
            actions.push_back(gametest::DecodeForm(request.body).front().second);
        return actions;
    }
    // Searches direct children for an exact name and gives null when none matches. The callers
    // dereference the result at once, so the names they pass have to be those of the row's own
    // children.
    engine::GameObject* Child(engine::GameObject& row, std::string_view name) const {
        for (engine::Transform* c : row.transform().children())
            if (c->gameObject().name() == name) return &c->gameObject();
        return nullptr;
    }
    std::string Countdown() const { return VersusWorld::TextOf(w.versus->sure_text); }

    VersusWorld w;
};

// ---- challenger

TEST_F(VersusTest, NoAnswerCountsDownThenDeletesTheChallenge) {
    // "0" means that the friend has not answered yet: the panel stays open and polling goes on.
    // The one reply serves every poll of this test.
    w.Reply("versus_kontrol", "0");
    Invite("pal");
    // The deletion's token and reply, then the challenge's, then the first poll.
    for (int i = 0; i < 6; ++i) w.scene->Frame(0.0f);
    // The order matters as much as the content: the old challenge is deleted before the new one is
    // added, and polling begins after that.
    EXPECT_EQ(Actions(), (std::vector<std::string>{"versus_request_delete", "versus_add", "versus_kontrol"}));
    EXPECT_EQ(FieldOf(w.Forms("versus_add")[0], "friend_name"), "pal");
    EXPECT_EQ(FieldOf(w.Forms("versus_add")[0], "kullaniciadi"), "me");
    // The sign-in token has to travel with every request, whatever its action. "Bearer " is seven
    // characters long, so a size above 7 proves that a token follows it.
    for (const auto& request : w.fakes.http->Requests()) {
        bool bearer = false;
        for (const auto& [name, value] : request.headers)
            bearer = bearer || (name == "Authorization" && value.starts_with("Bearer ") && value.size() > 7);
        EXPECT_TRUE(bearer) << request.body;
    }
    EXPECT_TRUE(w.Shown(w.versus->versus_request_awaiting_obj));
    EXPECT_EQ(VersusWorld::TextOf(w.versus->bilgitext), "me VS pal");

    // All frames before this one had zero length, so this is the first step in which time passes.
    // The text still reads the full ten seconds.
    w.scene->Frame(0.05f);
    EXPECT_EQ(Countdown(), "10.0");
    std::string last;
    // 230 frames of 0.05 s make 11.5 s, a little more than the ten-second wait, so a panel that
    // stays open ends in a failed expectation and not in an endless loop. The text is read before
    // each frame, which leaves in `last` what was shown just before the panel closed.
    for (int i = 0; i < 230 && w.Shown(w.versus->versus_request_awaiting_obj); ++i) {
        last = Countdown();
        w.scene->Frame(0.05f);
    }
    EXPECT_FALSE(w.Shown(w.versus->versus_request_awaiting_obj));
    // Two values are accepted because float steps of 0.05 s need not land exactly on zero, and the
    // panel may close one frame earlier or later.
    EXPECT_TRUE(last == "0.0" || last == "0.1") << last;
    EXPECT_EQ(Countdown(), "");
    w.scene->Frame(0.0f);  // the deletion's token
    // The tolerance is slightly more than two frames of 0.05 s.
    EXPECT_NEAR(w.scene->time().time(), 10.0, 0.11);
    const auto deletes = w.Forms("versus_request_delete");
    // One deletion preceded the challenge, the second follows the end of the countdown. ASSERT
    // stops the test here, because deletes[1] is read next.
    ASSERT_EQ(deletes.size(), 2u);
    EXPECT_EQ(FieldOf(deletes[1], "friend_name"), "pal");
    // Taken after the panel has closed, so that the comparison at the end can reveal a poll still
    // running. The range of 9 to 11 fits about one poll a second over ten seconds.
    const std::size_t polls = w.Forms("versus_kontrol").size();
    EXPECT_GE(polls, 9u);
    EXPECT_LE(polls, 11u);
    w.Run(3.0f);
    EXPECT_EQ(w.Forms("versus_kontrol").size(), polls);  // polling stopped
}

TEST_F(VersusTest, AcceptedAfterThreeWaitsStartsTheBattle) {
    // The listed replies are used up in order, one per request: three polls hear "0" and the
    // fourth hears "1;" followed by the challenger's opponent record.
    w.Reply("versus_kontrol", {{200, "0"}, {200, "0"}, {200, "0"}, {200, std::string("1;") + kRecord}});
    Invite("pal");
    w.Run(4.0f);
    EXPECT_EQ(w.Forms("versus_kontrol").size(), 4u);
    EXPECT_FALSE(w.Shown(w.versus->versus_request_awaiting_obj));
    EXPECT_TRUE(w.versus->versus_accepted);
    EXPECT_EQ(w.arena->which_battle, game::BattleArea::kFriendBattle);
    EXPECT_EQ(w.arena->keep_the_versus_name, "pal");
    EXPECT_TRUE(w.log.Contains("1"));
    // Acceptance has to stop both the countdown and the poll. The 3.5 s that follow span several
    // poll intervals, so either one still running would change `sure` or add a fifth request.
    const float frozen = w.versus->sure;
    w.Run(3.5f);
    EXPECT_FLOAT_EQ(w.versus->sure, frozen);
    EXPECT_EQ(w.Forms("versus_kontrol").size(), 4u);
    ASSERT_NE(w.arena->enemyCar(), nullptr);
    // The third field, 1234, arrives as 123.4, because the record carries attack in tenths.
    EXPECT_FLOAT_EQ(w.arena->enemyCar()->GetComponent<game::EnemyAttack>()->attack,
                    123.4f);  // no division here
}

TEST_F(VersusTest, UnusableAcceptedRecordClosesTheWaitingPanel) {
    // The leading "1" reports an acceptance, so the refusal comes from the record itself, whose
    // attack field "x" is not a number.
    w.Reply("versus_kontrol", "1;300;4;x;2;3;1;2;3");
    Invite("pal");
    w.Run(0.5f);
    EXPECT_FALSE(w.Shown(w.versus->versus_request_awaiting_obj));
    EXPECT_EQ(VersusWorld::TextOf(w.versus->messageText), game::VersusSystem::kUnusableRecordMessage);
    // 0 is the value with no battle started; the refused record must leave the arena untouched.
    EXPECT_EQ(w.arena->which_battle, 0);
    const auto deletes = w.Forms("versus_request_delete");
    // The first deletion belongs to the invitation. The second takes back the challenge that was
    // accepted but cannot be played.
    ASSERT_EQ(deletes.size(), 2u);
    EXPECT_EQ(FieldOf(deletes[1], "friend_name"), "pal");
}

TEST_F(VersusTest, FriendRowInviteChallengesThatFriend) {
    engine::GameObject& invite = w.scene->CreateGameObject("invite_vs");
    auto& button = invite.AddComponent<engine::Button>();
    // The hook is checked before it is called. Binding the same row twice and clicking once makes
    // a doubled handler visible as a second versus_add request.
    ASSERT_TRUE(w.friends->onInviteRow);
    w.friends->onInviteRow(invite, "pal");
    w.friends->onInviteRow(invite, "pal");  // a refreshed row binds once
    button.Click();
    w.Run(0.2f);
    ASSERT_EQ(w.Forms("versus_add").size(), 1u);
    EXPECT_EQ(FieldOf(w.Forms("versus_add")[0], "friend_name"), "pal");
}

// The new challenge leaves only once the server has answered the deletion of the old one (even
// with a failure), so the deletion can never overtake it and remove it.
class ChallengeOrderTest : public VersusTest, public ::testing::WithParamInterface<int> {};

TEST_P(ChallengeOrderTest, ChallengeGoesOutAfterTheOldOnesDeletionIsAnswered) {
    // The parameter is the HTTP status of the answer to the deletion; the body is empty in both
    // cases.
    w.Reply("versus_request_delete", {{GetParam(), ""}});
    w.Reply("versus_kontrol", "0");
    Invite("pal");
    // -1 stands for "not seen yet". The loop steps one frame at a time and notes the first frame
    // in which each request is on record, giving up after twelve.
    int deleteFrame = -1;
    int addFrame = -1;
    for (int frame = 0; frame < 12 && addFrame < 0; ++frame) {
        w.scene->Frame(0.0f);
        if (deleteFrame < 0 && !w.Forms("versus_request_delete").empty()) deleteFrame = frame;
        if (!w.Forms("versus_add").empty()) addFrame = frame;
    }
    ASSERT_GE(deleteFrame, 0);
    // Strictly greater: both requests turning up in the same frame would mean that the challenge
    // did not wait for the deletion's answer.
    EXPECT_GT(addFrame, deleteFrame);
    w.Run(0.5f);
    EXPECT_TRUE(w.Shown(w.versus->versus_request_awaiting_obj));
}

// 200 is a deletion that worked, 503 one that the server failed to carry out. Both count as
// answered and both let the challenge go out.
INSTANTIATE_TEST_SUITE_P(DeletionAnswer, ChallengeOrderTest, ::testing::Values(200, 503));

TEST_F(VersusTest, FailedInviteShowsNothing) {
    // Without a stored challenge there is nothing to wait for. A second is ample time to show it,
    // as a successful invitation reaches its first poll within a few frames.
    w.Reply("versus_add", {{503, ""}});
    Invite("pal");
    w.Run(1.0f);
    EXPECT_FALSE(w.Shown(w.versus->versus_request_awaiting_obj));
    EXPECT_TRUE(w.Forms("versus_kontrol").empty());
}

TEST_F(VersusTest, ClosedGateHoldsTheCountdownAndThePoll) {
    w.Reply("versus_kontrol", "0");
    // Closes the start gate before the invitation. The challenge still goes out and opens its
    // panel, but `sure` keeps its full starting value through five seconds and the challenge list
    // is not fetched either.
    w.login->onaylandi = false;
    Invite("pal");
    w.Run(5.0f);
    EXPECT_FLOAT_EQ(w.versus->sure, game::VersusSystem::kAnswerWaitSeconds);
    EXPECT_TRUE(w.Forms("versus_show").empty());
    EXPECT_TRUE(w.Shown(w.versus->versus_request_awaiting_obj));
}

// ---- challenged side

TEST_F(VersusTest, ListRebuiltOnlyWhenItChanges) {
    // The empty name between the two semicolons must not produce a row, so three parts give two
    // rows.
    w.Reply("versus_show", "ann;;bob");
    // The list is polled about every three seconds: 3.3 s contain the first poll, and each further
    // run of 3.2 s adds one more.
    w.Run(3.3f);
    ASSERT_EQ(w.Forms("versus_show").size(), 1u);
    std::vector<engine::GameObject*> rows = w.versus->Rows();
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(Child(*rows[0], "name")->GetComponent<engine::Text>()->text, "ann VS me");
    auto* accept = Child(*rows[1], "Accept")->GetComponent<game::VersusAccept>();
    auto* decline = Child(*rows[1], "Decline")->GetComponent<game::VersusAccept>();
    EXPECT_EQ(accept->friendname, "bob");
    // Both buttons carry the same component, and exactly one of its two flags tells which answer
    // the click sends.
    EXPECT_TRUE(accept->versus_accept && !accept->versus_decline);
    EXPECT_EQ(decline->friendname, "bob");
    EXPECT_TRUE(decline->versus_decline && !decline->versus_accept);
    // The Ref turns false once its object is destroyed. It exposes a rebuild that yields the same
    // names, which counting the rows could not.
    engine::Ref<engine::GameObject> first = rows[0];

    w.Run(3.2f);
    ASSERT_EQ(w.Forms("versus_show").size(), 2u);
    EXPECT_TRUE(first);  // same list: the rows stay

    // The answer "hata" empties the list and leaves a single empty string as the remembered one.
    // The names that come next therefore differ from it and are built again, although they were on
    // show before.
    w.Reply("versus_show", "hata");
    w.Run(3.2f);
    EXPECT_TRUE(w.versus->Rows().empty());
    EXPECT_EQ(w.versus->versus_show_requests_old, (std::vector<std::string>{""}));

    w.Reply("versus_show", "ann;bob");
    w.Run(3.2f);
    EXPECT_EQ(w.versus->Rows().size(), 2u);  // shown anew after "hata"
}

TEST_F(VersusTest, AcceptTakesTheChallengersValuesAsTheyCome) {
    w.Reply("versus_show", "ann");
    w.Run(3.3f);
    ASSERT_EQ(w.versus->Rows().size(), 1u);
    // The reply has to be in place before the click, because the request leaves during the frames
    // that follow.
    w.Reply("versus_accept", kRecord);
    Child(*w.versus->Rows()[0], "Accept")->GetComponent<engine::Button>()->Click();
    // A quarter second is far below the regular poll interval, so the second versus_show seen
    // below can only come from the click.
    w.Run(0.25f);
    ASSERT_EQ(w.Forms("versus_accept").size(), 1u);
    // Comparing the whole form fixes the order of the fields and rules out extra ones, which
    // single lookups by name would let through.
    EXPECT_EQ(
        w.Forms("versus_accept")[0],
        (platform::FormFields{{"unity", "versus_accept"}, {"kullaniciadi", "me"}, {"friend_name", "ann"}}));
    EXPECT_EQ(w.Forms("versus_show").size(), 2u);  // polled again at once
    EXPECT_EQ(w.arena->which_battle, game::BattleArea::kFriendBattle);
    EXPECT_EQ(w.arena->keep_the_versus_name, "ann");
    // In the battle the player's own name comes first, while the row in the challenge list read
    // "ann VS me".
    EXPECT_EQ(w.arena->texts[0]->text, "me VS ann");
}

TEST_F(VersusTest, DeclineAnswersAndPollsAgain) {
    w.Reply("versus_show", "ann");
    w.Run(3.3f);
    ASSERT_EQ(w.versus->Rows().size(), 1u);
    Child(*w.versus->Rows()[0], "Decline")->GetComponent<engine::Button>()->Click();
    // Too short for a regular poll, so the second versus_show belongs to the decline.
    w.Run(0.25f);
    ASSERT_EQ(w.Forms("versus_decline").size(), 1u);
    EXPECT_EQ(FieldOf(w.Forms("versus_decline")[0], "friend_name"), "ann");
    EXPECT_EQ(w.Forms("versus_show").size(), 2u);
    EXPECT_EQ(w.arena->which_battle, 0);
}

TEST_F(VersusTest, DeclineAfterABattleNamesTheOpponent) {
    // No row is involved here: the name to decline is taken from the one the arena keeps for the
    // friend battle.
    w.arena->keep_the_versus_name = "pal";
    w.versus->Versus_Decline_Send();
    w.Run(0.1f);
    ASSERT_EQ(w.Forms("versus_decline").size(), 1u);
    EXPECT_EQ(FieldOf(w.Forms("versus_decline")[0], "friend_name"), "pal");
    EXPECT_TRUE(w.log.Contains(game::VersusSystem::kDeclineSentLog));
}

// ---- a friend's record out of reach

// A stored record the game could never produce (a player registered moments ago still has all
// zeros) is refused on both sides of a challenge, as the random opponent is; one in reach still
// starts the battle.
struct ReachCase {
    // Doubles as the suffix of the generated test name, so it may hold only letters and digits and
    // has to be unique in the list.
    const char* name;
    const char* record;  // a record without name
    bool starts;
    // GoogleTest finds this function by argument-dependent lookup. Without it a failure would
    // print the raw bytes of the struct.
    friend void PrintTo(const ReachCase& c, std::ostream* os) { *os << c.name; }
};

class FriendReachTest : public VersusTest, public ::testing::WithParamInterface<ReachCase> {
protected:
    // Shared by both sides of a challenge, so they cannot drift apart in what they accept. A
    // refusal has to leave the arena with no battle and no opponent name, besides showing the
    // message.
    void ExpectOutcome(const std::string& opponent) {
        if (GetParam().starts) {
            EXPECT_EQ(w.arena->which_battle, game::BattleArea::kFriendBattle);
            EXPECT_EQ(w.arena->keep_the_versus_name, opponent);
            EXPECT_EQ(VersusWorld::TextOf(w.versus->messageText), "");
        } else {
            EXPECT_EQ(w.arena->which_battle, 0);
            EXPECT_EQ(w.arena->keep_the_versus_name, "");
            EXPECT_EQ(VersusWorld::TextOf(w.versus->messageText), game::VersusSystem::kUnusableRecordMessage);
        }
    }
};

TEST_P(FriendReachTest, ChallengedSide) {
    w.Reply("versus_show", "ann");
    w.Run(3.3f);
    ASSERT_EQ(w.versus->Rows().size(), 1u);
    w.Reply("versus_accept", GetParam().record);
    Child(*w.versus->Rows()[0], "Accept")->GetComponent<engine::Button>()->Click();
    w.Run(0.25f);
    ASSERT_EQ(w.Forms("versus_accept").size(), 1u);
    ExpectOutcome("ann");
}

TEST_P(FriendReachTest, ChallengerSide) {
    // The challenger gets the record behind the "1;" of the poll's answer, while the challenged
    // side gets it bare.
    w.Reply("versus_kontrol", std::string("1;") + GetParam().record);
    Invite("pal");
    w.Run(0.5f);
    EXPECT_FALSE(w.Shown(w.versus->versus_request_awaiting_obj));
    ExpectOutcome("pal");
    // The challenger has a challenge of its own to clear after a refusal. The check stays inside
    // this branch because a started battle is not expected to send a second deletion.
    if (!GetParam().starts) {
        const auto deletes = w.Forms("versus_request_delete");
        ASSERT_EQ(deletes.size(), 2u);  // the challenge is cleared
        EXPECT_EQ(FieldOf(deletes[1], "friend_name"), "pal");
    }
}

// Except for AllZeros, each refused record differs from kRecord in one field, so a failing case
// points at the check for that field. CarBeyondTheLast, for example, changes the seventh field
// from 2 to 6.
INSTANTIATE_TEST_SUITE_P(Records, FriendReachTest,
                         ::testing::Values(ReachCase{"InReach", kRecord, true},
                                           ReachCase{"HealthZero", "0;4;1234;2;3;1;2;3", false},
                                           ReachCase{"NegativeDefense", "300;-4;1234;2;3;1;2;3", false},
                                           ReachCase{"AttackZero", "300;4;0;2;3;1;2;3", false},
                                           ReachCase{"AllZeros", "0;0;0;0;0;0;0;0", false},
                                           ReachCase{"CarBeyondTheLast", "300;4;1234;2;3;1;6;3", false}),
                         [](const ::testing::TestParamInfo<ReachCase>& info) { return info.param.name; });

}  // namespace
