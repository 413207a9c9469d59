// Nearest grid: the grid search answers exactly what one pass over the points answers, on layouts
// that stress its cells (ties, lines, one spot, huge spreads, points that are not finite) and from
// places inside, on the edge of and far outside the grid.
#include "engine/nearest_grid.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <string>
#include <vector>

namespace {

using engine::Vec3;
using engine::detail::TaggedPosition;

// The reference answer. Strict less-than keeps the lowest index on a tie. The first point is taken
// whatever its distance, and a NaN distance loses each later comparison; so if point 0 is NaN,
// nothing can replace it and 0 is returned.
std::size_t OnePass(const std::vector<TaggedPosition>& points, Vec3 origin) {
    std::size_t best = 0;
    float bestSq = 0.0f;
    for (std::size_t i = 0; i < points.size(); ++i) {
        const Vec3 d = points[i].position - origin;
        const float sq = d.x * d.x + d.y * d.y + d.z * d.z;
        if (i == 0 || sq < bestSq) {
            best = i;
            bestSq = sq;
        }
    }
    return best;
}

TEST(NearestGrid, AgreesWithOnePassOnEveryLayout) {
    const float inf = std::numeric_limits<float>::infinity();
    const float nan = std::numeric_limits<float>::quiet_NaN();
    unsigned state = 7;
    // A small generator with a fixed seed and wrapping unsigned arithmetic, so each run sees the
    // same points. It gives whole numbers from 0 to bound - 1. The layouts and the random origins
    // share its state, so adding a draw anywhere changes all that follow.
    auto next = [&](unsigned bound) {
        state = state * 1103515245u + 12345u;
        return static_cast<float>((state >> 16) % bound);
    };
    struct Layout {
        const char* name;
        std::function<Vec3(std::size_t)> point;
    };
    const std::vector<Layout> layouts = {
        {"coarse grid with ties",
         [&](std::size_t) {
             // Only 9 * 2 * 9 = 162 places exist, so 500 points must share some, and the lowest
             // index has to win.
             return Vec3{next(9) - 4.0f, next(2), next(9) - 4.0f};
         }},
        {"road",
         [&](std::size_t) {
             return Vec3{next(1000) / 100.0f - 5.0f, 0.0f, next(16000) / 100.0f + 40.0f};
         }},
        {"one spot",
         [&](std::size_t) {
             return Vec3{3.0f, 1.0f, -2.0f};
         }},
        {"a line across x",
         [&](std::size_t i) {
             return Vec3{static_cast<float>(i % 17), 0.0f, 5.0f};
         }},
        {"a line along z",
         [&](std::size_t i) {
             return Vec3{0.0f, 0.0f, static_cast<float>(i % 23)};
         }},
        {"huge spread",
         [&](std::size_t i) {
             // The two sides lie 6e38 apart, more than a float can hold, so a width taken as max -
             // min becomes infinite. Squared distances overflow too, every comparison is infinity
             // against infinity, and index 0 stays the answer.
             return Vec3{i % 2 ? 3e38f : -3e38f, 0.0f, next(10)};
         }},
        {"far from the origin",
         [&](std::size_t) {
             // Neighbouring floats near one million are 0.0625 apart, so these whole-number
             // offsets are still stored exactly.
             return Vec3{1e6f + next(50), 0.0f, -1e6f + next(50)};
         }},
        {"some not finite",
         [&](std::size_t i) {
             return i % 13 == 5   ? Vec3{nan, 0.0f, 0.0f}
                    : i % 13 == 7 ? Vec3{0.0f, 0.0f, inf}
                                  : Vec3{next(20), 0.0f, next(20)};
         }},
        {"not a number first",
         [&](std::size_t i) {
             // OnePass gives 0 here from every origin, however close the other points are, and the
             // grid has to give the same.
             return i == 0 ? Vec3{nan, 0.0f, 0.0f} : Vec3{next(20), 0.0f, next(20)};
         }},
    };
    // The last two origins make each distance infinite or NaN, so the expected index is 0 for them
    // on every layout.
    const std::vector<Vec3> origins = {{0.0f, 0.0f, 0.0f},  {2.5f, 0.0f, 100.0f}, {-500.0f, 3.0f, 7.0f},
                                       {1e6f, 0.0f, -1e6f}, {3.0f, 1.0f, -2.0f},  {0.0f, 0.0f, 1e9f},
                                       {inf, 0.0f, 0.0f},   {nan, 0.0f, 0.0f}};
    for (const Layout& layout : layouts) {
        for (std::size_t count : {std::size_t{1}, std::size_t{63}, std::size_t{64}, std::size_t{500}}) {
            std::vector<TaggedPosition> points(count);
            for (std::size_t i = 0; i < count; ++i) points[i].position = layout.point(i);
            engine::NearestGrid grid;
            grid.Build(points.data(), points.size());
            for (Vec3 origin : origins) {
                const std::string where = std::string(layout.name) + ", " + std::to_string(count) +
                                          " points, from (" + std::to_string(origin.x) + ", " +
                                          std::to_string(origin.z) + ")";
                EXPECT_EQ(grid.Nearest(points.data(), count, origin), OnePass(points, origin)) << where;
                EXPECT_EQ(engine::NearestByScan(points.data(), count, origin), OnePass(points, origin))
                    << where;
            }
            // The origins run from -100 to 99.9 in x and from -50 to 249.9 in z. ASSERT stops at
            // the first mismatch, so one broken layout does not print hundreds of failures.
            for (int k = 0; k < 200; ++k) {  // random places over and around the points
                const Vec3 origin{next(2000) / 10.0f - 100.0f, next(3), next(3000) / 10.0f - 50.0f};
                ASSERT_EQ(grid.Nearest(points.data(), count, origin), OnePass(points, origin)) << layout.name;
            }
        }
    }
}

}  // namespace
