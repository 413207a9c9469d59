// Answering a friend request from its row: the form, then sub-panel 1 and a rebuilt request list.
#include "game/online/friend_accept.h"

#include <gtest/gtest.h>

#include <string>

#include "friends_test_scene.h"

namespace game {
namespace {

using testing::FriendsScene;
using testing::OnlineWorld;

// Answers the first of two friend requests by clicking a button in its row, then checks the form
// sent and the list that follows. Each case names the button, the action it should send and the
// server's answer. A successful answer must switch to sub-panel 1 and fetch the requests again; a
// failed one must leave both the panel and the rows alone.
struct AnswerCase {
    const char* label;
    const char* button;
    const char* action;
    OnlineWorld::Answer answer;
    bool rebuilt;
};

class FriendAcceptTest : public ::testing::TestWithParam<AnswerCase> {};

TEST_P(FriendAcceptTest, AnswersThenShowsTheRebuiltRequestList) {
    const AnswerCase& c = GetParam();
    FriendsScene s;
    OnlineWorld& world = s.world;
    world.record().character_name = "Kurtarici";
    // The first reply fills the list with two names; the second, without Ali, is what a rebuild
    // receives.
    world.Reply("friend_requests_show", {{200, "Ali;Veli"}, {200, "Veli"}});
    world.Reply(c.action, {c.answer});
    s.system->Show_Friend_Requests();
    world.Settle();
    // Starts from sub-panel 0, so finding panel 1 active later proves that the answer switched it.
    s.ui->FriendSwitch(0.0f);
    auto rows = FriendsScene::RowsOf(s.system->FriendsBackground_request);
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_TRUE(FriendsScene::Part<engine::Button>(*rows[0], c.button).Click());
    world.Settle();

    const auto forms = world.Forms(c.action);
    ASSERT_EQ(forms.size(), 1u);
    const platform::FormFields expected = {
        {"unity", c.action}, {"kullaniciadi", "Kurtarici"}, {"friend_name", "Ali"}};
    EXPECT_EQ(forms[0], expected);
    EXPECT_EQ(s.ui->friendsobj[1]->activeSelf(), c.rebuilt);
    EXPECT_EQ(s.ui->friendsobj[0]->activeSelf(), !c.rebuilt);
    rows = FriendsScene::RowsOf(s.system->FriendsBackground_request);
    ASSERT_EQ(rows.size(), c.rebuilt ? 1u : 2u);
    EXPECT_EQ(FriendsScene::NameOf(*rows[0]), c.rebuilt ? "Veli" : "Ali");
}

// An empty body with status 200 still counts as success, while a failed request and a 403 don't.
INSTANTIATE_TEST_SUITE_P(
    Answers, FriendAcceptTest,
    ::testing::Values(AnswerCase{"accept", "Accept", "friend_accept", {200, ""}, true},
                      AnswerCase{"decline", "Decline", "friend_decline", {200, "ok"}, true},
                      AnswerCase{"accept_fails", "Accept", "friend_accept", {0, "", true}, false},
                      AnswerCase{"decline_refused", "Decline", "friend_decline", {403, ""}, false}),
    [](const auto& info) { return std::string(info.param.label); });

TEST(FriendAcceptNeitherTest, AButtonThatNeitherAcceptsNorDeclinesSendsNothing) {
    FriendsScene s;
    // This component is given a name but neither of its two answer flags, so a tap has no action
    // to send.
    auto& button = s.world.scene->CreateGameObject("Loose").AddComponent<FriendAccept>();
    button.friendname = "Ali";
    button.OnTap();
    s.world.Settle();
    EXPECT_TRUE(s.world.requests().empty());
}

}  // namespace
}  // namespace game
