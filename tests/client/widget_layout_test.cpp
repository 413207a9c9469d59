// Widget layout: rectangles in reference pixels, drawing order, world canvases, hit testing.
#include "client/widget_layout.h"

#include <gtest/gtest.h>

#include "widget_test_scene.h"

namespace client {
namespace {

// Lays out small scenes and checks the rectangles, the drawing order and what a tap at a given
// point finds. Tests set up or change a WidgetTestScene, lay it out and look a widget up by its
// component address; null means the widget got no item. The pointer found leads into the vector
// that was searched, so it holds only while that vector lives and is not laid out again.
// Subtracting items.data() from it gives the widget's place in the drawing order. Pixels count
// from the top left, with y growing downward.
const WidgetItem* FindItem(const std::vector<WidgetItem>& items, const engine::Component* widget) {
    for (const WidgetItem& item : items)
        if (item.widget.Get() == widget) return &item;
    return nullptr;
}

TEST(WidgetLayoutTest, PlacesChildrenInsideTheirParentsRectangles) {
    WidgetTestScene s;
    const std::vector<WidgetItem> items = s.Layout();
    const WidgetItem* button = FindItem(items, s.button);
    ASSERT_NE(button, nullptr);
    // The panel spans 140..940 by 460..1460, so anchor (0.5, 0.1) puts the button's centre at
    // (540, 560), and its size of 400 by 100 gives 340..740 by 510..610.
    EXPECT_FLOAT_EQ(button->rect.min.x, 340.0f);
    EXPECT_FLOAT_EQ(button->rect.min.y, 510.0f);
    EXPECT_FLOAT_EQ(button->rect.max.x, 740.0f);
    const auto* caption =
        FindItem(items, s.scene.Find("Canvas/Panel/Button/Text")->GetComponent<engine::Text>());
    ASSERT_NE(caption, nullptr);
    EXPECT_FLOAT_EQ(caption->rect.min.x, 390.0f);  // centred in the button, not in the panel
    EXPECT_FLOAT_EQ(caption->rect.min.y, 530.0f);
    // Parents are drawn before their children.
    EXPECT_LT(button - items.data(), caption - items.data());
}

TEST(WidgetLayoutTest, AFieldsPlaceholderShowsOnlyWhileItIsEmpty) {
    WidgetTestScene s;
    auto& hint = Place<engine::Text>(s.scene.CreateGameObject("Placeholder", &s.field->gameObject()),
                                     {0.5f, 0.5f}, {600.0f, 80.0f});
    // Layout returns a temporary, so the pointer found in it can be compared with null here but
    // not kept. Each call walks the scene again, which is why the text set below already counts in
    // the next result.
    EXPECT_NE(FindItem(s.Layout(), &hint), nullptr);
    s.field->SetText("Zeynep");
    EXPECT_EQ(FindItem(s.Layout(), &hint), nullptr);
}

TEST(WidgetLayoutTest, HiddenPanelsAndDisabledWidgetsAreNotLaidOut) {
    WidgetTestScene s;
    s.button->SetEnabled(false);
    EXPECT_EQ(FindItem(s.Layout(), s.button), nullptr);
    s.panel->SetActive(false);
    // The other widgets all hang below the panel, so one inactive parent removes them; an empty
    // list also shows that the canvas itself yields no item.
    EXPECT_TRUE(s.Layout().empty());
}

TEST(WidgetLayoutTest, HitsTheButtonUnderItsCaptionAndBlocksTheWorldOverPanels) {
    WidgetTestScene s;
    const std::vector<WidgetItem> items = s.Layout();
    // The caption covers 390..690 by 530..590 and is drawn after the button, yet the hit passes
    // through it to the button.
    const HitResult onCaption = HitTest(items, {540.0f, 560.0f});
    ASSERT_GE(onCaption.item, 0);
    EXPECT_EQ(items[static_cast<std::size_t>(onCaption.item)].widget.Get(), s.button);
    // This point is inside the panel but misses the button, the slider and the field: the tap is
    // kept from the world, with -1 for no widget to receive it.
    const HitResult onPanel = HitTest(items, {200.0f, 700.0f});
    EXPECT_TRUE(onPanel.overInterface);
    EXPECT_EQ(onPanel.item, -1);
    EXPECT_FALSE(HitTest(items, {50.0f, 50.0f}).overInterface);
}

TEST(WidgetLayoutTest, ALaterCoverHidesTheButtonBelow) {
    WidgetTestScene s;
    auto& cover = s.scene.CreateGameObject("Cover", s.canvasObject);
    // Created after the panel under the same canvas, the image is drawn over it and fills the
    // canvas. It takes no tap itself, but the button below must not be found through it.
    Place<engine::Image>(cover, {0.5f, 0.5f}, {1080.0f, 1920.0f});
    const std::vector<WidgetItem> items = s.Layout();
    const HitResult hit = HitTest(items, {540.0f, 560.0f});
    EXPECT_TRUE(hit.overInterface);
    EXPECT_EQ(hit.item, -1);
}

TEST(WidgetLayoutTest, WorldCanvasesFollowTheirProjectionAndNeverBlock) {
    WidgetTestScene s;
    auto& zombie = s.scene.CreateGameObject("Zombie");
    auto& bar = s.scene.CreateGameObject("Bar", &zombie);
    Place<engine::Canvas>(bar, {0.5f, 0.5f}, {120.0f, 16.0f}).worldSpace = true;
    auto& fill =
        Place<engine::Slider>(s.scene.CreateGameObject("HealthBar", &bar), {0.5f, 0.5f}, {120.0f, 16.0f});
    // LayoutWidgets reads the list and not the scene, so the new objects must be walked into it
    // first.
    WalkScene(s.scene, s.list);

    std::vector<WidgetItem> items;
    LayoutWidgets(s.list, {}, items);
    EXPECT_EQ(FindItem(items, &fill), nullptr) << "no camera, no world canvases";

    const float depth = kWorldCanvasReferenceDepth * 2.0f;  // twice as far: half the size
    LayoutWidgets(
        s.list,
        [&](engine::Vec3) {
            // Any world position lands on pixel (100, 100). At twice the reference depth 120 by 16
            // shrinks to 60 by 8, which gives x 70..130 and y 96..104.
            return std::optional<Projected>({{100.0f, 100.0f}, depth});
        },
        items);
    const WidgetItem* barItem = FindItem(items, &fill);
    ASSERT_NE(barItem, nullptr);
    EXPECT_TRUE(barItem->worldSpace);
    EXPECT_FLOAT_EQ(barItem->rect.min.x, 70.0f);
    EXPECT_FLOAT_EQ(barItem->rect.max.x, 130.0f);
    EXPECT_FLOAT_EQ(barItem->rect.min.y, 96.0f);
    EXPECT_LT(barItem - items.data(), FindItem(items, s.button) - items.data())
        << "world canvases draw underneath";
    // The point lies on the bar but left of the panel, which starts at x 140, so nothing except
    // the bar could have blocked it.
    EXPECT_FALSE(HitTest(items, {100.0f, 100.0f}).overInterface);

    // The vector still holds the bar from the layout before; finding null shows that a new layout
    // drops the old items.
    LayoutWidgets(
        s.list, [](engine::Vec3) { return std::optional<Projected>(); }, items);
    EXPECT_EQ(FindItem(items, &fill), nullptr) << "behind the camera";
}

// A list of ten 100-pixel rows in a 300-pixel panel: scrolls by up to 700 and clips its rows.
TEST(WidgetLayoutTest, AnOverflowingListScrollsAndIsClipped) {
    WidgetTestScene s;
    auto& list = s.scene.CreateGameObject("List", s.canvasObject);
    Place<engine::Image>(list, {0.5f, 0.0f}, {400.0f, 300.0f}).rect.pivot = {0.5f, 0.0f};  // y 0..300
    std::vector<engine::Button*> rows;
    for (int i = 0; i < 10; ++i) {
        auto& row = s.scene.CreateGameObject("Row" + std::to_string(i), &list);
        auto& button = Place<engine::Button>(row, {0.5f, 0.0f}, {400.0f, 100.0f});
        button.rect.pivot = {0.5f, 0.0f};
        // Row i covers y 100i to 100i + 100, so the last row ends at 1000, which is 700 past the
        // panel's lower edge at 300.
        button.rect.offset = {0.0f, 100.0f * static_cast<float>(i)};
        rows.push_back(&button);
    }
    WalkScene(s.scene, s.list);
    ScrollState scroll;
    std::vector<ScrollRegion> regions;
    std::vector<WidgetItem> items;
    LayoutWidgets(s.list, {}, items, &scroll, &regions);
    ASSERT_EQ(regions.size(), 1u);
    EXPECT_FLOAT_EQ(regions[0].overflow, 700.0f);
    const HitResult hidden = HitTest(items, {540.0f, 450.0f});  // row 4, below the panel
    EXPECT_TRUE(hidden.item < 0 || items[static_cast<std::size_t>(hidden.item)].widget.Get() != rows[4]);

    // Scrolling uses the regions of the last layout and changes the stored offset; the items keep
    // their old rectangles until LayoutWidgets runs again.
    scroll.Scroll(regions, {540.0f, 150.0f}, 350.0f);
    scroll.Scroll(regions, {540.0f, 900.0f}, 350.0f);  // not over the list: nothing moves
    LayoutWidgets(s.list, {}, items, &scroll, &regions);
    // At offset 350 row 4 covers y 50..150 and row 5 covers 150..250, so the shared edge must go
    // to row 5. Had the second scroll counted, the offset would be 700 and row 8 would be here.
    const HitResult shown = HitTest(items, {540.0f, 150.0f});  // 150 + 350 scrolled: row 5
    ASSERT_GE(shown.item, 0);
    EXPECT_EQ(items[static_cast<std::size_t>(shown.item)].widget.Get(), rows[5]);

    // The offset is clamped at both ends: 350 + 10000 stops at the overflow of 700, and going back
    // by 10000 stops at 0.
    scroll.Scroll(regions, {540.0f, 150.0f}, 10000.0f);
    EXPECT_FLOAT_EQ(scroll.Offset(list), 700.0f);
    scroll.Scroll(regions, {540.0f, 150.0f}, -10000.0f);
    EXPECT_FLOAT_EQ(scroll.Offset(list), 0.0f);
}

TEST(WidgetLayoutTest, ACaptionJustOutsideItsPanelIsNoScrollRegion) {
    WidgetTestScene s;
    auto& group = s.scene.CreateGameObject("Connect", s.canvasObject);
    Place<engine::RectTransform>(group, {0.85f, 0.04f}, {260.0f, 80.0f});
    // The group covers y 36.8..116.8. The caption's centre is at 36.8 + 1.2 * 80 = 132.8, so it
    // covers 112.8..152.8 and sticks out by 36 pixels, which must not count as overflow to scroll.
    Place<engine::Text>(s.scene.CreateGameObject("Caption", &group), {0.5f, 1.2f}, {260.0f, 40.0f});
    WalkScene(s.scene, s.list);
    std::vector<ScrollRegion> regions;
    std::vector<WidgetItem> items;
    LayoutWidgets(s.list, {}, items, nullptr, &regions);
    EXPECT_TRUE(regions.empty());
}

}  // namespace
}  // namespace client
