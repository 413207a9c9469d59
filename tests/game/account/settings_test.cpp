// Settings: applying the record (sliders, camera angle, volumes), the sliders writing the
// record and the audio players, choosing a camera angle, the credits panel and the two links.
#include "game/account/settings.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/application.h"
#include "engine/audio.h"
#include "engine/operations.h"
#include "engine/scene.h"
#include "engine/widgets.h"
#include "game/config/config.h"
#include "game/data/data_manager.h"
#include "game/data/save_data.h"
#include "game/run/audio_manager.h"
#include "game/scene/settings_screen.h"
#include "game/scoped_instance.h"

namespace game {
namespace {

// Uses a plain scene with its own data manager and config, since nothing here signs in or loads
// from the cloud. The interface comes from the same builder as the settings screen, so the object
// paths in the tests are those it creates.
class SettingsTest : public ::testing::Test {
protected:
    // Order matters: the record and the config are ready first, then the audio players and the
    // camera, then the interface that refers to them. Yukle comes after BeginPlay and one frame,
    // and applies the record to the sliders, the camera and the volumes.
    SettingsTest() {
        data.playerData = std::make_unique<SaveData>(NewPlayerSaveData());
        config.privacyPolicyUrl = "https://example.org/privacy";
        config.creditsUrl = "https://example.org/icons";
        scene.SetService<Config>(&config);
        engine::Application::SetUrlOpener(&opener);

        auto& sound = scene.CreateGameObject("Audio");
        audio = &sound.AddComponent<audioManager>();
        audio->anases = &scene.CreateGameObject("Effects", &sound).AddComponent<engine::AudioSource>();
        audio->backgroundmusic = &scene.CreateGameObject("Music", &sound).AddComponent<engine::AudioSource>();
        audio->backgroundmusic_battle =
            &scene.CreateGameObject("BattleMusic", &sound).AddComponent<engine::AudioSource>();

        rig = &scene.CreateGameObject("CameraRig");
        rig->transform().SetPosition({0.0f, 0.0f, 100.0f});
        camera = &scene.CreateGameObject("Camera", rig);
        // Local to the rig at z = 100, so the camera stands at z = 100 - 12 = 88 in the world.
        camera->transform().SetLocalPosition({0.0f, 8.0f, -12.0f});

        auto& canvas = scene.CreateGameObject("Canvas");
        panel = &scene.CreateGameObject("Managers").AddComponent<settings>();
        BuildSettingsInterface(scene, canvas, *panel, {.camera = camera});
        scene.BeginPlay();
        scene.Frame(0.0f);
        panel->Yukle();
    }
    // The opener is a global pointer to a member. The destructor's body runs before the members
    // are destroyed, so the pointer is cleared while the opener still exists.
    ~SettingsTest() override { engine::Application::SetUrlOpener(nullptr); }

    // Dereferences without a check, so the path must name an existing object with a slider.
    engine::Slider& Slider(const char* path) { return *scene.Find(path)->GetComponent<engine::Slider>(); }
    engine::Button& Button(const std::string& path) {
        return *scene.Find(path)->GetComponent<engine::Button>();
    }
    // One character for each camera button in order, 1 where the outline is on: "010" means that
    // the second alone is marked. Comparing the whole string also catches a second outline left
    // on.
    std::string Outlined() const {
        std::string marks;
        for (const auto& button : panel->camera_angle_buttons)
            marks += button->gameObject().GetComponent<engine::Outline>()->enabled() ? '1' : '0';
        return marks;
    }
    // The world position of the place for an angle. The angle is used directly as an index and
    // must be 0, 1 or 2.
    engine::Vec3 Place(int angle) const { return panel->camera_transforms[angle]->transform().position(); }

    // Members are destroyed in reverse order, so the scene goes before the config, the data and
    // the opener that its components use.
    DataManager data;
    Config config;
    engine::RecordingUrlOpener opener;
    engine::Scene scene;
    audioManager* audio = nullptr;
    engine::GameObject* rig = nullptr;
    engine::GameObject* camera = nullptr;
    settings* panel = nullptr;
    // Last, so it clears the pointer before the members above go.
    game::testing::ScopedInstance<DataManager> dataInstance{data};
};

TEST_F(SettingsTest, NewPlayerStartsAtHalfVolumeAndTheSecondAngle) {
    EXPECT_EQ(Slider("Canvas/Settings/MusicSlider").value(), 0.5f);
    EXPECT_EQ(Slider("Canvas/Settings/SoundSlider").value(), 0.5f);
    EXPECT_EQ(Outlined(), "010");
    // The second angle is the place where the camera was built, so applying a new player's record
    // does not move it: z stays 88.
    EXPECT_EQ(camera->transform().position(), engine::Vec3(0.0f, 8.0f, 88.0f));  // where it stood
    EXPECT_EQ(audio->anases->volume(), 0.5f);
    EXPECT_EQ(audio->backgroundmusic->volume(), 0.5f);
    EXPECT_EQ(audio->backgroundmusic_battle->volume(), 0.5f);
    EXPECT_FALSE(panel->credits_obj->activeSelf());
}

TEST_F(SettingsTest, LoadAppliesAStoredRecord) {
    // Music and sound get different values, neither of them the default 0.5, so swapped or ignored
    // fields would show.
    data.playerData->music_volume = 0.2f;
    data.playerData->sound_volume = 0.9f;
    data.playerData->camera_angle = 2;
    panel->Yukle();
    EXPECT_EQ(Slider("Canvas/Settings/MusicSlider").value(), 0.2f);
    EXPECT_EQ(Slider("Canvas/Settings/SoundSlider").value(), 0.9f);
    EXPECT_EQ(Outlined(), "001");
    EXPECT_EQ(camera->transform().position(), Place(2));
    EXPECT_EQ(audio->backgroundmusic->volume(), 0.2f);
    EXPECT_EQ(audio->anases->volume(), 0.9f);
}

// Slide acts as the player's drag does: one movement has to reach both the record and the audio
// players. The player of the other slider is checked each time to show that the two do not affect
// each other.
TEST_F(SettingsTest, MusicSliderSetsBothMusicPlayersAndSoundSliderTheEffects) {
    Slider("Canvas/Settings/MusicSlider").Slide(0.8f);
    EXPECT_EQ(data.playerData->music_volume, 0.8f);
    EXPECT_EQ(audio->backgroundmusic->volume(), 0.8f);
    EXPECT_EQ(audio->backgroundmusic_battle->volume(), 0.8f);
    EXPECT_EQ(audio->anases->volume(), 0.5f);

    Slider("Canvas/Settings/SoundSlider").Slide(0.0f);
    EXPECT_EQ(data.playerData->sound_volume, 0.0f);
    EXPECT_EQ(audio->anases->volume(), 0.0f);
    EXPECT_EQ(audio->backgroundmusic->volume(), 0.8f);
}

TEST_F(SettingsTest, ChoosingAnAngleMovesTheCameraAndLeavesOneOutline) {
    struct Choice {
        int angle;
        const char* outlined;
    };
    // Starts from angle 1, visits all three places and reaches 2 from both neighbours, so an
    // outline that is not cleared shows whichever button had it. It ends on 2, which the check
    // after the loop relies on.
    for (const Choice& c : {Choice{0, "100"}, Choice{2, "001"}, Choice{1, "010"}, Choice{2, "001"}}) {
        SCOPED_TRACE(c.angle);
        ASSERT_TRUE(Button("Canvas/Settings/CameraAngles/Angle" + std::to_string(c.angle)).Click());
        EXPECT_EQ(data.playerData->camera_angle, c.angle);
        EXPECT_EQ(Outlined(), c.outlined);
        EXPECT_EQ(camera->transform().position(), Place(c.angle));
        EXPECT_EQ(camera->transform().rotation(), panel->camera_transforms[c.angle]->transform().rotation());
    }
    // The places hang beside the camera, so they follow what carries it.
    rig->transform().SetPosition({0.0f, 0.0f, 300.0f});
    // Place(2) is read again after the move. The camera and the place both moved with the rig; a
    // place fixed in the world would have stayed behind.
    EXPECT_EQ(camera->transform().position(), Place(2));
}

TEST_F(SettingsTest, CreditsOpenAndClose) {
    ASSERT_TRUE(Button("Canvas/Settings/CreditsButton").Click());
    EXPECT_TRUE(panel->credits_obj->activeSelf());
    ASSERT_TRUE(Button("Canvas/Settings/Credits/Close").Click());
    EXPECT_FALSE(panel->credits_obj->activeSelf());
}

TEST_F(SettingsTest, LinksOpenTheConfiguredAddresses) {
    ASSERT_TRUE(Button("Canvas/Settings/PrivacyButton").Click());
    // Opens the credits by a direct call, because the icons button lies inside that panel.
    panel->Credits_Ac();
    ASSERT_TRUE(Button("Canvas/Settings/Credits/IconsButton").Click());
    // The whole list is compared, so each button opens one address, its own, in the order of the
    // clicks.
    EXPECT_EQ(opener.urls, (std::vector<std::string>{config.privacyPolicyUrl, config.creditsUrl}));
}

}  // namespace
}  // namespace game
