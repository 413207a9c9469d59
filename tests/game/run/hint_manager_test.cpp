// Hints: the first 60 s after the scene starts, then one every 70 s, each shown for 10 s with a
// line drawn from the list; the box starts hidden.
#include "game/run/hint_manager.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

#include "engine/scene.h"
#include "engine/widgets.h"
#include "game/run/random.h"

namespace game {
namespace {

class HintsTest : public ::testing::Test {
protected:
    HintsTest() {
        Random::Seed(3);
        auto& object = scene.CreateGameObject("Hints");
        hints = &object.AddComponent<Hint_Manager>();
        box = &scene.CreateGameObject("Hint");
        hints->hint_arka = box;
        hints->hint_text = &scene.CreateGameObject("Text", box).AddComponent<engine::Text>();
        hints->hints = {"one", "two", "three"};
        scene.BeginPlay();
        scene.Frame(0.0f);
    }
    // Advances to `seconds` of game time since the scene started.
    void RunUntil(float seconds) {
        while (scene.time().time() < seconds - 1e-3f) scene.Frame(kStep);
    }

    static constexpr float kStep = 0.5f;
    engine::Scene scene;
    Hint_Manager* hints = nullptr;
    engine::GameObject* box = nullptr;
};

TEST_F(HintsTest, FirstAfterSixtySecondsThenEverySeventyShownForTen) {
    EXPECT_FALSE(box->activeSelf());
    struct Moment {
        float at;
        bool shown;
    };
    const Moment moments[] = {{59.5f, false},  {60.5f, true},  {69.5f, true},  {70.5f, false},
                              {129.5f, false}, {130.5f, true}, {139.5f, true}, {140.5f, false},
                              {199.5f, false}, {200.5f, true}};
    for (const Moment& m : moments) {
        RunUntil(m.at);
        EXPECT_EQ(box->activeSelf(), m.shown) << "at " << m.at;
    }
}

TEST_F(HintsTest, EachHintIsALineOfTheList) {
    std::set<std::string> seen;
    for (int i = 0; i < 30; ++i) {
        RunUntil(70.0f * static_cast<float>(i) + 61.0f);
        ASSERT_TRUE(box->activeSelf());
        seen.insert(hints->hint_text->text);
    }
    EXPECT_EQ(seen, (std::set<std::string>{"one", "two", "three"}));
}

TEST_F(HintsTest, SlowMotionSlowsTheHintsToo) {
    scene.time().SetTimeScale(0.2f);
    while (scene.time().unscaledTime() < 299.0f) scene.Frame(kStep);
    EXPECT_FALSE(box->activeSelf());  // 59.8 s of game time
    while (scene.time().unscaledTime() < 301.5f) scene.Frame(kStep);
    EXPECT_TRUE(box->activeSelf());
}

}  // namespace
}  // namespace game
