// Mesh detail choice: shapes small on screen take the far mesh.
#include "client/renderer.h"

#include <gtest/gtest.h>

#include <glm/gtc/matrix_transform.hpp>

namespace client {
namespace {

// Tests the decisions taken before drawing: near or far detail, what lies in view, which figures
// and health bars keep their place on screen, and where a hit flash appears. They work on plain
// matrices, points and lists, so no window is opened here. Most place the eye at the origin
// looking along +z, which lets an identity matrix serve as the view. This helper puts position and
// scale into the model matrix but keeps the size in its own field, so the detail choice has to
// combine the two.
ShapeInstance At(glm::vec3 position, glm::vec3 size, float scale = 1.0f) {
    ShapeInstance instance;
    instance.model = glm::scale(glm::translate(glm::mat4(1.0f), position), glm::vec3(scale));
    instance.size = glm::vec4(size, 0.0f);
    return instance;
}

TEST(RendererTest, DistantSmallShapesUseTheFarMesh) {
    const glm::mat4 view(1.0f);  // at the origin looking along +z
    const glm::vec3 zombie{0.9f, 1.8f, 0.9f};
    EXPECT_FALSE(UsesFarMesh(At({0, 0, 5}, zombie), view, 60.0f));
    EXPECT_TRUE(UsesFarMesh(At({0, 0, 80}, zombie), view, 60.0f));
    EXPECT_TRUE(UsesFarMesh(At({0, 0, -80}, zombie), view, 60.0f)) << "distance, not side";
    // A boss three times the size stays detailed further out; so does a wide building.
    EXPECT_FALSE(UsesFarMesh(At({0, 0, 30}, zombie, 3.0f), view, 60.0f));
    // The plain zombie took the far mesh at this same distance of 80. One long side is enough to
    // stay detailed, so the largest extent counts.
    EXPECT_FALSE(UsesFarMesh(At({0, 0, 80}, {20.0f, 1.0f, 1.0f}), view, 60.0f));
    // A narrower view magnifies.
    EXPECT_FALSE(UsesFarMesh(At({0, 0, 30}, zombie), view, 10.0f));
}

TEST(RendererTest, TheViewLeavesOutWhatLiesOutsideIt) {
    // From the origin looking along +z, as the engine's cameras do.
    const glm::mat4 projection = glm::perspectiveLH_NO(glm::radians(60.0f), 9.0f / 16.0f, 0.3f, 1000.0f);
    // With the eye at the origin the view matrix is the identity, so the projection alone
    // describes the frustum in world space.
    const Frustum frustum(projection);
    struct Case {
        const char* where;
        glm::vec3 centre;
        float radius;
        bool seen;
    };
    // At x = 9 and z = 20 the centre lies 2.5 past the edge sideways, but about 2.4 from the side
    // plane measured square to it. A radius of 1 therefore stays outside and a radius of 5 reaches
    // in.
    const Case cases[] = {
        {"ahead", {0, 0, 20}, 1.0f, true},
        {"behind", {0, 0, -20}, 1.0f, false},
        {"far to the side", {40, 0, 20}, 1.0f, false},
        // The view is 6.5 wide to each side 20 ahead.
        {"just over the side edge", {9, 0, 20}, 1.0f, false},
        {"over the side edge, but reaching in", {9, 0, 20}, 5.0f, true},
        {"beyond the far plane", {0, 0, 1200}, 1.0f, false},
    };
    for (const Case& c : cases) EXPECT_EQ(frustum.Sees(c.centre, c.radius), c.seen) << c.where;
}

TEST(RendererTest, ModelsTakeTheirFarDetailBySizeOnScreen) {
    const glm::mat4 view(1.0f);
    const glm::mat4 near = glm::translate(glm::mat4(1.0f), {0, 0, 8});
    const glm::mat4 far = glm::translate(glm::mat4(1.0f), {0, 0, 120});
    EXPECT_FALSE(UsesFarModel(near, 1.1f, view, 75.0f));
    EXPECT_TRUE(UsesFarModel(far, 1.1f, view, 75.0f));
    // Scaled by 8 at a distance of 120, the figure looks as large as an unscaled one at 15, so the
    // matrix's scale must enter the choice along with the radius.
    EXPECT_FALSE(UsesFarModel(glm::scale(far, glm::vec3(8.0f)), 1.1f, view, 75.0f)) << "a boss-sized figure";
}

TEST(RendererTest, AFigureOnTheSpotOfANearerOneIsHidden) {
    // Points given by where they fall in the view (-1..1) and their distance.
    auto at = [](float x, float y, float w) { return glm::vec4(x * w, y * w, 0.5f * w, w); };
    // Claim keeps the nearest distance seen on each spot, and the calls below depend on their
    // order. After 10, the 12 is refused, 8 takes over and 9 is refused. Asking again with 8 must
    // succeed, so an equal distance counts as nearest.
    ScreenClaims claims;
    claims.Reset(540, 960);
    EXPECT_TRUE(claims.Claim(at(0.1f, -0.2f, 10.0f))) << "the first on its spot";
    EXPECT_FALSE(claims.Claim(at(0.1f, -0.2f, 12.0f))) << "behind it";
    EXPECT_TRUE(claims.Claim(at(0.2f, -0.2f, 12.0f))) << "beside it";
    EXPECT_TRUE(claims.Claim(at(0.1f, -0.2f, 8.0f))) << "in front of the first";
    EXPECT_FALSE(claims.Claim(at(0.1f, -0.2f, 9.0f))) << "behind that one";
    EXPECT_TRUE(claims.Claim(at(0.1f, -0.2f, 8.0f))) << "the nearest, judged again";
    EXPECT_TRUE(claims.Claim(at(2.0f, 0.0f, 1.0f))) << "off the view: not judged";
    EXPECT_TRUE(claims.Claim({0.0f, 0.0f, 0.5f, -1.0f})) << "behind the eye: not judged";
    claims.Reset(540, 960);
    EXPECT_TRUE(claims.Claim(at(0.1f, -0.2f, 12.0f))) << "a new frame forgets the last";
}

TEST(RendererTest, TakingACellIsFirstComeFirstServed) {
    // Multiplying x and y by w undoes the later divide: 0.1 at a distance of 20 is stored as 2 and
    // comes back as 0.1.
    auto at = [](float x, float y, float w) { return glm::vec4(x * w, y * w, 0.5f * w, w); };
    ScreenClaims spots;
    // Take, unlike Claim, ignores distance, so callers decide who wins by the order in which they
    // ask. Across 540 pixels a step of 0.01 in the view is 2.7 pixels and a step of 0.1 is 27,
    // which is why the first below shares a cell and the second does not.
    spots.Reset(540, 960, 14);
    EXPECT_TRUE(spots.Take(at(0.1f, 0.1f, 20.0f)));
    EXPECT_FALSE(spots.Take(at(0.1f, 0.1f, 5.0f))) << "nearer, but the cell is taken";
    EXPECT_FALSE(spots.Take(at(0.11f, 0.1f, 30.0f))) << "a few pixels over: the same cell";
    EXPECT_TRUE(spots.Take(at(0.2f, 0.1f, 30.0f))) << "a cell further";
    EXPECT_TRUE(spots.Take(at(0.1f, 0.1f, -1.0f))) << "behind the eye: not judged";
}

TEST(RendererTest, HealthBarsShowWhereTheyCanBeRead) {
    // From the origin looking along +z.
    const glm::mat4 viewProjection = glm::perspectiveLH_NO(glm::radians(60.0f), 9.0f / 16.0f, 0.3f, 1000.0f);
    const Frustum frustum(viewProjection);
    auto bar = [](glm::vec3 at, float fraction, bool car = false) {
        HealthBarEntry entry;
        entry.position = at;
        entry.fraction = fraction;
        entry.car = car;
        return entry;
    };
    struct Case {
        const char* what;
        std::vector<HealthBarEntry> bars;
        std::vector<float> shownZ;  // the shown bars, by their distance, in the order shown
    };
    // A fraction below 1 means hurt, and that ranks before distance: the hurt bar at 30 precedes
    // the whole one at 10, and the hurt one at 10.5 takes the spot from the whole one at 10. A
    // zombie's bar at 50 is already out of reading range, while the opponent's car still shows at
    // 60.
    const Case cases[] = {
        {"nearest first", {bar({0, 0, 30}, 1.0f), bar({2, 0, 10}, 1.0f)}, {10, 30}},
        {"a hurt zombie before a nearer whole one", {bar({0, 0, 10}, 1.0f), bar({2, 0, 30}, 0.5f)}, {30, 10}},
        {"one over a nearer one's spot is left out", {bar({0, 0, 10}, 1.0f), bar({0, 0, 10.5f}, 1.0f)}, {10}},
        {"the hurt one keeps the spot", {bar({0, 0, 10}, 1.0f), bar({0, 0, 10.5f}, 0.2f)}, {10.5f}},
        {"too far to read", {bar({0, 0, 50}, 0.5f)}, {}},
        {"the opponent's car, far and over a spot",
         {bar({0, 0, 60}, 0.5f), bar({0, 0, 60}, 1.0f, true)},
         {60}},
        {"behind the eye", {bar({0, 0, -10}, 0.5f)}, {}},
    };
    // These three are reused for every call, so SelectHealthBars must start each one afresh; bars
    // left from an earlier case would show up in the next comparison.
    std::vector<std::pair<float, std::uint32_t>> order;
    ScreenClaims spots;
    std::vector<HealthBarEntry> shown;
    for (const Case& c : cases) {
        SelectHealthBars(c.bars, viewProjection, glm::vec3(0.0f), frustum, 540, 960, order, spots, shown);
        std::vector<float> z;
        for (const HealthBarEntry& b : shown) z.push_back(b.position.z);
        EXPECT_EQ(z, c.shownZ) << c.what;
    }
    // A crowd in rows: never more than the limit.
    std::vector<HealthBarEntry> crowd;
    // Builds 50 rows of 40 bars, 0.5 apart sideways from -10 to 9.5 and 0.7 apart in depth from 5
    // to 39.3. All are nearer than the 50 refused above, and enough must survive the view and spot
    // checks to reach the limit exactly.
    for (int i = 0; i < 2000; ++i)
        crowd.push_back(
            bar({static_cast<float>(i % 40) * 0.5f - 10.0f, 0.0f, 5.0f + static_cast<float>(i / 40) * 0.7f},
                1.0f));
    SelectHealthBars(crowd, viewProjection, glm::vec3(0.0f), frustum, 540, 960, order, spots, shown);
    EXPECT_EQ(shown.size(), kMaxBars);
}

TEST(RendererTest, AHitFlashesOnTheZombieThatWasHit) {
    // The game puts the hit effect 3 units in front of the zombie (towards -z) and 1 up.
    const glm::vec3 eye{0.0f, 7.0f, -11.0f};
    auto figure = [](glm::vec3 at) { return At(at, glm::vec3(1.0f)); };
    // The third zombie stands 6 behind the first in the same column, so an effect at z = 17 has to
    // pick the one at 20 and not the one at 26.
    const std::vector<ShapeInstance> zombies{figure({0, 0.9f, 20}), figure({1.5f, 0.9f, 20}),
                                             figure({0, 0.9f, 26})};
    const std::vector<ShapeInstance> bosses{figure({-4, 0.9f, 30})};
    // The list holds pointers, so the figures are not copied and both vectors must outlive its
    // use.
    const std::vector<const std::vector<ShapeInstance>*> figures{&zombies, &bosses};
    struct Case {
        const char* what;
        glm::vec3 effect;
        glm::vec3 on;  // the figure the flash shows on, or the effect's own place
        bool onFigure;
    };
    // Undoing the offset gives the place to search: an effect at (0, 1, 17) points to (0, 0, 20).
    // The last two cases have no figure near that place, one being 6.5 off to the side and the
    // other about 4 too high.
    const Case cases[] = {
        {"the zombie behind the effect", {0, 1, 17}, {0, 0.9f, 20}, true},
        {"its neighbour", {1.5f, 1, 17}, {1.5f, 0.9f, 20}, true},
        {"a boss in another list", {-4, 1, 27}, {-4, 0.9f, 30}, true},
        {"nobody there: where it was put", {8, 1, 17}, {8, 1, 17}, false},
        {"a figure far below the effect", {0, 6, 17}, {0, 6, 17}, false},
    };
    for (const Case& c : cases) {
        const glm::vec3 spot = HitFlashSpot(c.effect, figures, eye);
        if (!c.onFigure) {
            EXPECT_EQ(spot, c.on) << c.what;
            continue;
        }
        // On the figure's side facing the eye, a little in front of its middle.
        EXPECT_NEAR(glm::length(spot - c.on), 0.45f, 1e-4f) << c.what;
        // The length check above would also accept a spot on the far side of the figure; this one
        // makes sure it moved towards the eye.
        EXPECT_LT(glm::length(eye - spot), glm::length(eye - c.on)) << c.what;
    }
}

}  // namespace
}  // namespace client
