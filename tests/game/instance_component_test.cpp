// Tests of the instance base: the pointer follows the last component to wake, and freeing an
// older one leaves a newer one reachable; the overrider's own wake work still runs.
#include "game/instance_component.h"

#include <gtest/gtest.h>

#include <string_view>

#include "engine/object.h"
#include "engine/scene.h"

namespace game {
namespace {

class Beacon : public InstanceComponent<Beacon> {
public:
    static constexpr std::string_view kTypeName = "Beacon";
    int wakes = 0;
    void Awake() override {
        InstanceComponent::Awake();
        ++wakes;
    }
};

TEST(InstanceComponentTest, PointsAtTheLastWokenAndSurvivesTheFreeingOfAnOlderOne) {
    engine::Scene scene;
    Beacon& first = scene.CreateGameObject("First").AddComponent<Beacon>();
    scene.BeginPlay();
    EXPECT_EQ(Beacon::instance, &first);
    EXPECT_EQ(first.wakes, 1);

    engine::GameObject& secondObject = scene.CreateGameObject("Second");
    Beacon& second = secondObject.AddComponent<Beacon>();
    scene.Frame(0.02f);
    ASSERT_EQ(Beacon::instance, &second);

    scene.Destroy(first.gameObject());
    scene.Frame(0.02f);
    EXPECT_EQ(Beacon::instance, &second);

    scene.Destroy(secondObject);
    scene.Frame(0.02f);
    EXPECT_EQ(Beacon::instance, nullptr);
}

}  // namespace
}  // namespace game
