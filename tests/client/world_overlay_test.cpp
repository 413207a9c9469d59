// What floats in the world: health bars from the zombies' state (no widgets), coins-won labels
// that rise and fade, and particle bursts played once per effect object, then gone.
#include "client/world_overlay.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "client/particles.h"
#include "client/scene_walk.h"
#include "engine/scene.h"
#include "game/run/zombie_class.h"

namespace client {
namespace {

TEST(HealthBarsTest, BarsFollowTheZombiesStateWithoutWidgets) {
    struct Case {
        const char* state;
        const char* tag;
        bool dead;
        float health;
        bool barShown;
        float fraction;
    };
    const Case cases[] = {
        {"appearing", "will_be_Enemy", false, 40.0f, false, 0.0f},
        {"a target at full health", "Enemy", false, 40.0f, true, 1.0f},
        {"a target hit to a quarter", "Enemy", false, 10.0f, true, 0.25f},
        {"dying", "dead", true, 0.0f, false, 0.0f},
    };
    for (const Case& c : cases) {
        engine::Scene scene;
        engine::GameObject& zombie = scene.CreateGameObject("Zombie");
        zombie.transform().SetPosition({1.0f, 0.0f, 5.0f});
        auto& state = zombie.AddComponent<game::ZombieClass>();
        state.Health = 40.0f;  // the health it wakes with is its full bar
        scene.BeginPlay();
        state.Health = c.health;
        state.zombie_IsDead = c.dead;
        zombie.SetTag(c.tag);
        SceneDrawList list;
        WalkScene(scene, list);
        EXPECT_TRUE(list.worldCanvases.empty()) << c.state;
        ASSERT_EQ(list.bars.size(), c.barShown ? 1u : 0u) << c.state;
        if (!c.barShown) continue;
        EXPECT_FLOAT_EQ(list.bars[0].fraction, c.fraction) << c.state;
        EXPECT_FLOAT_EQ(list.bars[0].position.y, kZombieBarHeight) << c.state;
        std::vector<OverlayQuad> quads;
        AddHealthBarQuads(list.bars, quads);
        ASSERT_EQ(quads.size(), 2u) << c.state;  // back and fill, one instanced draw for all
        EXPECT_NEAR(quads[1].size.x, list.bars[0].width * c.fraction, 1e-5f) << c.state;
    }
}

TEST(LabelAgesTest, CoinLabelsRiseFadeAndAreForgottenWhenGone) {
    int key = 0;
    std::vector<WorldLabelEntry> labels{{&key, {0.0f, 2.0f, 0.0f}, "+10", {1, 1, 1, 1}, 0.5f, true}};
    LabelAges ages;
    ages.Update(labels, 0.016f);
    EXPECT_FLOAT_EQ(ages.Age(&key), 0.0f);  // new: starts now
    ages.Update(labels, 0.5f);
    EXPECT_FLOAT_EQ(ages.Age(&key), 0.5f);
    ages.Update({}, 0.5f);
    ages.Update(labels, 0.5f);
    EXPECT_FLOAT_EQ(ages.Age(&key), 0.0f) << "a label that went away starts over";
}

// A label far down the view keeps its letters readable; a near one keeps its own height.
TEST(LabelScreenScaleTest, FarLabelsKeepTheLeastScreenHeight) {
    // The eye at the origin looking down -z (a projection's w is the depth); one world unit
    // spans 500 pixels at depth 1.
    glm::mat4 depthAsW(1.0f);
    depthAsW[2][3] = -1.0f;
    depthAsW[3][3] = 0.0f;
    const LabelScreenScale scale{depthAsW, 500.0f, 10.0f};
    struct Case {
        const char* what;
        LabelScreenScale scale;
        glm::vec3 position;
        float expected;
    };
    const Case cases[] = {
        {"near: 0.4 units at depth 5 show 40 px", scale, {0.0f, 0.0f, -5.0f}, 0.4f},
        {"far: grown to 10 px at depth 100", scale, {0.0f, 0.0f, -100.0f}, 2.0f},
        {"behind the eye: unchanged", scale, {0.0f, 0.0f, 3.0f}, 0.4f},
        {"no screen scale: unchanged", LabelScreenScale{}, {0.0f, 0.0f, -100.0f}, 0.4f},
    };
    for (const Case& c : cases)
        EXPECT_FLOAT_EQ(LabelHeightOnScreen(c.scale, c.position, 0.4f), c.expected) << c.what;
}

TEST(ParticleSystemTest, EachEffectBurstsOnceAndItsParticlesDie) {
    ParticleSystem particles;
    int death = 0, hidden = 0;
    const std::vector<EffectEntry> effects{{&death, {0, 1, 0}, 1.0f, static_cast<int>(EffectKind::Death)},
                                           {&hidden, {0, 1, 0}, 1.0f, static_cast<int>(EffectKind::Hidden)}};
    particles.StartNewEffects(effects);
    const std::size_t burst = particles.count();
    EXPECT_GT(burst, 10u);
    particles.StartNewEffects(effects);  // seen before: no second burst
    EXPECT_EQ(particles.count(), burst);
    for (int i = 0; i < 200; ++i) particles.Update(0.02f);
    EXPECT_EQ(particles.count(), 0u);
    for (int i = 0; i < 1000; ++i) particles.Burst(EffectKind::LevelUp, {0, 0, 0}, 1.0f);
    EXPECT_EQ(particles.count(), ParticleSystem::kMaxParticles) << "bounded";
    std::vector<OverlayQuad> quads;
    particles.AddQuads(quads);
    EXPECT_EQ(quads.size(), particles.count());
}

TEST(ParticleSystemTest, ShieldBurstsCloseTogetherShareOneGlow) {
    // A crowd pressing on the shield bursts it every frame: its sparkles add up, its big glow
    // does not, until the glow has half faded.
    ParticleSystem particles;
    auto glows = [&] {
        std::vector<OverlayQuad> quads;
        particles.AddQuads(quads);
        return std::count_if(quads.begin(), quads.end(),
                             [](const OverlayQuad& q) { return q.size.x > 2.0f; });
    };
    particles.Burst(EffectKind::Shield, {0, 1, 0}, 1.0f);
    const std::size_t one = particles.count();
    EXPECT_EQ(glows(), 1);
    particles.Update(0.02f);
    particles.Burst(EffectKind::Shield, {0, 1, 0}, 1.0f);
    EXPECT_EQ(particles.count(), 2 * one - 1) << "sparkles, no second glow";
    EXPECT_EQ(glows(), 1);
    for (int i = 0; i < 10; ++i) particles.Update(0.02f);
    particles.Burst(EffectKind::Shield, {0, 1, 0}, 1.0f);
    EXPECT_EQ(glows(), 2) << "the first glow is fading: a new one";
}

}  // namespace
}  // namespace client
