// layout: see the header.
#include "engine/layout.h"

#include <algorithm>
#include <cmath>

namespace engine {

// Turns a group's settings and its children's sizes into screen rectangles, one per child in the
// order given, and works out how long the group must be to hold them. FitGroupRect runs
// ArrangeChildren on the unfitted rectangle and measures how far the results reach. It moves only
// the right or bottom edge, which no child's position depends on for that axis, so arranging again
// in the fitted rectangle gives the same places.
std::vector<ScreenRect> ArrangeChildren(const LayoutGroup& group, const ScreenRect& groupRect,
                                        const std::vector<Vec2>& childSizes) {
    std::vector<ScreenRect> rects;
    rects.reserve(childSizes.size());
    const Padding& pad = group.padding;
    const Vec2 origin{groupRect.min.x + pad.left, groupRect.min.y + pad.top};
    // Padding wider than the group leaves zero room, not a negative width.
    const float innerWidth = std::max(0.0f, groupRect.max.x - groupRect.min.x - pad.left - pad.right);
    const float innerHeight = std::max(0.0f, groupRect.max.y - groupRect.min.y - pad.top - pad.bottom);
    switch (group.axis) {
        case LayoutAxis::Vertical: {
            float y = origin.y;
            for (const Vec2& size : childSizes) {
                // Without stretching, a child wider than the column sticks out equally on both
                // sides: 140 in 100 starts 20 left of the origin.
                const float width = group.stretchAcross ? innerWidth : size.x;
                // Narrower children sit in the middle of the column.
                const float x = origin.x + (innerWidth - width) * 0.5f;
                rects.push_back({{x, y}, {x + width, y + size.y}});
                y += size.y + group.spacing;
            }
            break;
        }
        case LayoutAxis::Horizontal: {
            float x = origin.x;
            for (const Vec2& size : childSizes) {
                const float height = group.stretchAcross ? innerHeight : size.y;
                const float y = origin.y + (innerHeight - height) * 0.5f;
                rects.push_back({{x, y}, {x + size.x, y + height}});
                x += size.x + group.spacing;
            }
            break;
        }
        case LayoutAxis::Grid: {
            const Vec2 cell = group.cellSize;
            // A row of n cells has n - 1 gaps, so one spacing is added first: width 320, cells of
            // 100 and spacing 10 give 330 / 110 = 3 columns.
            const int columns = std::max(
                1, static_cast<int>(std::floor((innerWidth + group.spacing) / (cell.x + group.spacing))));
            for (std::size_t i = 0; i < childSizes.size(); ++i) {
                const int column = static_cast<int>(i) % columns, row = static_cast<int>(i) / columns;
                const Vec2 min{origin.x + static_cast<float>(column) * (cell.x + group.spacing),
                               origin.y + static_cast<float>(row) * (cell.y + group.spacing)};
                rects.push_back({min, min + cell});
            }
            break;
        }
    }
    return rects;
}

ScreenRect FitGroupRect(const LayoutGroup& group, const ScreenRect& groupRect,
                        const std::vector<Vec2>& childSizes) {
    if (!group.fitContent) return groupRect;
    const std::vector<ScreenRect> rects = ArrangeChildren(group, groupRect, childSizes);
    ScreenRect fitted = groupRect;
    const Padding& pad = group.padding;
    if (group.axis == LayoutAxis::Horizontal) {
        // Starting from the padding, a group without children shrinks to its two paddings.
        float right = groupRect.min.x + pad.left;
        for (const ScreenRect& r : rects) right = std::max(right, r.max.x);
        fitted.max.x = right + pad.right;
    } else {
        // Grids also grow downwards, since their width decides the column count.
        float bottom = groupRect.min.y + pad.top;
        for (const ScreenRect& r : rects) bottom = std::max(bottom, r.max.y);
        fitted.max.y = bottom + pad.bottom;
    }
    return fitted;
}

}  // namespace engine
