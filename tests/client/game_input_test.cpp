// Input mapping on the real game scene: what a player's pointer and keys do through the
// client's input layer — a press and release on a zombie taps it, a held drag swings the orbit
// camera, and Escape closes the side panels.
#include <gtest/gtest.h>

#include "client/scene_walk.h"
#include "client/widget_input.h"
#include "client/widget_layout.h"
#include "engine/camera.h"
#include "engine/input.h"
#include "engine/scene.h"
#include "engine/transform.h"
#include "engine/widgets.h"
#include "game/data/data_manager.h"
#include "game/run/camera_rotation.h"
#include "game/run/rehber.h"
#include "game/run/zombie_features.h"
#include "game/run/zombie_manager.h"
#include "game/scene/game_session.h"
#include "game/ui/ui_manager.h"

namespace client {
namespace {

constexpr float kFrame = 1.0f / 60.0f;
constexpr engine::Vec2 kReference{1080.0f, 1920.0f};

class GameInputTest : public ::testing::Test {
protected:
    void SetUp() override {
        game::SessionOptions options;
        auto loaded = game::LoadConfig(game::DefaultSettingsPath(), "");
        ASSERT_TRUE(loaded.ok) << loaded.error;
        options.config = loaded.content;
        std::string error;
        session = game::GameSession::Create(std::move(options), error);
        ASSERT_NE(session, nullptr) << error;
        input = std::make_unique<WidgetInput>(scene().input());
        Frames(2);
        auto* guest = scene().Find("Canvas/SignIn/Anonymous")->GetComponent<engine::Button>();
        ASSERT_TRUE(guest->Click());
        Frames(10);
        ASSERT_NE(game::DataManager::instance->playerData, nullptr);
        game::DataManager::instance->playerData->rehber = 5;  // the tour is done
        game::Rehber::instance->Rehber_Kontrol();
        // The name is registered: the start screen steps aside and the road is the player's.
        scene().Find("Canvas/StartScreen/NameField")->GetComponent<engine::InputField>()->SetText("Zed");
        game::UIManager::instance->AdGuncelle();
        Frames(90);  // past the start fade
    }

    engine::Scene& scene() { return session->scene(); }
    void Frames(int n) {
        for (int i = 0; i < n; ++i) session->Frame(kFrame);
    }
    std::vector<WidgetItem> Items() {
        WalkScene(scene(), list);
        std::vector<WidgetItem> items;
        LayoutWidgets(list, {}, items);
        return items;
    }
    // Where a world point shows on the reference screen.
    engine::Vec2 OnScreen(engine::Vec3 world) {
        engine::Camera* camera = engine::Camera::main(scene());
        const glm::vec4 clip = camera->projectionMatrix(kReference.x / kReference.y) * camera->viewMatrix() *
                               glm::vec4(world, 1.0f);
        const glm::vec3 ndc = glm::vec3(clip) / clip.w;
        return {(ndc.x + 1.0f) * 0.5f * kReference.x, (1.0f - ndc.y) * 0.5f * kReference.y};
    }

    std::unique_ptr<game::GameSession> session;
    std::unique_ptr<WidgetInput> input;
    SceneDrawList list;
};

TEST_F(GameInputTest, PressAndReleaseOnAZombieTapsIt) {
    // A zombie of the current level just ahead of the car, revealed after its second.
    engine::GameObject* car = scene().Find("Car");
    ASSERT_NE(car, nullptr);
    const engine::GameObject& original = *game::ZombieManager::instance->Zombies[1].Get();
    engine::GameObject& zombie = scene().Instantiate(
        original, car->transform().position() + engine::Vec3{0.0f, 0.0f, 14.0f}, {1, 0, 0, 0});
    Frames(70);
    ASSERT_EQ(zombie.tag(), "Enemy");
    auto* features = zombie.GetComponent<game::ZombieFeatures>();
    ASSERT_NE(features, nullptr);

    const engine::Vec2 at = OnScreen(zombie.transform().position() + engine::Vec3{0.0f, 1.0f, 0.0f});
    const auto items = Items();
    input->PointerDown(items, at);
    ASSERT_TRUE(input->worldPressed()) << "the interface covers the zombie at " << at.x << "," << at.y;
    Frames(1);
    input->PointerUp(items, at);
    Frames(1);
    EXPECT_TRUE(features->already_Instantiate);
}

TEST_F(GameInputTest, OnlyADragHeldPastTheThresholdSwingsTheOrbitCamera) {
    game::CameraRotation* orbit = game::CameraRotation::instance;
    ASSERT_NE(orbit, nullptr);
    engine::Transform& camera = orbit->transform();
    const engine::Vec2 start{540.0f, 260.0f};  // the road, above the interface
    auto drag = [&](float seconds) {
        const auto items = Items();
        input->PointerDown(items, start);
        EXPECT_TRUE(input->worldPressed());
        const int frames = static_cast<int>(seconds * 60.0f);
        for (int i = 1; i <= frames; ++i) {
            input->PointerMove(items, start + engine::Vec2{6.0f * static_cast<float>(i), 0.0f});
            Frames(1);
        }
        input->PointerUp(items, start);
        Frames(1);
    };
    auto yawToTarget = [&] {
        const engine::Vec3 toTarget = orbit->target->transform().position() - camera.position();
        return glm::normalize(engine::Vec3{toTarget.x, 0.0f, toTarget.z});
    };

    const engine::Vec3 restingLook = yawToTarget();
    const engine::Vec3 restingOffset = camera.position() - orbit->firstcamera_pos->transform().position();
    drag(0.3f);  // a short press: the camera keeps resting
    EXPECT_LT(glm::length(camera.position() - orbit->firstcamera_pos->transform().position() - restingOffset),
              0.05f);

    drag(1.2f);  // held past the threshold and dragged right: the camera swings round its target
    EXPECT_GT(glm::length(yawToTarget() - restingLook), 0.05f);
}

TEST_F(GameInputTest, EscapeClosesTheSidePanels) {
    game::UIManager::instance->SOL_UI_KONTROL(1.0f);
    engine::GameObject* panel = game::UIManager::instance->sol_ui[0].Get();
    ASSERT_NE(panel, nullptr);
    ASSERT_TRUE(panel->activeInHierarchy());
    input->KeyDown(engine::KeyCode::Escape);
    Frames(1);
    input->KeyUp(engine::KeyCode::Escape);
    Frames(1);
    EXPECT_FALSE(panel->activeInHierarchy());
}

}  // namespace
}  // namespace client
