// Tests of the pickups' part of the scene: the widgets and their bindings, one template per
// flag with a tap volume and a shape, spawn points riding ahead of the car, and the local
// advertisement stand-in wired to the offer's buttons.
#include "game/scene/specials_screen.h"

#include <gtest/gtest.h>

#include "engine/camera.h"
#include "engine/collider.h"
#include "engine/input.h"
#include "engine/log.h"
#include "engine/widgets.h"
#include "game/account/admob_rewarded_ad.h"
#include "game/config/config.h"
#include "game/run/ozellik_click.h"
#include "game/run/random_specials.h"
#include "game/run/zombie_manager.h"
#include "game/scene/content.h"
#include "game/scene/scene_builder.h"
#include "game/scene/shape.h"
#include "game/ui/ui_manager.h"
#include "platform/fake_rewarded_ads.h"
#include "platform/local_rewarded_ads.h"

namespace game {
namespace {

// Builds the pickups' part of a scene and checks it from three sides: the widgets and templates it
// creates, the points that follow the car, and the advertisement flow from the offer to the
// reward. The fixture assembles a small scene by hand, and its tests vary what is there before
// Build, such as the car or an advertisement service. The watch cases then advance time in frames
// and read the multiplier on ZombieManager. The last test uses the game's real content instead and
// taps pickups through the camera.
class SpecialsUiTest : public ::testing::Test {
protected:
    // Whatever BuildSpecials looks up has to exist before it runs: the car, the canvas and the
    // Config service. A test that brings its own service must therefore set it before calling
    // Build. BeginPlay and one frame of zero length follow, so the tests start from a running
    // scene in which no time has passed.
    void Build(bool withCar = true) {
        if (withCar) car = &scene.CreateGameObject("Car");
        canvas = &scene.CreateGameObject("Canvas");
        canvas->AddComponent<engine::Canvas>();
        zombies = &scene.CreateGameObject("Managers").AddComponent<ZombieManager>();
        config.adUnitId = "unit";
        scene.SetService<Config>(&config);
        parts = BuildSpecials(scene, *canvas);
        scene.BeginPlay();
        scene.Frame(0.0f);
    }
    engine::Button& ButtonAt(std::string_view path) {
        engine::GameObject* object = scene.Find(path);
        EXPECT_NE(object, nullptr) << path;
        return *object->GetComponent<engine::Button>();
    }
    // The half step taken off the limit keeps rounding in t from adding a frame. Run(0.5f) with
    // steps of 0.25 compares t with 0.375, so it runs at 0 and 0.25 and stops at 0.5, which makes
    // two frames.
    void Run(float seconds, float dt = 0.25f) {
        for (float t = 0.0f; t < seconds - dt * 0.5f; t += dt) scene.Frame(dt);
    }

    // Declared ahead of the scene, so it is constructed before it and destroyed after it.
    engine::CaptureSink log;
    engine::Scene scene;
    Config config;
    // The scene owns these objects. The car stays null after Build(false), and the tests compare
    // it with what the builder found.
    engine::GameObject* car = nullptr;
    engine::GameObject* canvas = nullptr;
    ZombieManager* zombies = nullptr;
    SpecialsParts parts;
};

// ---- widgets and bindings

struct BindingCase {
    const char* path;
    const char* operation;
};

TEST_F(SpecialsUiTest, ButtonsAreBoundToTheirOperations) {
    Build();
    const BindingCase cases[] = {{"Canvas/ReklamOffer/Watch", "ShowRewardedAd"},
                                 {"Canvas/ReklamOffer/Close", "Reklam_Kapama"},
                                 {"Canvas/AdOverlay/Close", "Close"}};
    for (const BindingCase& c : cases) {
        // Exactly one binding is required, because a second one would run another operation on the
        // same click.
        const auto& bindings = ButtonAt(c.path).onClick.bindings();
        ASSERT_EQ(bindings.size(), 1u) << c.path;
        EXPECT_EQ(bindings[0].operation, c.operation) << c.path;
        EXPECT_TRUE(bindings[0].target) << c.path;
    }
}

TEST_F(SpecialsUiTest, InformationLineOfferAndOverlayStartHidden) {
    Build();
    for (const char* path : {"Canvas/Information", "Canvas/ReklamOffer", "Canvas/AdOverlay"})
        EXPECT_FALSE(scene.Find(path)->activeSelf()) << path;
    EXPECT_NE(scene.Find("Canvas/Information")->GetComponent<engine::Text>(), nullptr);
    EXPECT_NE(scene.Find("Canvas/AdOverlay/Countdown")->GetComponent<engine::Text>(), nullptr);
}

// ---- templates and points

TEST_F(SpecialsUiTest, OneTappableTemplatePerFlagInTheRightList) {
    Build();
    const RandomSpecials& specials = *parts.randomSpecials;
    // Two flags are kept out of the ordinary list: coin_multiple_2x goes to the advertisement
    // list, and rehber_1 belongs to the guide's own pickup.
    EXPECT_EQ(specials.RandomOzellikler.size(), OzellikFlags().size() - 2);
    ASSERT_EQ(specials.RandomOzellikler_reklam.size(), 1u);
    EXPECT_TRUE(specials.RandomOzellikler_reklam[0]->GetComponent<OzellikClick>()->coin_multiple_2x);
    ASSERT_NE(parts.guidePickup, nullptr);
    EXPECT_TRUE(parts.guidePickup->GetComponent<OzellikClick>()->rehber_1);

    for (const OzellikFlag& flag : OzellikFlags()) {
        const engine::GameObject* pickup = scene.FindTemplate("Pickup_" + std::string(flag.name));
        ASSERT_NE(pickup, nullptr) << flag.name;
        const auto* click = pickup->GetComponent<OzellikClick>();
        // Counts the flags set on this template through their member pointers. A count of one,
        // together with the check of the template's own flag below, means that a pickup cannot
        // grant a second effect or the wrong one.
        int set = 0;
        for (const OzellikFlag& other : OzellikFlags()) set += click->*other.member ? 1 : 0;
        EXPECT_EQ(set, 1) << flag.name;
        EXPECT_TRUE(click->*flag.member) << flag.name;
        const auto* volume = pickup->GetComponent<engine::SphereCollider>();
        ASSERT_NE(volume, nullptr) << flag.name;
        EXPECT_TRUE(volume->isTrigger);
        EXPECT_NE(pickup->GetComponent<Shape>(), nullptr) << flag.name;
        EXPECT_EQ(pickup->tag(), "pickup");
    }
}

TEST_F(SpecialsUiTest, SpawnPointsRideAheadOfTheCar) {
    Build();
    ASSERT_EQ(parts.car, car);
    const RandomSpecials& specials = *parts.randomSpecials;
    ASSERT_FALSE(specials.spawnPos.empty());
    ASSERT_FALSE(specials.spawnPos_reklam.empty());
    for (const auto* list : {&specials.spawnPos, &specials.spawnPos_reklam})
        for (const auto& point : *list) {
            // Being children of the car is what makes the points travel with it, and a positive
            // local z puts them in front.
            EXPECT_EQ(point->transform().parent(), &car->transform());
            EXPECT_GT(point->transform().localPosition().z, 0.0f);
        }
    // With the car at z = 100, a point that has a positive local z must lie beyond 100 in the
    // world. A point left at the root would keep its old position and fail.
    car->transform().SetPosition({0.0f, 0.0f, 100.0f});
    EXPECT_GT(specials.spawnPos[0]->transform().position().z, 100.0f);
}

TEST_F(SpecialsUiTest, WithoutACarThePointsStayAtTheRootAndItIsLogged) {
    Build(false);
    EXPECT_EQ(parts.car, nullptr);
    EXPECT_EQ(parts.randomSpecials->spawnPos[0]->transform().parent(), nullptr);
    // The warning is expected as the first captured line, so anything logged earlier during Build
    // would also fail this test.
    const auto lines = log.lines();
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ(lines[0].level, engine::LogLevel::Warning);
    EXPECT_NE(lines[0].text.find("no car found"), std::string::npos);
}

// ---- the advertisement stand-in

TEST_F(SpecialsUiTest, ServiceSetBeforeKeepsTheStandInOut) {
    platform::FakeRewardedAds fake(scene.completions());
    scene.SetService<platform::RewardedAds>(&fake);
    Build();
    EXPECT_EQ(parts.localAds, nullptr);
    EXPECT_EQ(scene.Find("Canvas/AdOverlay"), nullptr);
    EXPECT_EQ(scene.GetService<platform::RewardedAds>(), &fake);
}

struct WatchCase {
    const char* name;
    float closeAfter;  // seconds of watching before the overlay's close button; < 0: never
    int multiplier;
};

class SpecialsUiWatchTest : public SpecialsUiTest, public ::testing::WithParamInterface<WatchCase> {};

TEST_P(SpecialsUiWatchTest, WatchingTheLocalAdvertisementPaysOnlyAtTheEnd) {
    const WatchCase& c = GetParam();
    Build();
    ASSERT_NE(parts.localAds, nullptr);
    EXPECT_EQ(scene.GetService<platform::RewardedAds>(), parts.localAds);
    Run(0.5f);  // the advertisement loads
    // Opens the offer first, since its Watch button starts inside a hidden panel.
    parts.randomSpecials->Reklam_Ac();
    ASSERT_TRUE(ButtonAt("Canvas/ReklamOffer/Watch").Click());
    EXPECT_TRUE(scene.Find("Canvas/AdOverlay")->activeSelf());

    // A negative time skips the early close. In the other case 2.0 seconds pass, which is eight
    // frames of 0.25, before the overlay is closed.
    if (c.closeAfter >= 0.0f) {
        Run(c.closeAfter);
        ASSERT_TRUE(ButtonAt("Canvas/AdOverlay/Close").Click());
    }
    // The full advertisement length runs in both cases. After an early close this also shows that
    // no reward arrives later, at the moment the advertisement would have ended.
    Run(parts.localAds->adSeconds + 0.5f);
    EXPECT_FALSE(scene.Find("Canvas/AdOverlay")->activeSelf());
    EXPECT_EQ(zombies->extra_coin_from_click_reklam, c.multiplier);
    // A multiplier of 1 means nothing was paid, and then the offer stays open. Once the reward is
    // paid, the offer is gone.
    EXPECT_EQ(scene.Find("Canvas/ReklamOffer")->activeSelf(), c.multiplier == 1);
}

INSTANTIATE_TEST_SUITE_P(Watching, SpecialsUiWatchTest,
                         ::testing::Values(WatchCase{"ToTheEnd", -1.0f, 2},
                                           WatchCase{"ClosedEarly", 2.0f, 1}),
                         [](const auto& info) { return std::string(info.param.name); });

// ---- in the game's own scene

// The pixel where the main camera sees a world point.
engine::Vec2 ScreenPoint(engine::Scene& scene, engine::Vec3 world) {
    const engine::Camera* camera = engine::Camera::main(scene);
    const float w = static_cast<float>(scene.screenWidth());
    const float h = static_cast<float>(scene.screenHeight());
    const glm::vec4 clip = camera->projectionMatrix(w / h) * camera->viewMatrix() * glm::vec4(world, 1.0f);
    // Dividing by w turns clip coordinates into the range -1 to 1 for points inside the view.
    const glm::vec3 ndc = glm::vec3(clip) / clip.w;
    // Pixel rows count downwards while y points up, so y is flipped. On a screen of 800 by 600,
    // the centre (0, 0) becomes (400, 300), and the upper edge y = 1 becomes row 0.
    return {(ndc.x + 1.0f) * 0.5f * w, (1.0f - ndc.y) * 0.5f * h};
}

TEST(SpecialsInGameSceneTest, PickupsRideAheadOfTheGamesCarAndTakeAPointerTap) {
    const ContentResult loaded = LoadContent(DefaultContentPath());
    ASSERT_TRUE(loaded.ok) << loaded.error;
    engine::Scene scene;
    Config config;
    BuildScene(scene, config, loaded.content);
    // Runs after BuildScene, which supplies both the canvas passed here and the car that the
    // builder finds.
    const SpecialsParts parts = BuildSpecials(scene, *scene.Find("Canvas"));
    ASSERT_NE(parts.car, nullptr);
    EXPECT_EQ(parts.car, scene.Find("Car"));
    scene.BeginPlay();
    scene.Frame(0.02f);

    for (const auto& point : parts.randomSpecials->spawnPos) {
        SCOPED_TRACE(point->name());
        // Held as a Ref and not as a plain pointer, so that the test can ask after the tap whether
        // the object still exists.
        const engine::Ref<engine::GameObject> pickup(
            &scene.Instantiate(*scene.FindTemplate("Pickup_km_plus_1"), point->transform().position(),
                               engine::Quat{1.0f, 0.0f, 0.0f, 0.0f}));
        const engine::Vec2 pixel = ScreenPoint(scene, pickup->transform().position());
        // Press and release get a frame each, so the scene processes them as two separate events.
        scene.input().PointerDown(pixel.x, pixel.y);
        scene.Frame(0.02f);
        scene.input().PointerUp(pixel.x, pixel.y);
        scene.Frame(0.02f);
        EXPECT_FALSE(pickup);
        EXPECT_EQ(UIManager::instance->extra_km_from_click, 1);
        // Cleared so that the next spawn point is again expected to give exactly 1.
        UIManager::instance->extra_km_from_click = 0;
    }
}

}  // namespace
}  // namespace game
