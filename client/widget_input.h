// widget_input: routes the pointer, typed text and keys between the interface and the world.
//
// A press that lands on a screen widget belongs to the interface: a button clicks when the
// pointer is released over the same button, a slider follows the pointer while held, an input
// field takes the keyboard focus. Any other press goes to the scene's input (taps, drags of
// the camera) and so do its moves and its release, wherever they happen. Positions are scene
// pixels (see view_mapping).
#pragma once

#include <string_view>
#include <vector>

#include "client/widget_layout.h"
#include "engine/input.h"
#include "engine/ref.h"

namespace client {

class WidgetInput {
public:
    explicit WidgetInput(engine::Input& sceneInput) : sceneInput_(sceneInput) {}

    // Scroll views follow a drag: a press inside one that moves further than kDragThreshold up or
    // down scrolls its content with the pointer and presses nothing. The regions are those the
    // last layout found; both must outlive this input.
    static constexpr float kDragThreshold = 24.0f;  // scene pixels
    void SetScrolling(ScrollState* scroll, const std::vector<ScrollRegion>* regions) {
        scroll_ = scroll;
        regions_ = regions;
    }
    bool dragging() const { return dragging_; }

    void PointerDown(const std::vector<WidgetItem>& items, engine::Vec2 p);
    void PointerMove(const std::vector<WidgetItem>& items, engine::Vec2 p);
    void PointerUp(const std::vector<WidgetItem>& items, engine::Vec2 p);
    // Typed text goes to the focused input field, else to the scene.
    void TypeText(std::string_view text);
    // Backspace and Return edit the focused field; every key also reaches the scene.
    void KeyDown(engine::KeyCode key);
    void KeyUp(engine::KeyCode key);

    // The field being typed into, or null.
    engine::InputField* focusedField() const;
    // The button or slider held down by the pointer, or null.
    engine::Component* pressedWidget() const { return pressed_.Get(); }
    // Whether the pointer's current press belongs to the world.
    bool worldPressed() const { return worldPressed_; }

private:
    void Unfocus();

    engine::Input& sceneInput_;
    engine::Ref<engine::Component> pressed_;
    engine::ScreenRect pressedRect_;
    engine::Ref<engine::Component> focused_;
    bool worldPressed_ = false;
    // ---- dragging a scroll view
    bool InScrollRegion(engine::Vec2 p) const;
    ScrollState* scroll_ = nullptr;
    const std::vector<ScrollRegion>* regions_ = nullptr;
    bool dragCandidate_ = false;
    bool dragging_ = false;
    engine::Vec2 dragStart_{0.0f};
    float dragLastY_ = 0.0f;
};

}  // namespace client
