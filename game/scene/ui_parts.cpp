// ui_parts: see the header.
#include "game/scene/ui_parts.h"

#include <utility>

namespace game::ui_parts {
namespace {

// Builds interface widgets by creating a child object under a given parent, attaching components
// to it and filling in their text, color or range. AddPlaced does the shared part, copying a Place
// into the component's own rect, so two components on one object must each be given it. The larger
// builders stack on the smaller ones: Button picks a caption style and hands over to BareButton,
// which puts a button component on the object made by Panel and adds a Label child. Bind comes
// last, once the button exists.
template <class W>
W& AddPlaced(engine::GameObject& object, const Place& place) {
    W& widget = object.AddComponent<W>();
    widget.rect.anchor = place.anchor;
    widget.rect.pivot = place.pivot;
    widget.rect.offset = place.offset;
    widget.rect.size = place.size;
    return widget;
}

// Pixels of height kept for the caption box above a slider; its width follows the slider's.
constexpr float kSliderCaptionHeight = 60.0f;

}  // namespace

engine::GameObject& Group(engine::Scene& scene, engine::GameObject& parent, std::string name,
                          const Place& place) {
    engine::GameObject& object = scene.CreateGameObject(std::move(name), &parent);
    AddPlaced<engine::RectTransform>(object, place);
    return object;
}

engine::Image& Panel(engine::Scene& scene, engine::GameObject& parent, std::string name, const Place& place,
                     engine::Color color) {
    engine::GameObject& object = scene.CreateGameObject(std::move(name), &parent);
    engine::Image& image = AddPlaced<engine::Image>(object, place);
    image.color = color;
    return image;
}

engine::Text& Label(engine::Scene& scene, engine::GameObject& parent, std::string name, std::string text,
                    const Place& place, int fontSize, engine::TextAnchor alignment, engine::Color color) {
    engine::GameObject& object = scene.CreateGameObject(std::move(name), &parent);
    engine::Text& label = AddPlaced<engine::Text>(object, place);
    label.text = std::move(text);
    label.fontSize = fontSize;
    label.alignment = alignment;
    label.color = color;
    return label;
}

engine::Button& Button(engine::Scene& scene, engine::GameObject& parent, std::string name,
                       std::string caption, const Place& place, engine::Color color,
                       engine::Component* target, std::string operation) {
    // A light button (the yellow ones) takes the dark caption, so white never sits on yellow.
    const float luminance = 0.2126f * color.r + 0.7152f * color.g + 0.0722f * color.b;
    CaptionStyle style;
    // Alpha plays no part in the weighing. A yellow of (1.0, 0.9, 0.1) gives about 0.86 and gets
    // the dark caption, while pure red gives 0.21 and keeps the style's default color.
    if (luminance > 0.6f) style.color = Look().textDark;
    engine::Button& button =
        BareButton(scene, parent, std::move(name), std::move(caption), place, color, style);
    Bind(button, target, std::move(operation));
    return button;
}

engine::Button& BareButton(engine::Scene& scene, engine::GameObject& parent, std::string name,
                           std::string caption, const Place& place, engine::Color color,
                           const CaptionStyle& style) {
    engine::Image& background = Panel(scene, parent, std::move(name), place, color);
    engine::GameObject& object = background.gameObject();
    // The button joins the background image on the same object and takes the same place, so the
    // two rects coincide.
    engine::Button& button = AddPlaced<engine::Button>(object, place);
    // The label is left out only when the caption is empty and keepEmpty is false. Its Place gives
    // just offset and size, so anchor and pivot stay at the centre and the label covers the whole
    // button.
    if (style.keepEmpty || !caption.empty())
        Label(scene, object, style.objectName, std::move(caption), {{0.0f, 0.0f}, place.size}, style.fontSize,
              engine::TextAnchor::MiddleCenter, style.color);
    return button;
}

void Bind(engine::Button& button, engine::Component* target, std::string operation,
          std::vector<std::string> args) {
    // Returning here lets Button pass on an optional target: the button is still built, just
    // without a binding.
    if (target == nullptr) return;
    button.onClick.AddBinding({target, std::move(operation), std::move(args)});
}

engine::InputField& Field(engine::Scene& scene, engine::GameObject& parent, std::string name,
                          std::string hint, const Place& place, int characterLimit) {
    engine::Image& background = Panel(scene, parent, std::move(name), place, Look().field);
    engine::GameObject& object = background.gameObject();
    engine::InputField& field = AddPlaced<engine::InputField>(object, place);
    field.characterLimit = characterLimit;
    Label(scene, object, "Placeholder", std::move(hint), {{0.0f, 0.0f}, place.size}, Look().hintSize,
          engine::TextAnchor::MiddleCenter, Look().textDim);
    return field;
}

engine::Slider& Slider(engine::Scene& scene, engine::GameObject& parent, std::string name,
                       std::string caption, const Place& place, float minValue, float maxValue) {
    engine::GameObject& object = scene.CreateGameObject(std::move(name), &parent);
    engine::Slider& slider = AddPlaced<engine::Slider>(object, place);
    slider.minValue = minValue;
    slider.maxValue = maxValue;
    // The caption's bottom centre hangs on the slider's top centre, moved up 8 pixels because y
    // runs down. With the 60-pixel height it covers -68 to -8 from the slider's top edge, so a
    // layout needs that strip free above the slider.
    Label(scene, object, "Caption", std::move(caption),
          {{0.0f, -8.0f}, {place.size.x, kSliderCaptionHeight}, {0.5f, 0.0f}, {0.5f, 1.0f}},
          Look().labelSize);
    return slider;
}

}  // namespace game::ui_parts
