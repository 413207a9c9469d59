// The broad phase finds exactly the pairs a brute-force pass finds; the pair set is a set.
#include "engine/physics_grid.h"

#include <gtest/gtest.h>

#include <limits>
#include <random>
#include <set>
#include <utility>
#include <vector>

namespace engine {
namespace {

// Draws a sphere, box or capsule from the generator. Heights are squeezed to a fifth of the
// spread, so the shapes lie in a flat layer and meet more often; the offset moves x and z but not
// y.
WorldShape RandomShape(std::mt19937& rng, float spread, float offset) {
    std::uniform_real_distribution<float> pos(-spread, spread), size(0.1f, 2.0f), unit(-1.0f, 1.0f);
    Vec3 c{offset + pos(rng), pos(rng) * 0.2f, offset + pos(rng)};
    switch (rng() % 3) {
        case 0:
            return MakeShape(SphereShape{c, size(rng)});
        case 1: {
            // The small shift turns a draw of exactly zero into a usable direction; normalizing a
            // zero vector would give NaN.
            Vec3 axis = glm::normalize(Vec3{unit(rng), unit(rng), unit(rng)} + Vec3(0.01f));
            return MakeShape(
                BoxShape{c, glm::angleAxis(unit(rng) * 3.0f, axis), {size(rng), size(rng), size(rng)}});
        }
        default: {
            Vec3 half{unit(rng), unit(rng), unit(rng)};
            return MakeShape(CapsuleShape{c - half, c + half, size(rng) * 0.5f});
        }
    }
}

using Pairs = std::set<std::pair<std::uint32_t, std::uint32_t>>;

// The reference: each pair is tested once and stored with the lower index first, the same form
// ThroughGrid uses, so the two sets can be compared directly.
Pairs BruteForce(const std::vector<WorldShape>& shapes) {
    Pairs out;
    for (std::uint32_t i = 0; i < shapes.size(); ++i)
        for (std::uint32_t j = i + 1; j < shapes.size(); ++j)
            if (Overlap(shapes[i], shapes[j])) out.insert({i, j});
    return out;
}

// Does the same search with the grid choosing the candidates. A query may report the item itself,
// or neighbours that do not touch, so j > i drops self and mirrored pairs and the two overlap
// tests drop the rest. A pair is therefore found only if the query for its lower index reports the
// higher one.
Pairs ThroughGrid(const std::vector<WorldShape>& shapes, float cellSize, float reach) {
    std::vector<Aabb> bounds;
    for (const WorldShape& s : shapes) bounds.push_back(BoundsOf(s));
    SpatialGrid grid(cellSize);
    grid.Build(bounds.data(), bounds.size(), 0, reach);
    Pairs out;
    for (std::uint32_t i = 0; i < shapes.size(); ++i)
        grid.Query(bounds[i], [&](std::uint32_t j) {
            if (j > i && AabbOverlap(bounds[i], bounds[j]) && Overlap(shapes[i], shapes[j]))
                out.insert({i, j});
        });
    return out;
}

TEST(SpatialGrid, SameContactsAsBruteForceOnRandomLayouts) {
    struct Layout {
        unsigned seed;
        int count;
        float spread, cellSize;
        float reach = 0.0f;   // boxes up to this wide look in the cell of their low corner
        float offset = 0.0f;  // far from the origin, where rounding is coarse
    };
    // The rows vary cell size against spread: 50-wide cells put nearly everything together, while
    // 0.5 over a spread of 200 leaves most cells empty. At an offset of 65536, neighbouring floats
    // are 1/128 apart, so positions and cell borders are rounded visibly.
    const Layout layouts[] = {
        {1, 200, 15, 4},           {2, 200, 15, 0.5f},
        {3, 300, 40, 4},           {4, 120, 5, 4},
        {5, 200, 20, 50},          {6, 300, 200, 0.5f},  // sparse: cells go to the hash table
        {7, 300, 15, 4, 1.5f},     {8, 300, 15, 0.5f, 2.0f},
        {9, 300, 200, 0.5f, 1.5f}, {10, 300, 15, 1, 1.5f, 65536.0f},
    };
    for (const Layout& layout : layouts) {
        std::mt19937 rng(layout.seed);
        std::vector<WorldShape> shapes;
        for (int i = 0; i < layout.count; ++i)
            shapes.push_back(RandomShape(rng, layout.spread, layout.offset));
        // one huge volume that overflows the per-item cell limit
        shapes.push_back(MakeShape(BoxShape{
            {layout.offset, 0, layout.offset}, Quat(1, 0, 0, 0), {layout.spread, 0.3f, layout.spread}}));
        Pairs expected = BruteForce(shapes);
        // Without this check, two empty sets would agree and the row would prove nothing.
        EXPECT_FALSE(expected.empty()) << "seed " << layout.seed;
        EXPECT_EQ(ThroughGrid(shapes, layout.cellSize, layout.reach), expected) << "seed " << layout.seed;
    }
}

TEST(SpatialGrid, RebuildForgetsOldItems) {
    SpatialGrid grid(1.0f);
    std::vector<Aabb> first{{{0, 0, 0}, {0.5f, 0.5f, 0.5f}}, {{10, 0, 0}, {10.5f, 0.5f, 0.5f}}};
    grid.Build(first.data(), first.size());
    // The place near the origin is empty in the second build, so anything the query reports there
    // must be left over from the first.
    std::vector<Aabb> second{{{10, 0, 0}, {10.5f, 0.5f, 0.5f}}};
    grid.Build(second.data(), second.size());
    std::vector<std::uint32_t> seen;
    grid.Query(first[0], [&](std::uint32_t i) { seen.push_back(i); });
    EXPECT_TRUE(seen.empty());
}

TEST(SpatialGrid, BrokenAndHugeBoundsAreHandled) {
    const float inf = std::numeric_limits<float>::infinity();
    const float nan = std::numeric_limits<float>::quiet_NaN();
    std::vector<Aabb> items{
        {{0, 0, 0}, {1, 1, 1}}, {{-inf, 0, -inf}, {inf, 1, inf}}, {{nan, 0, nan}, {nan, 1, nan}}};
    SpatialGrid grid(1.0f);
    grid.Build(items.data(), items.size());
    std::set<std::uint32_t> seen;
    // The box lies well inside the first item's cell. The NaN item may or may not be reported; the
    // test makes no claim about index 2.
    grid.Query({{0.5f, 0, 0.5f}, {0.6f, 1, 0.6f}}, [&](std::uint32_t i) { seen.insert(i); });
    EXPECT_TRUE(seen.count(0));  // its cell
    EXPECT_TRUE(seen.count(1));  // the infinite one reaches every query
    seen.clear();
    grid.Query(items[2], [&](std::uint32_t i) { seen.insert(i); });  // a NaN query must not break
    EXPECT_TRUE(seen.count(1));
}

TEST(PairSet, BehavesAsASetOfUnorderedPairs) {
    PairSet set;
    std::set<std::uint64_t> model;
    std::mt19937 rng(7);
    // 200 values give 19900 unordered pairs, so 5000 draws bring some repeats, and for those
    // Insert must return false just as std::set does.
    for (int i = 0; i < 5000; ++i) {
        std::uint32_t a = rng() % 200, b = rng() % 200;
        // A pair needs two different members, so equal draws are skipped before a key is made.
        if (a == b) continue;
        std::uint64_t key = PairSet::Key(a, b);
        EXPECT_EQ(key, PairSet::Key(b, a));
        EXPECT_EQ(set.Insert(key), model.insert(key).second);
    }
    EXPECT_EQ(set.size(), model.size());
    std::set<std::uint64_t> listed;
    set.ForEach([&](std::uint64_t k) { listed.insert(k); });
    EXPECT_EQ(listed, model);
    set.Clear();
    EXPECT_EQ(set.size(), 0u);
    EXPECT_FALSE(set.Contains(*model.begin()));
}

// After a crowd the table stays large and later, smaller sets are cleared slot by slot: each
// round must hold exactly its own keys, none left over from the rounds before.
TEST(PairSet, SmallSetsAfterACrowdHoldOnlyTheirOwnKeys) {
    PairSet set;
    std::mt19937 rng(11);
    // Neighbouring numbers only: (0, 1), (1, 2) and so on up to (3999, 4000).
    for (std::uint32_t i = 0; i < 4000; ++i) set.Insert(PairSet::Key(i, i + 1));
    for (int round = 0; round < 50; ++round) {
        set.Clear();
        std::set<std::uint64_t> model;
        const int count = static_cast<int>(rng() % 300);
        for (int i = 0; i < count; ++i) {
            // One member comes from 0 to 59 and the other from 60 to 119, so they are never equal.
            // Of the crowd's keys only (59, 60) can turn up again, which is why finding (5, 6)
            // below would mean an old key survived Clear.
            const std::uint64_t key = PairSet::Key(rng() % 60, 60 + rng() % 60);
            EXPECT_EQ(set.Insert(key), model.insert(key).second);
        }
        std::set<std::uint64_t> listed;
        set.ForEach([&](std::uint64_t k) { listed.insert(k); });
        ASSERT_EQ(listed, model) << "round " << round;
        // Looks up sixty possible keys, present or not, so a lookup that stops too early is caught
        // as well as a stale entry.
        for (std::uint32_t a = 0; a < 60; ++a)
            ASSERT_EQ(set.Contains(PairSet::Key(a, 60 + a)), model.count(PairSet::Key(a, 60 + a)) == 1);
        ASSERT_FALSE(set.Contains(PairSet::Key(5, 6)));  // from the crowd
    }
}

}  // namespace
}  // namespace engine
