// View mapping: the letterboxed portrait viewport and the window <-> scene pixel conversions.
#include "client/view_mapping.h"

#include <gtest/gtest.h>

namespace client {
namespace {

// Checks how a window of any size is fitted with a 9:16 viewport, and how points and rectangles
// convert between window pixels and the reference screen. FitCase rows feed the parameterized
// test, one window size each, with name used as the suffix of the test's name. The remaining tests
// take a viewport from FitViewport and pass it to the conversions, since these depend on its
// offset and scale.
struct FitCase {
    const char* name;
    int windowWidth, windowHeight;
    Viewport expected;
};

class FitViewportTest : public ::testing::TestWithParam<FitCase> {};

TEST_P(FitViewportTest, CentresTheLargestPortraitRectangle) {
    const FitCase& c = GetParam();
    const Viewport v = FitViewport(c.windowWidth, c.windowHeight);
    EXPECT_EQ(v.x, c.expected.x);
    EXPECT_EQ(v.y, c.expected.y);
    EXPECT_EQ(v.width, c.expected.width);
    EXPECT_EQ(v.height, c.expected.height);
}

// The tighter side decides the fit. At 1280x1024 the height does: 1024 * 9 / 16 = 576 wide,
// leaving (1280 - 576) / 2 = 352 on each side. At 540x1200 the width does: 540 * 16 / 9 = 960
// high, leaving 120 above and below. An empty window has to give an empty viewport.
INSTANTIATE_TEST_SUITE_P(Windows, FitViewportTest,
                         ::testing::Values(FitCase{"DefaultPortrait", 540, 960, {0, 0, 540, 960}},
                                           FitCase{"Landscape", 1280, 1024, {352, 0, 576, 1024}},
                                           FitCase{"TallNarrow", 540, 1200, {0, 120, 540, 960}},
                                           FitCase{"Reference", 1080, 1920, {0, 0, 1080, 1920}},
                                           FitCase{"Empty", 0, 0, {0, 0, 0, 0}}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(ViewMappingTest, WindowPixelsMapToTheReferenceScreen) {
    const Viewport v = FitViewport(1280, 1024);  // bars 352 pixels wide on each side
    const engine::Vec2 topLeft = WindowToScene(v, {352.0f, 0.0f});
    EXPECT_FLOAT_EQ(topLeft.x, 0.0f);
    EXPECT_FLOAT_EQ(topLeft.y, 0.0f);
    // The far corner of the viewport, x 928, maps to the full reference size.
    const engine::Vec2 bottomRight = WindowToScene(v, {352.0f + 576.0f, 1024.0f});
    EXPECT_FLOAT_EQ(bottomRight.x, kReferenceWidth);
    EXPECT_FLOAT_EQ(bottomRight.y, kReferenceHeight);
    EXPECT_FALSE(v.Contains({100.0f, 500.0f}));  // on the left bar
    EXPECT_TRUE(v.Contains({640.0f, 500.0f}));
}

TEST(ViewMappingTest, SceneToWindowUndoesWindowToScene) {
    // A size that does not divide evenly into 9:16, so the scale is not a round number and the
    // round trip is compared with a tolerance.
    const Viewport v = FitViewport(777, 1333);
    for (const engine::Vec2 p :
         {engine::Vec2{0.0f, 0.0f}, engine::Vec2{540.0f, 960.0f}, engine::Vec2{1080.0f, 13.0f}}) {
        const engine::Vec2 back = WindowToScene(v, SceneToWindow(v, p));
        EXPECT_NEAR(back.x, p.x, 1e-3f);
        EXPECT_NEAR(back.y, p.y, 1e-3f);
    }
}

TEST(ViewMappingTest, WidgetRectanglesScaleFromTheReference) {
    const Viewport v = FitViewport(540, 960);  // half the reference
    EXPECT_FLOAT_EQ(v.scale(), 0.5f);
    // Both corners are halved. The viewport fills this window, so no bar offset is added.
    const engine::ScreenRect r = SceneRectToWindow(v, {{100.0f, 200.0f}, {300.0f, 260.0f}});
    EXPECT_FLOAT_EQ(r.min.x, 50.0f);
    EXPECT_FLOAT_EQ(r.min.y, 100.0f);
    EXPECT_FLOAT_EQ(r.max.x, 150.0f);
    EXPECT_FLOAT_EQ(r.max.y, 130.0f);
}

}  // namespace
}  // namespace client
