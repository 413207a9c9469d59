// Widget layout: rectangles in reference pixels, drawing order, world canvases, hit testing.
#include "client/widget_layout.h"

#include <gtest/gtest.h>

#include "widget_test_scene.h"

namespace client {
namespace {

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
    EXPECT_FLOAT_EQ(button->rect.min.x, 340.0f);
    EXPECT_FLOAT_EQ(button->rect.min.y, 510.0f);
    EXPECT_FLOAT_EQ(button->rect.max.x, 740.0f);
    const auto* caption = FindItem(items, s.scene.Find("Canvas/Panel/Button/Text")->GetComponent<engine::Text>());
    ASSERT_NE(caption, nullptr);
    EXPECT_FLOAT_EQ(caption->rect.min.x, 390.0f);  // centred in the button, not in the panel
    EXPECT_FLOAT_EQ(caption->rect.min.y, 530.0f);
    // Parents are drawn before their children.
    EXPECT_LT(button - items.data(), caption - items.data());
}

TEST(WidgetLayoutTest, HiddenPanelsAndDisabledWidgetsAreNotLaidOut) {
    WidgetTestScene s;
    s.button->SetEnabled(false);
    EXPECT_EQ(FindItem(s.Layout(), s.button), nullptr);
    s.panel->SetActive(false);
    EXPECT_TRUE(s.Layout().empty());
}

TEST(WidgetLayoutTest, HitsTheButtonUnderItsCaptionAndBlocksTheWorldOverPanels) {
    WidgetTestScene s;
    const std::vector<WidgetItem> items = s.Layout();
    const HitResult onCaption = HitTest(items, {540.0f, 560.0f});
    ASSERT_GE(onCaption.item, 0);
    EXPECT_EQ(items[static_cast<std::size_t>(onCaption.item)].widget.Get(), s.button);
    const HitResult onPanel = HitTest(items, {200.0f, 700.0f});
    EXPECT_TRUE(onPanel.overInterface);
    EXPECT_EQ(onPanel.item, -1);
    EXPECT_FALSE(HitTest(items, {50.0f, 50.0f}).overInterface);
}

TEST(WidgetLayoutTest, ALaterCoverHidesTheButtonBelow) {
    WidgetTestScene s;
    auto& cover = s.scene.CreateGameObject("Cover", s.canvasObject);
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
    auto& fill = Place<engine::Slider>(s.scene.CreateGameObject("HealthBar", &bar), {0.5f, 0.5f}, {120.0f, 16.0f});
    WalkScene(s.scene, s.list);

    std::vector<WidgetItem> items;
    LayoutWidgets(s.list, {}, items);
    EXPECT_EQ(FindItem(items, &fill), nullptr) << "no camera, no world canvases";

    const float depth = kWorldCanvasReferenceDepth * 2.0f;  // twice as far: half the size
    LayoutWidgets(s.list, [&](engine::Vec3) { return std::optional<Projected>({{100.0f, 100.0f}, depth}); }, items);
    const WidgetItem* barItem = FindItem(items, &fill);
    ASSERT_NE(barItem, nullptr);
    EXPECT_TRUE(barItem->worldSpace);
    EXPECT_FLOAT_EQ(barItem->rect.min.x, 70.0f);
    EXPECT_FLOAT_EQ(barItem->rect.max.x, 130.0f);
    EXPECT_FLOAT_EQ(barItem->rect.min.y, 96.0f);
    EXPECT_LT(barItem - items.data(), FindItem(items, s.button) - items.data()) << "world canvases draw underneath";
    EXPECT_FALSE(HitTest(items, {100.0f, 100.0f}).overInterface);

    LayoutWidgets(s.list, [](engine::Vec3) { return std::optional<Projected>(); }, items);
    EXPECT_EQ(FindItem(items, &fill), nullptr) << "behind the camera";
}

}  // namespace
}  // namespace client
