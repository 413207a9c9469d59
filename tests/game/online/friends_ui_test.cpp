// The friends panel's switch between its sub-panels and its state at scene start.
#include "game/online/friends_ui.h"

#include <gtest/gtest.h>

#include "friends_test_scene.h"

namespace game {
namespace {

TEST(FriendsUITest, StartsWithEverythingHidden) {
    testing::FriendsScene s;
    for (const auto& panel : s.ui->friendsobj) EXPECT_FALSE(panel->activeSelf());
    EXPECT_FALSE(s.ui->hata->activeSelf());
    EXPECT_EQ(s.ui->hatamesaji->text, "");
    s.ui->HataAc();
    EXPECT_TRUE(s.ui->hata->activeSelf());
}

TEST(FriendsUITest, SwitchShowsOneSubPanelAndIgnoresOtherValues) {
    struct Case {
        float gelen;
        int shown;  // -1: unchanged from sub-panel 2
    };
    const Case cases[] = {{0.0f, 0}, {1.0f, 1}, {2.0f, 2}, {3.0f, -1}, {-1.0f, -1}, {0.5f, -1}};
    for (const Case& c : cases) {
        testing::FriendsScene s;
        s.ui->FriendSwitch(2.0f);
        s.ui->FriendSwitch(c.gelen);
        const int expected = c.shown < 0 ? 2 : c.shown;
        for (int i = 0; i < 3; ++i)
            EXPECT_EQ(s.ui->friendsobj[i]->activeSelf(), i == expected) << c.gelen << " " << i;
    }
}

}  // namespace
}  // namespace game
