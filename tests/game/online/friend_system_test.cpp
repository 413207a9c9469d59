// Friend requests and the two lists: the add-friend codes, the request rows with their answer
// buttons, and the friends list built from one online check after another, online first.
#include "game/online/friend_system.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "friends_test_scene.h"

namespace game {
namespace {

using testing::FriendsScene;
using testing::OnlineWorld;

// Runs the friend system against scripted server answers and inspects the forms it sends and the
// rows it builds. Sending a request turns the reply code into a popup; listing requests makes one
// row per name, with two answer buttons. Listing friends takes two stages: the names arrive first,
// then one online check per name decides its colour, its invite image and its place. Replies must
// be set before the call that uses them, and settling the world lets the exchange finish before
// anything is checked.
class FriendSystemTest : public ::testing::Test {
protected:
    FriendsScene s;
    // Refers into the scene above, so it has to be declared after it: members are initialised in
    // the order of their declaration.
    OnlineWorld& world = s.world;
};

// ---- friend requests

TEST_F(FriendSystemTest, AddSendsOnlyNamesOfMoreThanThreeCharacters) {
    world.record().character_name = "Kurtarici";
    // Three characters are one too few, so no request at all may go out. The four of the next name
    // are just enough.
    s.ui->add_friend_name->SetText("Ali");
    s.system->Friend_Add();
    world.Settle();
    EXPECT_TRUE(world.requests().empty());
    s.ui->add_friend_name->SetText("Ayşe");
    s.system->Friend_Add();
    world.Settle();
    const auto forms = world.Forms("friend_add");
    ASSERT_EQ(forms.size(), 1u);
    const platform::FormFields expected = {
        {"unity", "friend_add"}, {"kullaniciadi", "Kurtarici"}, {"friend_name", "Ayşe"}};
    EXPECT_EQ(forms[0], expected);
}

struct AddCase {
    const char* label;
    OnlineWorld::Answer answer;
    const char* message;  // nullptr: no popup
};

class FriendAddReplyTest : public FriendSystemTest, public ::testing::WithParamInterface<AddCase> {};

TEST_P(FriendAddReplyTest, ShowsThePopupOnlyForAnExactCode) {
    const AddCase& c = GetParam();
    world.Reply("friend_add", {c.answer});
    s.ui->add_friend_name->SetText("Veli123");
    s.system->Friend_Add();
    world.Settle();
    EXPECT_EQ(s.ui->hata->activeSelf(), c.message != nullptr);
    // Without a known code the message has to stay empty, not merely hidden.
    EXPECT_EQ(s.ui->hatamesaji->text, c.message != nullptr ? c.message : "");
}

// The body must match a code exactly, so a trailing line break prevents the popup. The status
// isn't considered: a 500 with body 1 still shows its message.
INSTANTIATE_TEST_SUITE_P(
    Replies, FriendAddReplyTest,
    ::testing::Values(AddCase{"sent", {200, "0"}, "Friend request sent successfully."},
                      AddCase{"no_such_player", {200, "1"}, "This user does not exist."},
                      AddCase{
                          "already_sent", {200, "2"}, "You have already sent a friend request to this user."},
                      AddCase{"code_with_line_break", {200, "0\n"}, nullptr},
                      AddCase{"other", {200, "3"}, nullptr}, AddCase{"refused", {0, "", true}, nullptr},
                      AddCase{"failed_with_code", {500, "1"}, "This user does not exist."}),
    [](const auto& info) { return std::string(info.param.label); });

// ---- request list

TEST_F(FriendSystemTest, RequestRowsCarryTheNameOnBothAnswerButtons) {
    // The empty piece between the two semicolons must not become a row, so this reply gives two
    // names. The second answer is a failure, used by the repeated call at the end.
    world.Reply("friend_requests_show", {{200, "Ali;;Veli"}, {0, "", true}});
    s.system->Show_Friend_Requests();
    world.Settle();
    auto rows = FriendsScene::RowsOf(s.system->FriendsBackground_request);
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(s.system->friend_requests_names, (std::vector<std::string>{"Ali", "Veli"}));
    for (std::size_t i = 0; i < rows.size(); ++i) {
        const std::string name = s.system->friend_requests_names[i];
        EXPECT_EQ(FriendsScene::NameOf(*rows[i]), name);
        auto& accept = FriendsScene::Part<FriendAccept>(*rows[i], "Accept");
        auto& decline = FriendsScene::Part<FriendAccept>(*rows[i], "Decline");
        EXPECT_EQ(accept.friendname, name);
        // Both buttons carry the same component and name; only these two flags decide which answer
        // a tap sends.
        EXPECT_TRUE(accept.friend_accept);
        EXPECT_FALSE(accept.friend_decline);
        EXPECT_EQ(decline.friendname, name);
        EXPECT_FALSE(decline.friend_accept);
        EXPECT_TRUE(decline.friend_decline);
    }
    s.system->Show_Friend_Requests();  // fails: the rows stay
    world.Settle();
    EXPECT_EQ(FriendsScene::RowsOf(s.system->FriendsBackground_request).size(), 2u);
}

// ---- friends list

TEST_F(FriendSystemTest, FriendsListPutsOnlineFriendsFirstWithTheirColorsAndInvite) {
    world.Reply("friends_show", "A;B;C;D");
    // The answers are used in the order of the checks, A to D. Only C counts as online, because
    // the spaces and line break around its 1 are ignored; 0, another word and a failed request all
    // mean offline.
    world.Reply("check_is_active", {{200, "0"}, {200, "online"}, {200, " 1\n"}, {0, "", true}});
    std::vector<std::string> invited;
    s.system->onInviteRow = [&](engine::GameObject&, const std::string& name) { invited.push_back(name); };
    s.system->Show_Friends();
    // The checks go out one at a time: never a second before the first has answered.
    for (int frame = 0; frame < 20; ++frame) {
        // Counts the checks before the frame, so the comparison after it allows at most one new
        // check per frame.
        const std::size_t sent = world.Forms("check_is_active").size();
        world.scene->Frame(0.0f);
        EXPECT_LE(world.Forms("check_is_active").size(), sent + 1);
    }
    const auto checks = world.Forms("check_is_active");
    ASSERT_EQ(checks.size(), 4u);
    const char* order[] = {"A", "B", "C", "D"};
    for (std::size_t i = 0; i < checks.size(); ++i) {
        const platform::FormFields expected = {{"unity", "check_is_active"}, {"friend_name", order[i]}};
        EXPECT_EQ(checks[i], expected);
    }
    auto rows = FriendsScene::RowsOf(s.system->FriendsBackground);
    ASSERT_EQ(rows.size(), 4u);
    EXPECT_EQ(FriendsScene::NameOf(*rows[0]), "C");
    const engine::Color green{11.0f / 255.0f, 1.0f, 0.0f, 1.0f};
    const engine::Color white{1.0f, 1.0f, 1.0f, 1.0f};
    for (std::size_t i = 0; i < rows.size(); ++i) {
        const bool online = i == 0;
        const engine::Color dot = FriendsScene::Part<engine::Image>(*rows[i], "online").color;
        const engine::Color expected = online ? green : white;
        EXPECT_EQ(dot.r, expected.r);
        EXPECT_EQ(dot.g, expected.g);
        EXPECT_EQ(dot.b, expected.b);
        EXPECT_EQ(dot.a, 1.0f);
        EXPECT_EQ(FriendsScene::Part<engine::Image>(*rows[i], "invite_vs").enabled(), online);
    }
    // The order among offline friends isn't fixed, so their names are sorted before the
    // comparison. Only the online friend's place at the top is required.
    std::vector<std::string> offline;
    for (std::size_t i = 1; i < rows.size(); ++i) offline.push_back(FriendsScene::NameOf(*rows[i]));
    std::sort(offline.begin(), offline.end());
    EXPECT_EQ(offline, (std::vector<std::string>{"A", "B", "D"}));
    // The callback runs for offline rows as well, although their invite image is disabled.
    EXPECT_EQ(invited.size(), 4u);
}

TEST_F(FriendSystemTest, EmptyFriendsReplyClearsTheListAndChecksNobody) {
    world.Reply("friends_show", {{200, "A"}, {200, ""}});
    world.Reply("check_is_active", "1");
    s.system->Show_Friends();
    world.Settle();
    ASSERT_EQ(FriendsScene::RowsOf(s.system->FriendsBackground).size(), 1u);
    s.system->Show_Friends();
    world.Settle();
    EXPECT_TRUE(FriendsScene::RowsOf(s.system->FriendsBackground).empty());
    // The single check comes from the first list. An empty reply must not lead to a check for an
    // empty name.
    EXPECT_EQ(world.Forms("check_is_active").size(), 1u);
}

}  // namespace
}  // namespace game
