// widgets: interface components (texts, images, buttons, sliders, input fields, outlines,
// canvases) carried by scene objects, with the layout data the client draws them from.
//
// The game sets texts, colors and active flags; client/ draws the tree and the console reads
// and drives it (Click, SetValue, TypeText). Scene bindings name an operation of a target
// component and are called through the OperationRegistry, so a button and the console's
// `call` do the same thing. Events passing a value (sliders, input fields) append it as the
// last argument of each binding.
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/component.h"
#include "engine/math.h"
#include "engine/ref.h"

namespace engine {

// ---- layout

// Where a widget sits inside its parent's rectangle (pixels, y down).
struct RectLayout {
    Vec2 anchor{0.5f, 0.5f};   // point of the parent rect, 0..1 on each axis
    Vec2 pivot{0.5f, 0.5f};    // point of this rect placed at anchor + offset
    Vec2 offset{0.0f, 0.0f};   // pixels
    Vec2 size{100.0f, 30.0f};  // pixels
};

struct ScreenRect {
    Vec2 min{0.0f};
    Vec2 max{0.0f};
    bool Contains(Vec2 p) const { return p.x >= min.x && p.x <= max.x && p.y >= min.y && p.y <= max.y; }
};

// The rectangle a layout takes inside a parent rectangle.
ScreenRect PlaceRect(const RectLayout& layout, const ScreenRect& parent);

class Widget : public Component {
public:
    RectLayout rect;
    // While shown, takes every press on the screen: nothing drawn under it reacts (see layout).
    bool modal = false;
};

// ---- events

struct Binding {
    Ref<Component> target;
    std::string operation;
    std::vector<std::string> args;
};

// A widget's event: scene bindings (by operation name) and code listeners.
template <class... Args>
class WidgetEvent {
public:
    using Listener = std::function<void(Args...)>;

    void AddListener(Listener listener) { listeners_.push_back(std::move(listener)); }
    void AddBinding(Binding binding) { bindings_.push_back(std::move(binding)); }
    void RemoveAllListeners() { listeners_.clear(); }
    void RemoveAllBindings() { bindings_.clear(); }
    const std::vector<Binding>& bindings() const { return bindings_; }
    std::size_t listenerCount() const { return listeners_.size(); }

    // Calls every binding then every listener. A binding whose target is gone or whose call
    // fails is logged as a warning and skipped. Returns how many bindings failed.
    int Invoke(Args... args) const;

private:
    std::vector<Binding> bindings_;
    std::vector<Listener> listeners_;
};

// ---- components

class Canvas : public ComponentOf<Canvas, Widget> {
public:
    static constexpr std::string_view kTypeName = "Canvas";
    bool worldSpace = false;
    int sortingOrder = 0;
};

// A plain layout rectangle (panels and groups with nothing drawn of their own).
class RectTransform : public ComponentOf<RectTransform, Widget> {
public:
    static constexpr std::string_view kTypeName = "RectTransform";
};

enum class TextAnchor {
    UpperLeft,
    UpperCenter,
    UpperRight,
    MiddleLeft,
    MiddleCenter,
    MiddleRight,
    LowerLeft,
    LowerCenter,
    LowerRight
};

class Text : public ComponentOf<Text, Widget> {
public:
    static constexpr std::string_view kTypeName = "Text";
    std::string text;
    Color color{0.0f, 0.0f, 0.0f, 1.0f};
    int fontSize = 14;
    TextAnchor alignment = TextAnchor::MiddleCenter;
    // Fitting (see engine/text_fit): a text too wide or too tall for its rectangle shrinks down to
    // minFontSize (0: kDefaultMinShare of fontSize), then ends in an ellipsis. Lines break only
    // between words, and only when `wrap` is set.
    static constexpr float kDefaultMinShare = 0.6f;
    bool wrap = false;
    int minFontSize = 0;
    int MinFontSize() const;
};

class Image : public ComponentOf<Image, Widget> {
public:
    static constexpr std::string_view kTypeName = "Image";
    Color color{1.0f, 1.0f, 1.0f, 1.0f};
    std::string sprite;       // name of the picture the client draws; empty: a plain rectangle
    float fillAmount = 1.0f;  // 0..1, share of the picture drawn
};

class Outline : public ComponentOf<Outline> {
public:
    static constexpr std::string_view kTypeName = "Outline";
    Color effectColor{0.0f, 0.0f, 0.0f, 0.5f};
    Vec2 effectDistance{1.0f, -1.0f};
};

class Selectable : public Widget {
public:
    bool interactable = true;
    // Interactable, enabled and active in the hierarchy.
    bool IsInteractive() const;
};

class Button : public ComponentOf<Button, Selectable> {
public:
    static constexpr std::string_view kTypeName = "Button";
    WidgetEvent<> onClick;
    // What a press does: runs onClick when interactive. Returns whether it ran.
    bool Click();
};

class Slider : public ComponentOf<Slider, Selectable> {
public:
    static constexpr std::string_view kTypeName = "Slider";
    float minValue = 0.0f;
    float maxValue = 1.0f;
    bool wholeNumbers = false;
    WidgetEvent<float> onValueChanged;

    float value() const { return value_; }
    float normalizedValue() const;
    // Clamps (and rounds with wholeNumbers); notifies when the value changed.
    void SetValue(float value);
    void SetValueWithoutNotify(float value);
    // What a drag by the player does: SetValue when interactive. Returns whether it ran.
    bool Slide(float value);

private:
    float Constrain(float value) const;
    float value_ = 0.0f;
};

class InputField : public ComponentOf<InputField, Selectable> {
public:
    static constexpr std::string_view kTypeName = "InputField";
    int characterLimit = 0;  // in characters (UTF-8 code points); 0 means no limit
    WidgetEvent<const std::string&> onValueChanged;
    WidgetEvent<const std::string&> onEndEdit;

    const std::string& text() const { return text_; }
    // Sets the text (cut to the limit); notifies onValueChanged when it changed.
    void SetText(std::string text);
    void SetTextWithoutNotify(std::string text);
    // What the player's typing does, when interactive: appends, removes the last character,
    // finishes editing (onEndEdit). Each returns whether it ran.
    bool Type(std::string_view typed);
    bool Backspace();
    bool EndEdit();

private:
    std::string Limit(std::string text) const;
    std::string text_;
};

}  // namespace engine
