// The settings panel's builder: which panel it fills, and which camera the angles move.
#include "game/scene/settings_screen.h"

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

// Runs the settings builder on two small scenes, then calls the panel's angle operations directly.
// In the first, a tagged camera exists and a player record is reachable through DataManager, so an
// angle moves the camera onto its stored viewpoint. In the second, the main interface is built
// beforehand, and the builder has to take its widgets from the side panel already there. Both call
// BeginPlay after the build and before using an angle.
TEST(SettingsBuilderTest, FindsTheMainCameraByTag) {
    DataManager data;
    data.playerData = std::make_unique<SaveData>(NewPlayerSaveData());
    // The angle operation needs a player record, and this scene has no DataManager component to
    // supply one.
    game::testing::ScopedInstance<DataManager> dataInstance(data);
    engine::Scene scene;
    auto& camera = scene.CreateGameObject("Main");
    camera.SetTag("MainCamera");
    auto& canvas = scene.CreateGameObject("Canvas");
    auto& panel = scene.CreateGameObject("Managers").AddComponent<settings>();
    BuildSettingsInterface(scene, canvas, panel);
    EXPECT_EQ(panel.camera_obj.Get(), &camera);
    scene.BeginPlay();
    panel.Camera_angle_0();
    EXPECT_EQ(camera.transform().position(), panel.camera_transforms[0]->transform().position());
}

TEST(SettingsBuilderTest, FillsTheMainInterfacesSettingsSidePanel) {
    engine::Scene scene;
    auto& canvas = scene.CreateGameObject("Canvas");
    BuildMainInterface(scene, canvas, canvas.AddComponent<UIManager>());
    auto& panel = scene.CreateGameObject("Managers").AddComponent<settings>();
    BuildSettingsInterface(scene, canvas, panel);
    const std::string side(kSettingsSidePanelPath);
    EXPECT_EQ(panel.music_slider.Get(), scene.Find(side + "/MusicSlider")->GetComponent<engine::Slider>());
    EXPECT_EQ(panel.credits_obj.Get(), scene.Find(side + "/Credits"));
    // The panel was filled in place, so no second one may appear directly under the canvas.
    EXPECT_EQ(scene.Find("Canvas/Settings"), nullptr);
    EXPECT_EQ(panel.camera_obj.Get(), nullptr);  // no camera in this scene: the angles move nothing
    scene.BeginPlay();
    panel.Camera_angle_2();  // no record either: refused quietly
}

}  // namespace
}  // namespace game
