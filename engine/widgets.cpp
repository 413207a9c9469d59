// widgets: layout placement, widget events through the operation registry, and the
// behaviour of buttons, sliders and input fields.
#include "engine/widgets.h"

#include <algorithm>
#include <cmath>

#include "engine/log.h"
#include "engine/operations.h"

namespace engine {
namespace {

// Places widget rectangles and turns presses, drags and typing into events. The player's entry
// points (Click, Slide, Type, Backspace, EndEdit) check IsInteractive first, while SetValue and
// SetText work regardless. The setters limit the new value, store it and fire the event only if it
// differs from the old one. Invoke then runs the scene bindings with the event's values as text,
// and after them the code listeners with the values themselves.
std::string ArgumentText(float value) {
    return detail::OperationArg<float>::Format(value);
}
std::string ArgumentText(const std::string& value) {
    return value;
}

bool IsContinuationByte(char c) {
    return (static_cast<unsigned char>(c) & 0xC0) == 0x80;
}

// Byte length of the first `limit` UTF-8 characters of the text.
std::size_t PrefixBytes(const std::string& text, int limit) {
    int characters = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        // Only bytes that start a character are counted, so the cut never splits one. For "aéb"
        // and a limit of 2 the result is 3, as é takes two bytes.
        if (IsContinuationByte(text[i])) continue;
        if (characters == limit) return i;
        ++characters;
    }
    return text.size();
}

}  // namespace

// ---- layout

ScreenRect PlaceRect(const RectLayout& layout, const ScreenRect& parent) {
    Vec2 anchorPoint = parent.min + layout.anchor * (parent.max - parent.min);
    // In a parent 200 wide with anchor and pivot 0.5, size 100 and no offset, the anchor point is
    // 100 and the rectangle runs from 50 to 150.
    Vec2 min = anchorPoint + layout.offset - layout.pivot * layout.size;
    return {min, min + layout.size};
}

int Text::MinFontSize() const {
    if (minFontSize > 0) return std::min(minFontSize, fontSize);
    // The default size 14 gives 14 * 0.6 = 8.4, rounded to 8; the result is at least 1.
    return std::max(1, static_cast<int>(std::lround(static_cast<float>(fontSize) * kDefaultMinShare)));
}

// ---- events

template <class... Args>
int WidgetEvent<Args...>::Invoke(Args... args) const {
    int failed = 0;
    for (const Binding& binding : bindings_) {
        Component* target = binding.target.Get();
        if (target == nullptr) {
            Log::Warning("Widget binding target is gone: " + binding.operation);
            ++failed;
            continue;
        }
        // Works on a copy, so the event's values do not pile up in the binding from one call to
        // the next.
        std::vector<std::string> callArgs = binding.args;
        (callArgs.push_back(ArgumentText(args)), ...);
        CallResult result = OperationRegistry::Instance().Call(*target, binding.operation, callArgs);
        if (!result.ok) {
            Log::Warning("Widget binding " + binding.operation + " failed: " + result.error);
            ++failed;
        }
    }
    // A listener may add or remove listeners: run the ones present when the event fired.
    std::vector<Listener> listeners = listeners_;
    for (const Listener& listener : listeners) listener(args...);
    return failed;
}

// Invoke is defined only in this source file, so an event with other argument types needs its own
// line here to link.
template class WidgetEvent<>;
template class WidgetEvent<float>;
template class WidgetEvent<const std::string&>;

// ---- selectables

bool Selectable::IsInteractive() const {
    return interactable && isActiveAndEnabled();
}

bool Button::Click() {
    if (!IsInteractive()) return false;
    onClick.Invoke();
    return true;
}

float Slider::Constrain(float value) const {
    // std::clamp requires low <= high; when maxValue is below minValue, the result is minValue.
    float high = std::max(minValue, maxValue);
    float v = std::clamp(value, minValue, high);
    return wholeNumbers ? std::round(v) : v;
}

float Slider::normalizedValue() const {
    return maxValue > minValue ? (value_ - minValue) / (maxValue - minValue) : 0.0f;
}

void Slider::SetValue(float value) {
    float v = Constrain(value);
    // Compared after limiting, so dragging further past the end of the range does not notify
    // again.
    if (v == value_) return;
    value_ = v;
    onValueChanged.Invoke(v);
}

void Slider::SetValueWithoutNotify(float value) {
    value_ = Constrain(value);
}

bool Slider::Slide(float value) {
    if (!IsInteractive()) return false;
    SetValue(value);
    return true;
}

std::string InputField::Limit(std::string text) const {
    if (characterLimit > 0) text.resize(PrefixBytes(text, characterLimit));
    return text;
}

void InputField::SetText(std::string text) {
    std::string limited = Limit(std::move(text));
    if (limited == text_) return;
    text_ = limited;
    // Passes the local copy, not text_: a listener that sets the text again would otherwise change
    // the string the later listeners receive.
    onValueChanged.Invoke(limited);
}

void InputField::SetTextWithoutNotify(std::string text) {
    text_ = Limit(std::move(text));
}

bool InputField::Type(std::string_view typed) {
    if (!IsInteractive()) return false;
    // Text over the limit is cut from the end; the call still returns true when nothing changed.
    SetText(text_ + std::string(typed));
    return true;
}

bool InputField::Backspace() {
    if (!IsInteractive()) return false;
    std::string shorter = text_;
    while (!shorter.empty() && IsContinuationByte(shorter.back())) shorter.pop_back();
    // The loop above removed the trailing bytes of the last character; this removes its first
    // byte.
    if (!shorter.empty()) shorter.pop_back();
    SetText(std::move(shorter));
    return true;
}

bool InputField::EndEdit() {
    if (!IsInteractive()) return false;
    // Copied for the same reason as in SetText: a listener may change text_ while the event runs.
    std::string text = text_;
    onEndEdit.Invoke(text);
    return true;
}

}  // namespace engine
