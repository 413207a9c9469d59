// ui_parts: see the header.
#include "game/scene/ui_parts.h"

#include <utility>

namespace game::ui_parts {
namespace {

template <class W>
W& AddPlaced(engine::GameObject& object, const Place& place) {
    W& widget = object.AddComponent<W>();
    widget.rect.anchor = place.anchor;
    widget.rect.pivot = place.pivot;
    widget.rect.offset = place.offset;
    widget.rect.size = place.size;
    return widget;
}

constexpr int kButtonFontSize = 40;
constexpr int kSliderCaptionFontSize = 36;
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
    engine::Image& background = Panel(scene, parent, std::move(name), place, color);
    engine::GameObject& object = background.gameObject();
    engine::Button& button = AddPlaced<engine::Button>(object, place);
    if (target != nullptr) button.onClick.AddBinding({target, std::move(operation), {}});
    Label(scene, object, "Text", std::move(caption), {{0.0f, 0.0f}, place.size}, kButtonFontSize);
    return button;
}

engine::Slider& Slider(engine::Scene& scene, engine::GameObject& parent, std::string name,
                       std::string caption, const Place& place, float minValue, float maxValue) {
    engine::GameObject& object = scene.CreateGameObject(std::move(name), &parent);
    engine::Slider& slider = AddPlaced<engine::Slider>(object, place);
    slider.minValue = minValue;
    slider.maxValue = maxValue;
    Label(scene, object, "Caption", std::move(caption),
          {{0.0f, -8.0f}, {place.size.x, kSliderCaptionHeight}, {0.5f, 0.0f}, {0.5f, 1.0f}},
          kSliderCaptionFontSize);
    return slider;
}

}  // namespace game::ui_parts
