// Widget input: presses go to buttons, sliders and fields, or to the world; typing and keys.
#include "client/widget_input.h"

#include <gtest/gtest.h>

#include "widget_test_scene.h"

namespace client {
namespace {

// Feeds pointer, text and key events to a WidgetInput and checks who receives them: a widget, or
// the scene's own input. The events are matched against a list of items laid out once per test.
// The fixture's members depend on their order, as input and items are both initialized from s,
// which therefore has to be declared first. What goes to the scene is read back after a call to
// Frame.
class WidgetInputTest : public ::testing::Test {
protected:
    WidgetTestScene s;
    WidgetInput input{s.scene.input()};
    std::vector<WidgetItem> items = s.Layout();

    // The move is sent even when both points are equal, so a plain click also passes through
    // PointerMove.
    void Press(engine::Vec2 down, engine::Vec2 up) {
        input.PointerDown(items, down);
        input.PointerMove(items, up);
        input.PointerUp(items, up);
    }
};

TEST_F(WidgetInputTest, AButtonClicksWhenReleasedOverIt) {
    Press({540.0f, 560.0f}, {560.0f, 570.0f});
    EXPECT_EQ(s.clicks, 1);
    Press({540.0f, 560.0f}, {540.0f, 900.0f});  // dragged off before letting go
    EXPECT_EQ(s.clicks, 1);
    // The items are not laid out again, so the press has to notice the change on the button
    // itself.
    s.button->interactable = false;
    Press({540.0f, 560.0f}, {540.0f, 560.0f});
    EXPECT_EQ(s.clicks, 1);
}

TEST_F(WidgetInputTest, PressesOnTheInterfaceNeverReachTheWorld) {
    Press({540.0f, 560.0f}, {540.0f, 560.0f});
    s.scene.Frame(0.02f);
    EXPECT_FALSE(s.scene.input().GetMouseButtonUp(0));
    EXPECT_FALSE(input.worldPressed());

    input.PointerDown(items, {50.0f, 50.0f});  // outside the panel
    EXPECT_TRUE(input.worldPressed());
    // Ownership is decided at the press, not by what lies under the pointer later. That is also
    // why the release over the button below adds no click.
    input.PointerMove(items, {540.0f, 560.0f});  // a world drag stays the world's over the interface
    s.scene.Frame(0.02f);
    EXPECT_TRUE(s.scene.input().GetMouseButtonDown(0));
    EXPECT_FLOAT_EQ(s.scene.input().mousePosition().x, 540.0f);
    input.PointerUp(items, {540.0f, 560.0f});
    s.scene.Frame(0.02f);
    EXPECT_TRUE(s.scene.input().GetMouseButtonUp(0));
    EXPECT_EQ(s.clicks, 1) << "only the first press, which was the button's";
}

TEST_F(WidgetInputTest, ASliderFollowsThePointerWhileHeld) {
    input.PointerDown(items, {240.0f, 960.0f});
    EXPECT_FLOAT_EQ(s.slider->value(), 0.0f);
    input.PointerMove(items, {540.0f, 1500.0f});  // off the slider, still held
    // The press at x 240 gave 0 and x 540 gives 5, the middle of the range. The pointer's y plays
    // no part while the slider is held.
    EXPECT_FLOAT_EQ(s.slider->value(), 5.0f);
    input.PointerMove(items, {2000.0f, 960.0f});
    // Far past the right end, the value stops at 10.
    EXPECT_FLOAT_EQ(s.slider->value(), 10.0f);
    input.PointerUp(items, {2000.0f, 960.0f});
    input.PointerMove(items, {240.0f, 960.0f});
    EXPECT_FLOAT_EQ(s.slider->value(), 10.0f);
}

TEST_F(WidgetInputTest, AFocusedFieldTakesTypingUntilEnter) {
    input.TypeText("x");  // nothing focused: the scene gets it
    s.scene.Frame(0.02f);
    EXPECT_EQ(s.scene.input().inputString(), "x");

    Press({540.0f, 1260.0f}, {540.0f, 1260.0f});
    ASSERT_EQ(input.focusedField(), s.field);
    input.TypeText("Zeyno");
    // Removes the "o", leaving "Zeyn". The letter typed next takes two bytes in UTF-8 and must
    // arrive whole.
    input.KeyDown(engine::KeyCode::Backspace);
    input.TypeText("ş");
    EXPECT_EQ(s.field->text(), "Zeynş");
    input.KeyDown(engine::KeyCode::Return);
    EXPECT_EQ(s.ended, "Zeynş");
    EXPECT_EQ(input.focusedField(), nullptr);
}

TEST_F(WidgetInputTest, PressingElsewhereEndsTheEdit) {
    Press({540.0f, 1260.0f}, {540.0f, 1260.0f});
    input.TypeText("ab");
    // This point lies outside the panel, so losing the press to the world also has to finish the
    // edit, with the same callback as Return.
    Press({50.0f, 50.0f}, {50.0f, 50.0f});
    EXPECT_EQ(s.ended, "ab");
    EXPECT_EQ(input.focusedField(), nullptr);
}

}  // namespace
}  // namespace client
