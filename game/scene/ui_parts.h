// ui_parts: small helpers the interface builders use to make panels, labels, buttons and sliders
// under a parent, laid out in pixels of a 1080x1920 portrait screen (y down).
#pragma once

#include <string>
#include <vector>

#include "engine/math.h"
#include "engine/object.h"
#include "engine/scene.h"
#include "engine/widgets.h"
#include "game/scene/interface_look.h"

namespace game::ui_parts {

// Where a widget sits in its parent: the parent's point `anchor` (0..1) plus `offset` pixels
// holds the widget's point `pivot`.
struct Place {
    engine::Vec2 offset{0.0f, 0.0f};
    engine::Vec2 size{100.0f, 100.0f};
    engine::Vec2 anchor{0.5f, 0.5f};
    engine::Vec2 pivot{0.5f, 0.5f};
};

// A place anchored at the parent's top centre, measured downwards.
inline Place Top(engine::Vec2 offset, engine::Vec2 size) {
    return {offset, size, {0.5f, 0.0f}, {0.5f, 0.0f}};
}

// Untinted: an image drawn in its own colors, a text in plain white.
inline constexpr engine::Color kWhite{1.0f, 1.0f, 1.0f, 1.0f};

// How a button's caption is drawn: the caption object's name, its font size and color, and
// whether an empty caption still gets its (empty) caption object.
struct CaptionStyle {
    const char* objectName = "Text";
    int fontSize = Look().captionSize;
    engine::Color color = Look().text;
    bool keepEmpty = true;
};

// A layout rectangle with nothing drawn.
engine::GameObject& Group(engine::Scene& scene, engine::GameObject& parent, std::string name,
                          const Place& place);
// A rectangle drawn in one color.
engine::Image& Panel(engine::Scene& scene, engine::GameObject& parent, std::string name, const Place& place,
                     engine::Color color);
engine::Text& Label(engine::Scene& scene, engine::GameObject& parent, std::string name, std::string text,
                    const Place& place, int fontSize,
                    engine::TextAnchor alignment = engine::TextAnchor::MiddleCenter,
                    engine::Color color = Look().text);
// A colored button with a centred caption, bound to an operation of `target` (skipped if null).
engine::Button& Button(engine::Scene& scene, engine::GameObject& parent, std::string name,
                       std::string caption, const Place& place, engine::Color color,
                       engine::Component* target, std::string operation);
// The same button with no binding yet, its caption drawn in `style`.
engine::Button& BareButton(engine::Scene& scene, engine::GameObject& parent, std::string name,
                           std::string caption, const Place& place, engine::Color color,
                           const CaptionStyle& style = {});
// Adds a binding of the button to an operation of `target` with its arguments; skipped if null.
void Bind(engine::Button& button, engine::Component* target, std::string operation,
          std::vector<std::string> args = {});
// A white text field limited to `characterLimit` characters, showing `hint` while empty.
engine::InputField& Field(engine::Scene& scene, engine::GameObject& parent, std::string name,
                          std::string hint, const Place& place, int characterLimit);
// A slider with its range, a caption above it.
engine::Slider& Slider(engine::Scene& scene, engine::GameObject& parent, std::string name,
                       std::string caption, const Place& place, float minValue, float maxValue);

}  // namespace game::ui_parts
