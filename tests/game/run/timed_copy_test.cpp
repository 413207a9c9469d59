// Tests of the timed copy: placed where asked under the given parent, gone after its lifetime,
// nothing placed without a template.
#include "game/run/timed_copy.h"

#include <gtest/gtest.h>

#include "engine/object.h"
#include "engine/scene.h"
#include "engine/transform.h"

namespace game {
namespace {

const engine::Quat kNoTurn{1.0f, 0.0f, 0.0f, 0.0f};
const engine::Vec3 kOrigin{0.0f, 0.0f, 0.0f};

class TimedCopyTest : public ::testing::Test {
protected:
    void SetUp() override {
        flash = &scene.CreateTemplate("Flash");
        scene.BeginPlay();
    }

    engine::Scene scene;
    engine::GameObject* flash = nullptr;
};

TEST_F(TimedCopyTest, PlacesACopyUnderTheParentAndRemovesItAfterItsLifetime) {
    engine::GameObject& holder = scene.CreateGameObject("Holder");
    holder.transform().SetPosition({10.0f, 0.0f, 0.0f});
    const engine::Quat turned = engine::QuatFromEuler({0.0f, 90.0f, 0.0f});

    engine::GameObject* copy = PlaceTimedCopy(scene, flash, {1.0f, 2.0f, 3.0f}, turned, 0.5f, &holder);
    ASSERT_NE(copy, nullptr);
    EXPECT_NE(copy, flash);
    EXPECT_EQ(copy->transform().parent(), &holder.transform());
    // The position is a world position, whatever the parent's.
    EXPECT_EQ(copy->transform().position(), (engine::Vec3{1.0f, 2.0f, 3.0f}));
    EXPECT_NEAR(copy->transform().eulerAngles().y, 90.0f, 1e-3f);

    const engine::Ref<engine::GameObject> placed = copy;
    scene.Frame(0.3f);
    EXPECT_NE(placed.Get(), nullptr);
    EXPECT_TRUE(placed->alive());
    scene.Frame(0.3f);
    EXPECT_TRUE(placed.Get() == nullptr || !placed->alive());
    // The template stays for the next copy.
    EXPECT_NE(PlaceTimedCopy(scene, flash, kOrigin, kNoTurn, 1.0f), nullptr);
}

TEST_F(TimedCopyTest, PlacesNothingWithoutATemplate) {
    const std::size_t before = scene.roots().size();
    EXPECT_EQ(PlaceTimedCopy(scene, engine::Ref<engine::GameObject>{}, kOrigin, kNoTurn, 1.0f), nullptr);
    EXPECT_EQ(scene.roots().size(), before);
}

}  // namespace
}  // namespace game
