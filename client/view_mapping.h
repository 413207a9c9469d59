// view_mapping: where the game's portrait view sits in the window, and the conversions between
// window pixels and scene pixels.
//
// The scene keeps its 1080x1920 reference screen (scene.SetScreenSize is never called): the
// client letterboxes a 9:16 view into whatever size the window has and maps every pointer
// position into that reference space, so taps, camera rays and widget rectangles all speak
// the same pixels whatever the window size. Both spaces have their origin at the top left,
// y growing downwards.
#pragma once

#include "engine/math.h"
#include "engine/widgets.h"

namespace client {

inline constexpr float kReferenceWidth = 1080.0f;
inline constexpr float kReferenceHeight = 1920.0f;

// The largest rectangle of the reference aspect centred in the window (window pixels).
struct Viewport {
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;

    // Window pixels per scene pixel.
    float scale() const { return width > 0 ? static_cast<float>(width) / kReferenceWidth : 0.0f; }
    bool Contains(engine::Vec2 windowPixel) const;
};

Viewport FitViewport(int windowWidth, int windowHeight);

engine::Vec2 WindowToScene(const Viewport& viewport, engine::Vec2 windowPixel);
engine::Vec2 SceneToWindow(const Viewport& viewport, engine::Vec2 scenePixel);
// A rectangle of scene pixels (a widget's) in window pixels.
engine::ScreenRect SceneRectToWindow(const Viewport& viewport, const engine::ScreenRect& rect);

}  // namespace client
