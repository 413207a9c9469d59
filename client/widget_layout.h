// widget_layout: the widget tree of the canvases laid out flat, in drawing order, with each
// widget's rectangle in scene pixels (the 1080x1920 reference, y down), and the hit test the
// pointer goes through before anything reaches the world.
//
// A widget is placed by its own RectLayout inside its object's parent rectangle; an object's
// children are placed inside the rectangle of the object's first widget (or its parent's when
// it has none). Screen canvases fill the reference screen; a world-space canvas is centred on
// the point its object projects to, scaled by how far it is from the camera. Later items are
// drawn over earlier ones, so the topmost widget under the pointer is the last one hit. An input
// field's child named "Placeholder" (its hint) is left out while the field holds text.
#pragma once

#include <functional>
#include <optional>
#include <utility>
#include <vector>

#include "client/scene_walk.h"
#include "engine/ref.h"
#include "engine/widgets.h"

namespace client {

enum class WidgetKind { Image, Text, Button, Slider, InputField, Outline };

struct WidgetItem {
    WidgetKind kind = WidgetKind::Image;
    engine::Ref<engine::Component> widget;
    engine::ScreenRect rect;  // scene pixels
    float scale = 1.0f;       // text and borders: 1 on screen canvases, smaller for distant world ones
    bool worldSpace = false;
    engine::ScreenRect clip;  // the canvas's rectangle; nothing is drawn outside it
    bool modal = false;       // the widget takes every press on the screen while shown
};

// A world point in scene pixels and its distance along the view, or nothing when behind the camera.
struct Projected {
    engine::Vec2 pixel{0.0f};
    float depth = 0.0f;
};
using Projector = std::function<std::optional<Projected>(engine::Vec3 world)>;

// Distance at which a world-space canvas shows at its own size; nearer ones grow, farther shrink.
inline constexpr float kWorldCanvasReferenceDepth = 12.0f;
inline constexpr float kWorldCanvasMinScale = 0.2f;
inline constexpr float kWorldCanvasMaxScale = 1.5f;

// ---- scroll regions
//
// A panel whose children reach further below it than half its own height holds more than it
// shows: its children are clipped to it and scroll up by the panel's offset (the mouse wheel).

struct ScrollRegion {
    engine::Ref<engine::GameObject> panel;
    engine::ScreenRect rect;  // scene pixels
    float overflow = 0.0f;    // how far the content can scroll, in the panel's own pixels
};

class ScrollState {
public:
    // How far the panel's content is scrolled up (0 unless scrolled).
    float Offset(const engine::GameObject& panel) const;
    // Scrolls the innermost region under the point by `delta` (positive: content moves up).
    void Scroll(const std::vector<ScrollRegion>& regions, engine::Vec2 scenePixel, float delta);

private:
    std::vector<std::pair<engine::Ref<engine::GameObject>, float>> offsets_;
};

// World canvases first (under the interface), then screen canvases in sorting order.
// `project` may be empty when there is no camera: world canvases are skipped then. With
// `regions`, the scroll regions found are listed there (outer ones first).
void LayoutWidgets(const SceneDrawList& canvases, const Projector& project, std::vector<WidgetItem>& out,
                   const ScrollState* scroll = nullptr, std::vector<ScrollRegion>* regions = nullptr);

// The widget the pointer lands on: the topmost interactive one (button, slider, input field)
// on a screen canvas, and whether any screen widget covers the point (then the world gets no
// pointer). World-space canvases never block the world.
struct HitResult {
    int item = -1;  // index into the items, -1 for none
    bool overInterface = false;
};
HitResult HitTest(const std::vector<WidgetItem>& items, engine::Vec2 scenePixel);

// The value of a horizontal slider for a pointer at x inside its rectangle.
float SliderValueAt(const engine::Slider& slider, const engine::ScreenRect& rect, float x);

}  // namespace client
