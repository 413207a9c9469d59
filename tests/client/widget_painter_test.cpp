// Widget painter: pictures drawn from shapes in the image's color, in place of its rectangle.
#include "client/widget_painter.h"

#include <gtest/gtest.h>
#include <imgui.h>

#include <algorithm>
#include <string>
#include <vector>

#include "engine/input.h"
#include "widget_test_scene.h"

namespace client {
namespace {

// One ImGui frame's context and a draw list to paint into.
class PainterFrame {
public:
    // Paints a single image into an ImGui draw list, with no window or renderer, and judges the
    // picture by the vertices that were added. PainterFrame opens a context and a frame in its
    // constructor and closes both in its destructor; the list belongs to that context and must not
    // be used once the frame object is gone. Each case gives the panel's image a sprite and a
    // color, lays out the scene and hands that one item to PaintWidgets.
    PainterFrame() {
        ImGui::CreateContext();
        ImGuiIO& io = ImGui::GetIO();
        io.IniFilename = nullptr;  // no settings file left behind
        io.DisplaySize = ImVec2(1080.0f, 1920.0f);
        unsigned char* pixels = nullptr;
        int width = 0, height = 0;
        // Asking for the pixels builds the font atlas, which no renderer backend does here and
        // which NewFrame and GetFont rely on; the pixels themselves are not used.
        io.Fonts->GetTexDataAsRGBA32(&pixels, &width, &height);
        ImGui::NewFrame();
        list_ = ImGui::GetBackgroundDrawList();
    }
    ~PainterFrame() {
        ImGui::EndFrame();
        ImGui::DestroyContext();
    }
    ImDrawList& list() { return *list_; }

private:
    ImDrawList* list_ = nullptr;
};

struct SpriteCase {
    const char* label;
    const char* sprite;
    bool rectangle;  // drawn as the image's plain rectangle
};

class ShapedSpriteTest : public ::testing::TestWithParam<SpriteCase> {};

TEST_P(ShapedSpriteTest, DrawsTheShapeInTheImagesColorOrElseTheRectangle) {
    const SpriteCase& c = GetParam();
    WidgetTestScene s;
    auto* image = s.panel->GetComponent<engine::Image>();
    image->color = {1.0f, 0.82f, 0.25f, 1.0f};
    image->sprite = c.sprite;
    // The other widgets are left out because their vertices would spoil the count below.
    std::vector<WidgetItem> items;
    for (const WidgetItem& item : s.Layout())
        if (item.widget.Get() == image) items.push_back(item);
    ASSERT_EQ(items.size(), 1u);

    PainterFrame frame;
    const int before = frame.list().VtxBuffer.Size;
    engine::Input sceneInput;
    const WidgetInput input(sceneInput);
    PaintWidgets(frame.list(), *ImGui::GetFont(), items, {0, 0, 1080, 1920}, input);
    const int drawn = frame.list().VtxBuffer.Size - before;
    const ImU32 color = ImGui::ColorConvertFloat4ToU32(ImVec4(1.0f, 0.82f, 0.25f, 1.0f));
    // One vertex in the exact packed color is enough: ImGui's anti-aliased fills also add edge
    // vertices with zero alpha, so not every vertex has to match.
    const bool inColor = std::any_of(frame.list().VtxBuffer.begin() + before, frame.list().VtxBuffer.end(),
                                     [&](const ImDrawVert& v) { return v.col == color; });
    EXPECT_TRUE(inColor);
    // A filled rectangle with square corners takes four vertices, so a larger count means a shape
    // was drawn.
    if (c.rectangle)
        EXPECT_EQ(drawn, 4);
    else
        EXPECT_GT(drawn, 4);
}

// The label becomes the end of the test's name, so it must be unique and made of letters, digits
// or underscores.
INSTANTIATE_TEST_SUITE_P(Sprites, ShapedSpriteTest,
                         ::testing::Values(SpriteCase{"Plain", "", true}, SpriteCase{"Coin", "coin", false},
                                           SpriteCase{"Gem", "gem", false}),
                         [](const auto& info) { return std::string(info.param.label); });

}  // namespace
}  // namespace client
