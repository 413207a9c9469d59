// A scroll view dragged by touch or mouse: a list of buttons in a view shorter than it, laid out
// by a column that fits its content. A drag scrolls the list and presses nothing; a tap still
// presses; a modal panel over the list takes every press.
#include <gtest/gtest.h>

#include "client/scene_walk.h"
#include "client/widget_input.h"
#include "client/widget_layout.h"
#include "engine/layout.h"
#include "engine/scene.h"
#include "engine/widgets.h"

namespace client {
namespace {

template <class W>
W& Sized(engine::GameObject& object, engine::Vec2 size, engine::Vec2 anchor = {0.5f, 0.5f}) {
    auto& widget = object.AddComponent<W>();
    widget.rect.size = size;
    widget.rect.anchor = anchor;
    return widget;
}

class ScrollDrag : public ::testing::Test {
protected:
    ScrollDrag() {
        auto& canvas = scene.CreateGameObject("Canvas");
        Sized<engine::Canvas>(canvas, {1080.0f, 1920.0f});
        // The view: 400 high around the screen's middle (760..1160), rows of 100 stacked in it.
        view = &scene.CreateGameObject("View", &canvas);
        Sized<engine::Image>(*view, {800.0f, 400.0f});
        view->AddComponent<engine::ScrollRect>();
        auto& content = scene.CreateGameObject("Content", view);
        auto& rect = Sized<engine::RectTransform>(content, {800.0f, 10.0f}, {0.5f, 0.0f});
        rect.rect.pivot = {0.5f, 0.0f};
        content.AddComponent<engine::LayoutGroup>().fitContent = true;
        for (int i = 0; i < 8; ++i) {
            auto& row = scene.CreateGameObject("Row" + std::to_string(i), &content);
            Sized<engine::Image>(row, {800.0f, 100.0f});
            Sized<engine::Button>(row, {800.0f, 100.0f}).onClick.AddListener([this, i] { clicked = i; });
        }
        modal = &scene.CreateGameObject("Modal", &canvas);
        Sized<engine::Image>(*modal, {200.0f, 200.0f}, {0.5f, 0.1f}).modal = true;
        modal->SetActive(false);
        scene.BeginPlay();
        input.SetScrolling(&scroll, &regions);
        Layout();
    }
    void Layout() {
        WalkScene(scene, list);
        LayoutWidgets(list, {}, items, &scroll, &regions);
    }
    void Drag(engine::Vec2 from, engine::Vec2 to) {
        input.PointerDown(items, from);
        input.PointerMove(items, {from.x, (from.y + to.y) * 0.5f});
        input.PointerMove(items, to);
        input.PointerUp(items, to);
        Layout();
    }

    engine::Scene scene;
    engine::GameObject* view = nullptr;
    engine::GameObject* modal = nullptr;
    ScrollState scroll;
    std::vector<ScrollRegion> regions;
    SceneDrawList list;
    std::vector<WidgetItem> items;
    WidgetInput input{scene.input()};
    int clicked = -1;
};

TEST_F(ScrollDrag, TheListStacksBySiblingOrderAndOverflowsItsView) {
    ASSERT_EQ(regions.size(), 1u);
    EXPECT_FLOAT_EQ(regions[0].overflow, 400.0f);  // 8 rows of 100 in a view of 400
    // Moving a row first moves it to the top of the list on screen.
    scene.Find("Canvas/View/Content/Row5")->transform().SetAsFirstSibling();
    Layout();
    input.PointerDown(items, {540.0f, 800.0f});
    input.PointerUp(items, {540.0f, 800.0f});
    EXPECT_EQ(clicked, 5);
}

TEST_F(ScrollDrag, ADragScrollsAndPressesNothingWhileATapPresses) {
    Drag({540.0f, 1100.0f}, {540.0f, 900.0f});  // 200 up
    EXPECT_EQ(clicked, -1);
    EXPECT_FLOAT_EQ(scroll.Offset(*view), 200.0f);
    // Row 2 was at 960..1060; scrolled by 200 the row under 800 is row 2 (760..860).
    input.PointerDown(items, {540.0f, 800.0f});
    input.PointerUp(items, {540.0f, 800.0f});
    EXPECT_EQ(clicked, 2);
    // The drag stops at the end of the list.
    Drag({540.0f, 1100.0f}, {540.0f, 780.0f});
    EXPECT_FLOAT_EQ(scroll.Offset(*view), 400.0f);
    Drag({540.0f, 780.0f}, {540.0f, 1150.0f});
    EXPECT_FLOAT_EQ(scroll.Offset(*view), 30.0f);
}

TEST_F(ScrollDrag, AModalPanelTakesEveryPress) {
    modal->SetActive(true);
    Layout();
    input.PointerDown(items, {540.0f, 800.0f});  // on a row, outside the modal panel
    input.PointerUp(items, {540.0f, 800.0f});
    EXPECT_EQ(clicked, -1);
    EXPECT_FALSE(input.worldPressed());
}

}  // namespace
}  // namespace client
