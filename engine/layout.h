// layout: rules that place a widget's children instead of their own hand-set rectangles.
//
// A LayoutGroup on an object places its active children by sibling order (moving a child first
// among its siblings moves it first on screen): a vertical group stacks them from the top, a
// horizontal one from the left, a grid fills rows of fixed cells. Padding keeps them off the
// group's edges, spacing apart. A child keeps the size of its own rectangle along the stacking
// axis; across it the group may stretch it. With `fitContent` the group's own rectangle grows or
// shrinks along the stacking axis to hold its children (a list in a scroll view).
//
// A ScrollRect marks a viewport: its children are clipped to it and can be dragged (or wheeled)
// up and down when they reach below it. A Widget marked `modal` takes every press on the
// screen while shown, so nothing under it reacts.
#pragma once

#include <string_view>
#include <vector>

#include "engine/component.h"
#include "engine/math.h"
#include "engine/widgets.h"

namespace engine {

struct Padding {
    float left = 0.0f;
    float right = 0.0f;
    float top = 0.0f;
    float bottom = 0.0f;
};

enum class LayoutAxis { Vertical, Horizontal, Grid };

class LayoutGroup : public ComponentOf<LayoutGroup> {
public:
    static constexpr std::string_view kTypeName = "LayoutGroup";
    LayoutAxis axis = LayoutAxis::Vertical;
    Padding padding;
    float spacing = 0.0f;
    Vec2 cellSize{100.0f, 100.0f};  // grid cells
    bool stretchAcross = false;     // children take the group's width (vertical) or height (horizontal)
    bool fitContent = false;        // the group's size along the axis follows its children
};

// A viewport whose content scrolls; see the banner.
class ScrollRect : public ComponentOf<ScrollRect> {
public:
    static constexpr std::string_view kTypeName = "ScrollRect";
};

// The rectangles of `childSizes` (in sibling order) inside the group's rectangle.
std::vector<ScreenRect> ArrangeChildren(const LayoutGroup& group, const ScreenRect& groupRect,
                                        const std::vector<Vec2>& childSizes);
// The group's rectangle once `fitContent` has applied: the same top-left corner, the length
// along the axis that holds the children.
ScreenRect FitGroupRect(const LayoutGroup& group, const ScreenRect& groupRect,
                        const std::vector<Vec2>& childSizes);

}  // namespace engine
