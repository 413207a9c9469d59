// Layout groups: children placed by sibling order with padding and spacing, stretched across on
// request, grids filling rows, and a group fitting its content.
#include "engine/layout.h"

#include <gtest/gtest.h>

#include <vector>

namespace engine {
namespace {

struct Arranged {
    LayoutAxis axis;
    Padding padding;
    float spacing;
    bool stretch;
    std::vector<Vec2> sizes;
    std::vector<ScreenRect> expected;
};

TEST(LayoutGroup, PlacesChildrenBySiblingOrder) {
    const ScreenRect group{{100.0f, 200.0f}, {500.0f, 700.0f}};  // 400 x 500
    const Arranged cases[] = {
        // A column from the top, narrower children centred across it.
        {LayoutAxis::Vertical,
         {10, 10, 20, 0},
         5.0f,
         false,
         {{380, 50}, {200, 30}},
         {{{110, 220}, {490, 270}}, {{200, 275}, {400, 305}}}},
        // Stretched across: every child takes the inner width.
        {LayoutAxis::Vertical,
         {10, 30, 0, 0},
         0.0f,
         true,
         {{50, 40}, {50, 60}},
         {{{110, 200}, {470, 240}}, {{110, 240}, {470, 300}}}},
        // A row from the left, centred down the group's inner height.
        {LayoutAxis::Horizontal,
         {20, 0, 0, 0},
         10.0f,
         false,
         {{100, 100}, {50, 500}},
         {{{120, 400}, {220, 500}}, {{230, 200}, {280, 700}}}},
    };
    for (const Arranged& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.axis));
        LayoutGroup layout;
        layout.axis = c.axis;
        layout.padding = c.padding;
        layout.spacing = c.spacing;
        layout.stretchAcross = c.stretch;
        const std::vector<ScreenRect> rects = ArrangeChildren(layout, group, c.sizes);
        ASSERT_EQ(rects.size(), c.expected.size());
        for (std::size_t i = 0; i < rects.size(); ++i) {
            EXPECT_EQ(rects[i].min, c.expected[i].min) << i;
            EXPECT_EQ(rects[i].max, c.expected[i].max) << i;
        }
    }
}

TEST(LayoutGroup, GridFillsRowsOfCells) {
    LayoutGroup grid;
    grid.axis = LayoutAxis::Grid;
    grid.cellSize = {100.0f, 50.0f};
    grid.spacing = 10.0f;
    // 320 wide: three cells of 100 with two gaps of 10 fit, a fourth does not.
    const std::vector<ScreenRect> rects =
        ArrangeChildren(grid, {{0.0f, 0.0f}, {320.0f, 400.0f}}, std::vector<Vec2>(4, Vec2{1.0f}));
    ASSERT_EQ(rects.size(), 4u);
    EXPECT_EQ(rects[2].min, Vec2(220.0f, 0.0f));
    EXPECT_EQ(rects[3].min, Vec2(0.0f, 60.0f));
    EXPECT_EQ(rects[3].max, Vec2(100.0f, 110.0f));
}

TEST(LayoutGroup, FittingTheContentFollowsTheChildren) {
    LayoutGroup list;
    list.padding = {0, 0, 10, 15};
    list.spacing = 5.0f;
    const ScreenRect group{{0.0f, 100.0f}, {300.0f, 120.0f}};
    // Without fitting the rectangle stays as it is.
    EXPECT_EQ(FitGroupRect(list, group, {{10, 40}, {10, 40}}).max.y, 120.0f);
    list.fitContent = true;
    EXPECT_EQ(FitGroupRect(list, group, {{10, 40}, {10, 40}}).max.y, 100.0f + 10 + 40 + 5 + 40 + 15);
    EXPECT_EQ(FitGroupRect(list, group, {}).max.y, 100.0f + 10 + 15);  // empty: the padding only
}

}  // namespace
}  // namespace engine
