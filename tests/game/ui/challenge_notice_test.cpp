// A received challenge shows outside the Versus panel: the badge on its side-menu entry and the
// notice above the world, as long as the challenge is listed; not over the open panel nor in a
// battle.
#include "game/ui/challenge_notice.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "engine/scene.h"
#include "engine/widgets.h"
#include "game/data/data_manager.h"
#include "game/online/versus_system.h"
#include "game/scene/main_screen.h"
#include "game/ui/ui_manager.h"

namespace {

// Drives the challenge notice purely through the scene: a row is added under the versus list or
// destroyed, frames pass, and the visibility of badge and notice is read back. The constructor
// puts the player record in place, builds the whole main interface and connects the list's parent
// object to VersusSystem before play begins. Changes show up only after a frame, so the tests run
// at least one between an action and its check.
class ChallengeNoticeTest : public testing::Test {
protected:
    ChallengeNoticeTest() {
        auto& data = scene.CreateGameObject("DataManager").AddComponent<game::DataManager>();
        data.playerData = std::make_unique<game::SaveData>(game::NewPlayerSaveData());
        auto& canvas = scene.CreateGameObject("Canvas");
        canvas.AddComponent<engine::Canvas>();
        ui = &canvas.AddComponent<game::UIManager>();
        game::BuildMainInterface(scene, canvas, *ui);
        versus = &scene.CreateGameObject("Versus").AddComponent<game::VersusSystem>();
        // This object stands in for the list's container: its children are the rows that count as
        // listed challenges.
        versus->versusArka = &scene.CreateGameObject("Rows");
        scene.BeginPlay();
        scene.Frame(0.01f);
    }

    // A challenge row as the versus list builds it.
    engine::GameObject& AddRow(const std::string& text) {
        auto& row = scene.CreateGameObject("Row", versus->versusArka.Get());
        // The notice takes its wording from the text on the child called "name", so both the
        // child's name and its component matter.
        scene.CreateGameObject("name", &row).AddComponent<engine::Text>().text = text;
        return row;
    }
    // Asks about the whole hierarchy, so an object that is itself active but lies under a hidden
    // parent counts as not shown.
    bool Shown(const char* path) { return scene.Find(path)->activeInHierarchy(); }
    std::string NoticeText() {
        return scene.Find("Canvas/ChallengeNotice/Text")->GetComponent<engine::Text>()->text;
    }

    engine::Scene scene;
    game::UIManager* ui = nullptr;
    game::VersusSystem* versus = nullptr;
};

TEST_F(ChallengeNoticeTest, ShowsForAsLongAsTheChallengeIsListed) {
    EXPECT_FALSE(Shown("Canvas/SideMenu/VersusButton/Badge"));
    EXPECT_FALSE(Shown("Canvas/ChallengeNotice"));
    engine::GameObject& row = AddRow("Alpha1 VS Bravo2");
    // Checks that the notice does not disappear after a while by itself.
    for (int frame = 0; frame < 600; ++frame) scene.Frame(1.0f / 60.0f);  // ten seconds later
    EXPECT_TRUE(Shown("Canvas/SideMenu/VersusButton/Badge"));
    EXPECT_TRUE(Shown("Canvas/ChallengeNotice"));
    EXPECT_EQ(NoticeText(), "Challenge! Alpha1 VS Bravo2");
    scene.Destroy(row);  // answered, or expired on the server
    // Two frames leave time for the row to be removed and for the notice to react to the shorter
    // list.
    scene.Frame(0.02f);
    scene.Frame(0.02f);
    EXPECT_FALSE(Shown("Canvas/SideMenu/VersusButton/Badge"));
    EXPECT_FALSE(Shown("Canvas/ChallengeNotice"));
}

TEST_F(ChallengeNoticeTest, AnswerOpensTheVersusPanelAndTheNoticeMakesWay) {
    AddRow("Alpha1 VS Bravo2");
    scene.Frame(0.02f);
    ASSERT_TRUE(Shown("Canvas/ChallengeNotice"));
    EXPECT_TRUE(scene.Find("Canvas/ChallengeNotice/Open")->GetComponent<engine::Button>()->Click());
    scene.Frame(0.02f);
    EXPECT_TRUE(Shown("Canvas/SidePanels/Versus"));
    EXPECT_FALSE(Shown("Canvas/ChallengeNotice"));
    // Opening the panel answers nothing yet: the row is still listed, so the badge stays while the
    // notice gives way.
    EXPECT_TRUE(Shown("Canvas/SideMenu/VersusButton/Badge"));
}

TEST_F(ChallengeNoticeTest, StaysAwayDuringABattle) {
    AddRow("Alpha1 VS Bravo2");
    // Puts the interface into its battle state. The row stays listed throughout, so the notice has
    // to return without a new challenge once New_Alt_UI_Ac brings the interface back.
    ui->New_Alt_UI_Kapat();
    scene.Frame(0.02f);
    EXPECT_FALSE(Shown("Canvas/ChallengeNotice"));
    ui->New_Alt_UI_Ac();
    scene.Frame(0.02f);
    EXPECT_TRUE(Shown("Canvas/ChallengeNotice"));
}

}  // namespace
