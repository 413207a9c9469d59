// The missions' widgets: the ready banner, the badge on the mission list's button when there is
// one, and the claim animation showing the diamonds paid.
#include "game/scene/missions_screen.h"

#include <gtest/gtest.h>

#include <memory>

#include "engine/scene.h"
#include "engine/widgets.h"
#include "game/data/data_manager.h"
#include "game/data/save_data.h"
#include "game/scene/main_screen.h"
#include "game/scoped_instance.h"
#include "game/ui/ui_manager.h"

namespace game {
namespace {

// These tests check which widgets BuildMissionsInterface creates and how they are tied to
// gorevler_manager. Built prepares a canvas, an optional side menu button and the manager, then
// runs the builder, so the button already exists when its badge is made. It does not begin play; a
// test that needs running components calls BeginPlay and Frame itself.
struct Built {
    engine::Scene scene;
    gorevler_manager* missions = nullptr;
    explicit Built(bool withListButton) {
        auto& canvas = scene.CreateGameObject("Canvas");
        if (withListButton)
            scene.CreateGameObject("MissionsButton", &scene.CreateGameObject("SideMenu", &canvas));
        missions = &scene.CreateGameObject("Managers").AddComponent<gorevler_manager>();
        BuildMissionsInterface(scene, canvas, *missions);
    }
};

TEST(MissionsInterfaceTest, MarkersAreTheBannerAndTheListButtonBadge) {
    struct Case {
        bool withListButton;
        std::size_t markers;
    };
    for (const Case c : {Case{true, 2}, Case{false, 1}}) {
        SCOPED_TRACE(c.withListButton);
        Built built(c.withListButton);
        ASSERT_EQ(built.missions->gorevcheck_obj.size(), c.markers);
        // The order is part of the check: the banner is entry 0 and the badge, when there is a
        // button, is entry 1.
        EXPECT_EQ(built.missions->gorevcheck_obj[0].Get(), built.scene.Find("Canvas/MissionReady"));
        if (c.withListButton) {
            EXPECT_EQ(built.missions->gorevcheck_obj[1].Get(),
                      built.scene.Find("Canvas/SideMenu/MissionsButton/MissionReadyBadge"));
        }
    }
}

TEST(MissionsInterfaceTest, ClaimShowsTheAnimationWithTheDiamondsPaid) {
    DataManager data;
    data.playerData = std::make_unique<SaveData>(NewPlayerSaveData());
    data.playerData->mission_spend_diamond = 100;
    // Declared after data and before built, so the scene is destroyed first, then this object, and
    // the DataManager it was given last.
    game::testing::ScopedInstance<DataManager> dataInstance(data);
    Built built(true);
    built.scene.BeginPlay();
    // A frame of zero seconds runs before the hidden state is checked, so the claim below is what
    // makes the animation appear.
    built.scene.Frame(0.0f);
    engine::GameObject* animation = built.scene.Find("Canvas/MissionReward");
    EXPECT_FALSE(animation->activeSelf());
    EXPECT_FALSE(built.scene.Find("Canvas/MissionReady")->activeSelf());
    built.missions->Gorev_Spend_Bitir();
    EXPECT_TRUE(animation->activeSelf());
    EXPECT_EQ(built.scene.Find("Canvas/MissionReward/Diamonds")->GetComponent<engine::Text>()->text, "+5");
}

TEST(MissionsInterfaceTest, BadgeSitsOnTheMainInterfacesMissionListButton) {
    engine::Scene scene;
    auto& canvas = scene.CreateGameObject("Canvas");
    // The main interface comes first because it creates the button at kMissionListButtonPath that
    // the badge is attached to.
    BuildMainInterface(scene, canvas, canvas.AddComponent<UIManager>());
    auto& missions = scene.CreateGameObject("Managers").AddComponent<gorevler_manager>();
    BuildMissionsInterface(scene, canvas, missions);
    ASSERT_EQ(missions.gorevcheck_obj.size(), 2u);
    EXPECT_EQ(missions.gorevcheck_obj[1]->transform().parent(),
              &scene.Find(kMissionListButtonPath)->transform());
}

}  // namespace
}  // namespace game
