// view_mapping: see the header.
#include "client/view_mapping.h"

#include <algorithm>
#include <cmath>

namespace client {

// Fits the reference portrait shape into the window and converts points between window pixels and
// scene units. FitViewport makes the rectangle that the other functions take, and WindowToScene
// and SceneToWindow undo each other while it has a size. The left and top edges count as inside,
// the right and bottom ones do not.
bool Viewport::Contains(engine::Vec2 p) const {
    return p.x >= static_cast<float>(x) && p.y >= static_cast<float>(y) &&
           p.x < static_cast<float>(x + width) && p.y < static_cast<float>(y + height);
}

Viewport FitViewport(int windowWidth, int windowHeight) {
    Viewport v;
    if (windowWidth <= 0 || windowHeight <= 0) return v;
    const float aspect = kReferenceWidth / kReferenceHeight;
    // Full height unless that would be wider than the window.
    int width = static_cast<int>(std::lround(static_cast<float>(windowHeight) * aspect));
    int height = windowHeight;
    // With an aspect of 0.5, a 400 by 1000 window first asks for width 500, so it becomes 400 by
    // 800 with 100 pixels above and below.
    if (width > windowWidth) {
        width = windowWidth;
        height =
            std::min(windowHeight, static_cast<int>(std::lround(static_cast<float>(windowWidth) / aspect)));
    }
    v.width = std::max(width, 1);
    v.height = std::max(height, 1);
    // An odd spare pixel goes to the right or the bottom.
    v.x = (windowWidth - v.width) / 2;
    v.y = (windowHeight - v.height) / 2;
    return v;
}

engine::Vec2 WindowToScene(const Viewport& viewport, engine::Vec2 p) {
    // A viewport without a size maps every point to the origin instead of dividing by zero.
    if (viewport.width <= 0 || viewport.height <= 0) return {0.0f, 0.0f};
    return {(p.x - static_cast<float>(viewport.x)) * kReferenceWidth / static_cast<float>(viewport.width),
            (p.y - static_cast<float>(viewport.y)) * kReferenceHeight / static_cast<float>(viewport.height)};
}

engine::Vec2 SceneToWindow(const Viewport& viewport, engine::Vec2 p) {
    return {static_cast<float>(viewport.x) + p.x * static_cast<float>(viewport.width) / kReferenceWidth,
            static_cast<float>(viewport.y) + p.y * static_cast<float>(viewport.height) / kReferenceHeight};
}

engine::ScreenRect SceneRectToWindow(const Viewport& viewport, const engine::ScreenRect& rect) {
    return {SceneToWindow(viewport, rect.min), SceneToWindow(viewport, rect.max)};
}

}  // namespace client
