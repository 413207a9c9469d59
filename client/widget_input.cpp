// widget_input: see the header.
#include "client/widget_input.h"

#include <cmath>

#include "engine/widgets.h"

namespace client {

// Splits pointer, text and key events between the laid-out widgets and the scene's input.
// PointerDown settles who owns the press: the world, a field's focus, or a held button or slider,
// with a possible scroll drag noted beside it. PointerMove and PointerUp then act on that stored
// state. Focus outlasts the press and steers TypeText and KeyDown until Return or a press
// elsewhere ends it.
engine::InputField* WidgetInput::focusedField() const {
    return dynamic_cast<engine::InputField*>(focused_.Get());
}

void WidgetInput::Unfocus() {
    if (engine::InputField* field = focusedField()) field->EndEdit();
    focused_.Reset();
}

bool WidgetInput::InScrollRegion(engine::Vec2 p) const {
    if (scroll_ == nullptr || regions_ == nullptr) return false;
    for (const ScrollRegion& region : *regions_)
        if (region.panel && region.rect.Contains(p)) return true;
    return false;
}

void WidgetInput::PointerDown(const std::vector<WidgetItem>& items, engine::Vec2 p) {
    const HitResult hit = HitTest(items, p);
    dragging_ = false;
    dragCandidate_ = hit.overInterface && InScrollRegion(p);
    dragStart_ = p;
    dragLastY_ = p.y;
    engine::Component* target =
        hit.item >= 0 ? items[static_cast<std::size_t>(hit.item)].widget.Get() : nullptr;
    // A press on the field already in focus keeps its edit open; a press on anything else, the
    // world included, ends it first.
    if (target == nullptr || target != focused_.Get()) Unfocus();
    if (!hit.overInterface) {
        worldPressed_ = true;
        sceneInput_.PointerDown(p.x, p.y);
        return;
    }
    if (target == nullptr) return;  // a picture or caption with nothing to press under it
    const WidgetItem& item = items[static_cast<std::size_t>(hit.item)];
    if (item.kind == WidgetKind::InputField) {
        if (auto* field = dynamic_cast<engine::InputField*>(target);
            field != nullptr && field->IsInteractive())
            focused_ = engine::Ref<engine::Component>(target);
        return;
    }
    pressed_ = engine::Ref<engine::Component>(target);
    // Kept from the press, so a held slider measures the pointer against the same rectangle even
    // if a later layout moves it.
    pressedRect_ = item.rect;
    if (auto* slider = dynamic_cast<engine::Slider*>(target))
        slider->Slide(SliderValueAt(*slider, pressedRect_, p.x));
}

void WidgetInput::PointerMove(const std::vector<WidgetItem>& items, engine::Vec2 p) {
    // A held slider keeps the pointer, so dragging it inside a scroll panel never scrolls.
    if (dragCandidate_ && !dynamic_cast<engine::Slider*>(pressed_.Get())) {
        if (!dragging_ && std::abs(p.y - dragStart_.y) > kDragThreshold) {
            dragging_ = true;
            pressed_.Reset();  // a drag presses nothing
        }
        if (dragging_) {
            // Content follows the pointer: moving it up scrolls further down the list.
            scroll_->Scroll(*regions_, dragStart_, dragLastY_ - p.y);
            // Updated only while scrolling, so the first step includes the distance spent reaching
            // the threshold: pressed at y 500, moved to 490 and then 470, it scrolls by 30.
            dragLastY_ = p.y;
            return;
        }
    }
    if (auto* slider = dynamic_cast<engine::Slider*>(pressed_.Get())) {
        slider->Slide(SliderValueAt(*slider, pressedRect_, p.x));
        return;
    }
    if (pressed_) return;
    // With nothing held, hover moves reach the scene only where no screen widget covers the point.
    if (worldPressed_ || !HitTest(items, p).overInterface) sceneInput_.PointerMove(p.x, p.y);
}

void WidgetInput::PointerUp(const std::vector<WidgetItem>& items, engine::Vec2 p) {
    dragCandidate_ = false;
    if (dragging_) {
        dragging_ = false;
        // Crossing the threshold already dropped the pressed widget, so the release clicks
        // nothing.
        return;
    }
    if (worldPressed_) {
        worldPressed_ = false;
        sceneInput_.PointerUp(p.x, p.y);
        return;
    }
    engine::Component* pressed = pressed_.Get();
    // Cleared before Click, so whatever the click runs no longer sees the button as held.
    pressed_.Reset();
    auto* button = dynamic_cast<engine::Button*>(pressed);
    if (button == nullptr) return;
    const HitResult hit = HitTest(items, p);
    if (hit.item >= 0 && items[static_cast<std::size_t>(hit.item)].widget.Get() == button) button->Click();
}

void WidgetInput::TypeText(std::string_view text) {
    if (engine::InputField* field = focusedField()) {
        field->Type(text);
        return;
    }
    sceneInput_.TypeText(std::string(text));
}

void WidgetInput::KeyDown(engine::KeyCode key) {
    if (engine::InputField* field = focusedField()) {
        if (key == engine::KeyCode::Backspace) field->Backspace();
        if (key == engine::KeyCode::Return) {
            field->EndEdit();
            focused_.Reset();
        }
    }
    if (key != engine::KeyCode::None) sceneInput_.KeyDown(key);
}

void WidgetInput::KeyUp(engine::KeyCode key) {
    if (key != engine::KeyCode::None) sceneInput_.KeyUp(key);
}

}  // namespace client
