// Tests of Car_Appearance: the chosen car model is the only one shown, and the chosen hat sits on
// that model's "top_pos" point.
#include "game/garage/car_appearance.h"

#include <gtest/gtest.h>

#include "garage_test_scene.h"

namespace game {
namespace {

// Checks how Car_Appearance reacts to its two setters, mostly on a car at (10, 0, 40) with six
// anchored car models and six plain hats. The constructor fills both lists before play begins and
// runs one frame, so the component has started by the time a test calls a setter. The tests then
// read back which models are active and where the hat stands. The last test calls FindTopPosition
// directly on a small scene of its own.
struct AppearanceScene {
    AppearanceScene() {
        root = &scene.CreateGameObject("OpponentCar");
        root->transform().SetPosition({10.0f, 0.0f, 40.0f});
        appearance = &root->AddComponent<Car_Appearance>();
        appearance->car_appearances = gametest::MakeModels(scene, *root, "Car", true);
        appearance->hat_appearances = gametest::MakeModels(scene, *root, "Hat", false);
        scene.BeginPlay();
        scene.Frame(0.02f);
    }
    int Shown(const ModelList& models) const {
        // Starts at -1, takes the first active index, and falls to -2 at a second active model. It
        // can't return to an index from there, so an expected index also proves that the other
        // models are hidden.
        int shown = -1;
        for (std::size_t i = 0; i < models.size(); ++i)
            if (models[i]->activeSelf()) shown = shown == -1 ? static_cast<int>(i) : -2;
        return shown;  // -1 none, -2 more than one
    }

    engine::Scene scene;
    engine::GameObject* root = nullptr;
    Car_Appearance* appearance = nullptr;
};

TEST(CarAppearance, StartShowsOnlyTheFirstCarModel) {
    AppearanceScene s;
    EXPECT_EQ(s.Shown(s.appearance->car_appearances), 0);
}

TEST(CarAppearance, ShowsTheChosenModelAndPutsTheHatOnItsTopPosition) {
    struct Case {
        int car, hat;
    };
    // Car 3 has its anchor at 1 + 0.5 * 3 = 2.5 and car 5 at 3.5, so the hat's height tells which
    // model it was put on.
    for (Case c : {Case{0, 0}, Case{3, 5}, Case{5, 2}}) {
        SCOPED_TRACE(testing::Message() << "car " << c.car << " hat " << c.hat);
        AppearanceScene s;
        s.appearance->SetWhichCar(c.car);
        s.appearance->SetWhichHat(c.hat);
        EXPECT_EQ(s.appearance->GetWhichCar(), c.car);
        EXPECT_EQ(s.appearance->GetWhichHat(), c.hat);
        EXPECT_EQ(s.Shown(s.appearance->car_appearances), c.car);
        EXPECT_EQ(s.Shown(s.appearance->hat_appearances), c.hat);
        const engine::Vec3 hat = s.appearance->hat_appearances[c.hat]->transform().position();
        const engine::Vec3 top = gametest::TopOf(s.appearance->car_appearances, c.car);
        EXPECT_FLOAT_EQ(hat.y, top.y);
        EXPECT_FLOAT_EQ(hat.x, 10.0f);
        EXPECT_FLOAT_EQ(hat.z, 40.0f);
    }
}

TEST(CarAppearance, IndexOutOfRangeHidesEveryModelAndLeavesTheHatInPlace) {
    AppearanceScene s;
    // Six models use indices 0 to 5, so 6 is the first one out of range.
    s.appearance->SetWhichCar(6);
    EXPECT_EQ(s.Shown(s.appearance->car_appearances), -1);
    const engine::Vec3 before = s.appearance->hat_appearances[1]->transform().position();
    s.appearance->SetWhichHat(1);  // no car model shown: no anchor to move to
    EXPECT_EQ(s.appearance->hat_appearances[1]->transform().position(), before);
}

TEST(CarAppearance, OnlyADirectChildTaggedTopPosIsAnAnchor) {
    engine::Scene scene;
    auto& parent = scene.CreateGameObject("Car");
    ModelList models = gametest::MakeModels(scene, parent, "Model", false, 2);
    auto& nested = scene.CreateGameObject("Body", models[0].Get());
    scene.CreateGameObject("Deep", &nested).SetTag(Car_Appearance::kTopPositionTag);
    auto& top = scene.CreateGameObject("TopPos", models[1].Get());
    top.SetTag(Car_Appearance::kTopPositionTag);
    EXPECT_EQ(FindTopPosition(models), &top);  // model 0's anchor is a grandchild
    // Model 0 is still active here, but its tagged object lies two levels down, so hiding model 1
    // leaves no anchor.
    models[1]->SetActive(false);
    EXPECT_EQ(FindTopPosition(models), nullptr);
}

}  // namespace
}  // namespace game
