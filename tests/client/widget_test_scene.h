// A small interface for the widget tests: a reference-size canvas with a panel holding a
// button (picture + caption child), a slider and an input field, and a counter of clicks.
#pragma once

#include <string>

#include "client/scene_walk.h"
#include "client/widget_layout.h"
#include "engine/object.h"
#include "engine/scene.h"
#include "engine/widgets.h"

namespace client {

// Builds the shared interface in a running scene and turns it into a list of laid-out widgets on
// request. Place adds a widget component to an object and sets its anchor and size; the
// constructor uses it from the canvas down, then starts play. Tests change the objects through the
// stored pointers, which the scene owns, and call Layout to see the effect.
template <class W>
W& Place(engine::GameObject& object, engine::Vec2 anchor, engine::Vec2 size) {
    auto& widget = object.AddComponent<W>();
    widget.rect.anchor = anchor;
    widget.rect.size = size;
    return widget;
}

struct WidgetTestScene {
    WidgetTestScene() {
        canvasObject = &scene.CreateGameObject("Canvas");
        Place<engine::Canvas>(*canvasObject, {0.5f, 0.5f}, {1080.0f, 1920.0f});
        panel = &scene.CreateGameObject("Panel", canvasObject);
        Place<engine::Image>(*panel, {0.5f, 0.5f}, {800.0f, 1000.0f});  // 140..940 x 460..1460
        auto& buttonObject = scene.CreateGameObject("Button", panel);
        // An anchor is a fraction of the parent's rectangle: 460 + 0.1 * 1000 = 560. Picture and
        // button are separate components with a rect each, so both get the same placement.
        Place<engine::Image>(buttonObject, {0.5f, 0.1f}, {400.0f, 100.0f});  // centre (540, 560)
        button = &Place<engine::Button>(buttonObject, {0.5f, 0.1f}, {400.0f, 100.0f});
        // The listeners capture this, so the struct must stay where it was built; a copy's clicks
        // would be counted in the original.
        button->onClick.AddListener([this] { ++clicks; });
        auto& caption = scene.CreateGameObject("Text", &buttonObject);
        Place<engine::Text>(caption, {0.5f, 0.5f}, {300.0f, 60.0f}).text = "Play";
        auto& sliderObject = scene.CreateGameObject("Slider", panel);
        slider = &Place<engine::Slider>(sliderObject, {0.5f, 0.5f}, {600.0f, 40.0f});  // 240..840 at y 960
        slider->maxValue = 10.0f;
        auto& fieldObject = scene.CreateGameObject("Field", panel);
        field = &Place<engine::InputField>(fieldObject, {0.5f, 0.8f}, {600.0f, 80.0f});  // centre (540, 1260)
        field->onEndEdit.AddListener([this](const std::string& text) { ended = text; });
        scene.BeginPlay();
    }

    std::vector<WidgetItem> Layout() {
        // The walk is repeated on each call, so objects added, hidden or disabled since the last
        // one are taken into account.
        WalkScene(scene, list);
        std::vector<WidgetItem> items;
        LayoutWidgets(list, {}, items);
        return items;
    }

    engine::Scene scene;
    SceneDrawList list;
    engine::GameObject* canvasObject = nullptr;
    engine::GameObject* panel = nullptr;
    engine::Button* button = nullptr;
    engine::Slider* slider = nullptr;
    engine::InputField* field = nullptr;
    int clicks = 0;
    std::string ended;
};

}  // namespace client
