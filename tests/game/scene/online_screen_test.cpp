// The ranking and friends interfaces inside the main interface: where the widgets go, and that
// the controls a player uses reach the components (fetch, register, open the friends lists).
#include "game/scene/online_screen.h"

#include <gtest/gtest.h>

#include <string>

#include "../online/online_world.h"
#include "engine/transform.h"
#include "engine/widgets.h"
#include "game/online/friend_accept.h"
#include "game/scene/main_screen.h"
#include "game/ui/ui_manager.h"

namespace game {
namespace {

using testing::OnlineWorld;

// Checks that the ranking and friends widgets land in the main interface's panels and that clicks
// on them lead to requests and visible results. The fixture builds the main interface first, since
// the other two builders put their widgets into its panels. A test sets server answers with Reply,
// calls Begin, clicks widgets by path, and calls Settle before it reads what a request brought
// back.
class OnlineInterfaceTest : public ::testing::Test {
protected:
    // world is a member, so its scene exists before this body runs. Play is left to each test's
    // Begin call, which leaves room to set replies first.
    OnlineInterfaceTest() {
        engine::Scene& scene = *world.scene;
        auto& managers = scene.CreateGameObject("Managers");
        ranking = &managers.AddComponent<Sıralama>();
        friendsUi = &managers.AddComponent<FriendsUI>();
        friends = &managers.AddComponent<FriendSystem>();
        auto& canvas = scene.CreateGameObject("Canvas");
        ui = &canvas.AddComponent<UIManager>();
        BuildMainInterface(scene, canvas, *ui);
        BuildRankingInterface(scene, canvas, *ranking);
        BuildFriendsInterface(scene, canvas, *friendsUi, *friends);
    }

    engine::GameObject& At(const std::string& path) {
        engine::GameObject* object = world.scene->Find(path);
        EXPECT_NE(object, nullptr) << path;
        return *object;
    }
    // The object at the path must carry a Button. The result is that of the button's own Click,
    // which the tests expect to be true.
    bool Click(const std::string& path) { return At(path).GetComponent<engine::Button>()->Click(); }

    OnlineWorld world;
    Sıralama* ranking = nullptr;
    FriendsUI* friendsUi = nullptr;
    FriendSystem* friends = nullptr;
    UIManager* ui = nullptr;
};

TEST_F(OnlineInterfaceTest, WidgetsGoIntoTheSidePanelsAndTheStartScreen) {
    const std::string ranks(kRankingSidePanelPath), mates(kFriendsSidePanelPath),
        asks(kRequestsSidePanelPath);
    EXPECT_EQ(ranking->arka.Get(), &At(ranks + "/List"));
    EXPECT_EQ(ranking->hata_mesaji.Get(), At("Canvas/StartScreen/Message").GetComponent<engine::Text>());
    // The row is a template, and its parts are found by name, so renaming "rank", "name" or
    // "score" in the builder breaks this lookup.
    ASSERT_TRUE(ranking->olusturmaobj);
    EXPECT_TRUE(ranking->olusturmaobj->isTemplate());
    for (const char* part : {"rank", "name", "score"})
        EXPECT_NE(ranking->olusturmaobj->transform().Find(part), nullptr) << part;

    // The index decides which sub-panel is meant: 0 is the friend list, 1 the requests and 2 the
    // add form. Entry 1 lives in the requests side panel, the other two in the friends side panel.
    ASSERT_EQ(friendsUi->friendsobj.size(), 3u);
    EXPECT_EQ(friendsUi->friendsobj[0].Get(), &At(mates + "/FriendList"));
    EXPECT_EQ(friendsUi->friendsobj[1].Get(), &At(asks + "/RequestList"));
    EXPECT_EQ(friendsUi->friendsobj[2].Get(), &At(mates + "/AddFriend"));
    EXPECT_EQ(friendsUi->add_friend_name.Get(),
              At(mates + "/AddFriend/Name").GetComponent<engine::InputField>());
    EXPECT_EQ(friendsUi->hata.Get(), &At(mates + "/Popup"));
    EXPECT_EQ(friends->FriendsBackground.Get(), &At(mates + "/FriendList/List"));
    EXPECT_EQ(friends->FriendsBackground_request.Get(), &At(asks + "/RequestList/List"));
    for (const char* part : {"name", "online", "invite_vs"})
        EXPECT_NE(friends->FriendsLists->transform().Find(part), nullptr) << part;
    for (const char* part : {"Accept", "Decline"})
        EXPECT_NE(
            friends->FriendsLists_request->transform().Find(part)->gameObject().GetComponent<FriendAccept>(),
            nullptr);
    // The widgets must not also end up in panels of their own directly under the canvas.
    EXPECT_EQ(world.scene->Find("Canvas/Ranking"), nullptr);
    EXPECT_EQ(world.scene->Find("Canvas/Friends"), nullptr);
}

TEST_F(OnlineInterfaceTest, OpeningTheRankingFetchesAndStacksTheRows) {
    // The reply is a flat list of name and score pairs, so six fields make three rows. It holds no
    // ranks: the "3." checked at the end has to come from the row's position.
    world.Reply("skorcekme", "Ali;300;Veli;200;Cem;100");
    world.Begin();
    EXPECT_TRUE(Click("Canvas/SideMenu/RankingButton"));
    world.Settle();
    EXPECT_TRUE(At(std::string(kRankingSidePanelPath)).activeSelf());
    const auto& rows = At(std::string(kRankingSidePanelPath) + "/List").transform().children();
    ASSERT_EQ(rows.size(), 3u);
    // Starting below zero lets a first row at offset 0 pass. After that each offset must be
    // strictly larger, so rows lying on top of each other fail at the second one.
    float lastY = -1.0f;
    for (engine::Transform* row : rows) {
        const float y = row->gameObject().GetComponent<engine::Image>()->rect.offset.y;
        EXPECT_GT(y, lastY);
        lastY = y;
    }
    EXPECT_EQ(rows[2]->Find("rank")->gameObject().GetComponent<engine::Text>()->text, "3.");
}

TEST_F(OnlineInterfaceTest, AFailedRegistrationShowsTheConnectionMessageOnTheStartScreen) {
    world.Reply("kayitolma", {{0, "", true}});
    world.Begin();
    // Shown by hand, so the check at the end means that the failed registration did not close it.
    At("Canvas/StartScreen").SetActive(true);
    At("Canvas/StartScreen/NameField").GetComponent<engine::InputField>()->SetText("Kurtarici");
    EXPECT_TRUE(Click("Canvas/StartScreen/Register"));
    world.Settle();
    EXPECT_EQ(At("Canvas/StartScreen/Message").GetComponent<engine::Text>()->text,
              "Could not reach the server. Please try again.");
    EXPECT_TRUE(At("Canvas/StartScreen").activeSelf());
    // The typed name must not reach the record when registration fails, so the record still has
    // "new_player" and not "Kurtarici".
    EXPECT_EQ(world.record().character_name, "new_player");
}

TEST_F(OnlineInterfaceTest, MenuButtonsOpenTheirSubPanelAndFetchTheList) {
    // An empty reply gives an empty friend list, while the single name in the next one becomes the
    // one request row counted at the end.
    world.Reply("friends_show", "");
    world.Reply("friend_requests_show", "Ali");
    world.Begin();
    EXPECT_TRUE(Click("Canvas/SideMenu/FriendsButton"));
    world.Settle();
    EXPECT_TRUE(friendsUi->friendsobj[0]->activeSelf());
    // Opening the panel must send the request once, not once per component involved.
    EXPECT_EQ(world.Forms("friends_show").size(), 1u);
    EXPECT_TRUE(Click(std::string(kFriendsSidePanelPath) + "/Tabs/Add"));
    EXPECT_TRUE(friendsUi->friendsobj[2]->activeSelf());
    // The tabs exclude each other: showing the add form has to hide the friend list.
    EXPECT_FALSE(friendsUi->friendsobj[0]->activeSelf());
    EXPECT_TRUE(Click("Canvas/SideMenu/RequestsButton"));
    world.Settle();
    EXPECT_TRUE(friendsUi->friendsobj[1]->activeSelf());
    EXPECT_TRUE(At(std::string(kRequestsSidePanelPath)).activeSelf());
    EXPECT_EQ(friends->FriendsBackground_request->transform().childCount(), 1u);
}

TEST_F(OnlineInterfaceTest, ThePopupShowsTheAddResultAndItsButtonHidesIt) {
    // For friend_add, the answer "1" leads to the message about an unknown user that is checked
    // below.
    world.Reply("friend_add", "1");
    world.Begin();
    EXPECT_TRUE(Click("Canvas/SideMenu/FriendsButton"));
    EXPECT_TRUE(Click(std::string(kFriendsSidePanelPath) + "/Tabs/Add"));
    friendsUi->add_friend_name->SetText("Nobody1");
    EXPECT_TRUE(Click(std::string(kFriendsSidePanelPath) + "/AddFriend/Send"));
    world.Settle();
    EXPECT_TRUE(friendsUi->hata->activeSelf());
    EXPECT_EQ(friendsUi->hatamesaji->text, "This user does not exist.");
    EXPECT_TRUE(Click(std::string(kFriendsSidePanelPath) + "/Popup/Close"));
    // Only the popup is checked here; its Close button must hide it without help from a frame or a
    // reply.
    EXPECT_FALSE(friendsUi->hata->activeSelf());
}

}  // namespace
}  // namespace game
