// widget_painter: see the header.
#include "client/widget_painter.h"

#include <imgui.h>

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <optional>
#include <string_view>

#include "engine/text_fit.h"
#include "engine/widgets.h"

namespace client {

namespace {

// Draws the flat widget list into an ImGui draw list, in list order, so later items cover earlier
// ones. PaintWidgets turns each item's rectangle and clip from scene into window pixels, then
// draws it according to its kind; the helpers therefore work in window pixels, and those taking a
// scale get the item's times the viewport's. An image's sprite is looked up first among the shapes
// that replace its rectangle, then among the glyph icons drawn over it. Press and focus are only
// read from WidgetInput.
constexpr engine::Color kSliderTrack{0.12f, 0.12f, 0.14f, 0.85f};
constexpr engine::Color kSliderFill{0.25f, 0.85f, 0.3f, 1.0f};
constexpr engine::Color kSliderKnob{0.95f, 0.95f, 0.95f, 1.0f};
constexpr engine::Color kFieldBox{1.0f, 1.0f, 1.0f, 0.95f};
constexpr engine::Color kFieldText{0.05f, 0.05f, 0.08f, 1.0f};
constexpr engine::Color kPressedShade{0.0f, 0.0f, 0.0f, 0.25f};
constexpr engine::Color kDisabledShade{0.5f, 0.5f, 0.5f, 0.45f};
// PaintField multiplies this by the item and viewport scale before use.
constexpr float kFieldPadding = 12.0f;  // scene pixels
// In window pixels, applied after scaling, so text in a small window or on a distant canvas stops
// shrinking here.
constexpr float kMinFontPixels = 6.0f;

ImU32 Color(const engine::Color& c) {
    return ImGui::ColorConvertFloat4ToU32(ImVec4(c.r, c.g, c.b, c.a));
}
ImVec2 Vec(engine::Vec2 v) {
    return {v.x, v.y};
}

// Where a block of text of `size` sits in `rect` for the alignment.
ImVec2 AlignedOrigin(const engine::ScreenRect& rect, ImVec2 size, engine::TextAnchor alignment) {
    // Depends on the enumerators running row by row from 0. Value 5 gives column 2 and row 1,
    // right and middle: a block of 80x20 in a rectangle of 200x100 starts 120 across and 40 down.
    const int a = static_cast<int>(alignment);
    const int column = a % 3, row = a / 3;  // UpperLeft .. LowerRight, three per row
    const float freeX = rect.max.x - rect.min.x - size.x, freeY = rect.max.y - rect.min.y - size.y;
    return {rect.min.x + freeX * 0.5f * static_cast<float>(column),
            rect.min.y + freeY * 0.5f * static_cast<float>(row)};
}

void PaintText(ImDrawList& list, ImFont& font, const engine::Text& text, const engine::ScreenRect& rect,
               float scale) {
    if (text.text.empty() || text.color.a <= 0.0f) return;
    // Passes both ends of the line because a string_view need not end in a null character. FLT_MAX
    // and 0 turn off ImGui's own width limit and wrapping.
    const engine::MeasureText measure = [&font](std::string_view line, float pixels) {
        return font.CalcTextSizeA(pixels, FLT_MAX, 0.0f, line.data(), line.data() + line.size()).x;
    };
    // Fitting uses the same measure as the drawing below, so the line widths agree.
    const engine::FittedText fitted =
        engine::FitText(text, rect.max - rect.min, scale, kMinFontPixels, measure);
    // Only the block's y is used; x is worked out for each line.
    const ImVec2 block = AlignedOrigin(rect, ImVec2(fitted.size.x, fitted.size.y), text.alignment);
    const int column = static_cast<int>(text.alignment) % 3;
    float y = block.y;
    for (const std::string& line : fitted.lines) {
        // Each line is aligned on its own within the block's column.
        const float width = measure(line, fitted.pixels);
        // Column 0, 1 or 2 puts none, half or all of the free width on the left. Centred in a
        // width of 200, lines of 120 and 80 start at 40 and 60.
        const float x = rect.min.x + (rect.max.x - rect.min.x - width) * 0.5f * static_cast<float>(column);
        list.AddText(&font, fitted.pixels, ImVec2(x, y), Color(text.color), line.c_str(),
                     line.c_str() + line.size());
        y += fitted.pixels * engine::kLineHeight;
    }
}

void PaintSlider(ImDrawList& list, const engine::Slider& slider, const engine::ScreenRect& rect) {
    list.AddRectFilled(Vec(rect.min), Vec(rect.max), Color(kSliderTrack));
    // The right edge of the fill, which is also the centre of the knob.
    const float fill =
        rect.min.x + (rect.max.x - rect.min.x) * std::clamp(slider.normalizedValue(), 0.0f, 1.0f);
    if (fill > rect.min.x) list.AddRectFilled(Vec(rect.min), ImVec2(fill, rect.max.y), Color(kSliderFill));
    // A slider the player cannot move has no knob and reads as a progress bar.
    if (slider.interactable) {
        // Wider than the track: a track 20 high gets a radius of 12, which reaches 2 pixels past
        // its top and bottom.
        const float radius = (rect.max.y - rect.min.y) * 0.6f;
        list.AddCircleFilled(ImVec2(fill, (rect.min.y + rect.max.y) * 0.5f), radius, Color(kSliderKnob));
    }
}

void PaintField(ImDrawList& list, ImFont& font, const engine::InputField& field,
                const engine::ScreenRect& rect, float scale, bool focused) {
    list.AddRectFilled(Vec(rect.min), Vec(rect.max), Color(kFieldBox));
    const float pad = kFieldPadding * scale;
    // The text size follows the height of the box, not a font size; `scale` affects only the
    // padding.
    const float pixels = std::max((rect.max.y - rect.min.y) * 0.5f, kMinFontPixels);
    // The bar stands for the caret and is added only to the drawn copy, never to the field's text.
    const std::string shown = focused ? field.text() + "|" : field.text();
    const ImVec2 size = font.CalcTextSizeA(pixels, FLT_MAX, 0.0f, shown.c_str());
    const ImVec2 at(rect.min.x + pad, (rect.min.y + rect.max.y - size.y) * 0.5f);
    // Cuts long text at the box's edge. The last argument intersects with the clip already set, so
    // a field partly scrolled out of its panel stays cut there too.
    list.PushClipRect(Vec(rect.min), Vec(rect.max), true);
    list.AddText(&font, pixels, at, Color(kFieldText), shown.c_str());
    list.PopClipRect();
}

// The pictures the interface names, drawn from simple shapes over the image's color.
struct Icon {
    std::string_view sprite;
    const char* glyphs;  // drawn centred, dark, at half the picture's height
};
constexpr Icon kIcons[] = {{"invite_vs", "VS"}};
constexpr engine::Color kIconColor{0.08f, 0.08f, 0.1f, 1.0f};

// ---- pictures drawn in the image's own color, in place of its rectangle

ImVec2 At(const engine::ScreenRect& rect, float x, float y) {
    // Takes fractions of the rectangle, (0, 0) being the top left and (1, 1) the bottom right, so
    // shapes built from it stretch with the picture.
    return {rect.min.x + (rect.max.x - rect.min.x) * x, rect.min.y + (rect.max.y - rect.min.y) * y};
}

engine::Color Shaded(engine::Color c, float factor) {
    // Alpha is left alone, so every part of a picture fades together.
    return {c.r * factor, c.g * factor, c.b * factor, c.a};
}

// A coin: a disc with a darker rim and a raised centre.
void PaintCoin(ImDrawList& list, const engine::ScreenRect& rect, engine::Color color) {
    const ImVec2 centre = At(rect, 0.5f, 0.5f);
    // Half the shorter side, so the coin stays round in a rectangle that is not square.
    const float radius = std::min(rect.max.x - rect.min.x, rect.max.y - rect.min.y) * 0.5f;
    list.AddCircleFilled(centre, radius, Color(Shaded(color, 0.7f)));
    list.AddCircleFilled(centre, radius * 0.8f, Color(color));
    // The 0 lets ImGui choose the number of segments. The ring is 12% of the radius thick but at
    // least one pixel: a radius of 50 gives 6, a radius of 5 gives 1.
    list.AddCircle(centre, radius * 0.5f, Color(Shaded(color, 0.75f)), 0, std::max(1.0f, radius * 0.12f));
}

// A cut gem: a crown over a pointed pavilion, its upper facets lighter.
void PaintGem(ImDrawList& list, const engine::ScreenRect& rect, engine::Color color) {
    // The corners must stay in order around a convex outline, as AddConvexPolyFilled does not
    // handle other shapes.
    const ImVec2 outline[] = {At(rect, 0.3f, 0.15f), At(rect, 0.7f, 0.15f), At(rect, 0.95f, 0.4f),
                              At(rect, 0.5f, 0.92f), At(rect, 0.05f, 0.4f)};
    // The dark base goes down first; the crown and middle facet cover parts of it and leave the
    // lower sides shaded.
    list.AddConvexPolyFilled(outline, 5, Color(Shaded(color, 0.75f)));
    const ImVec2 crown[] = {At(rect, 0.3f, 0.15f), At(rect, 0.7f, 0.15f), At(rect, 0.95f, 0.4f),
                            At(rect, 0.05f, 0.4f)};
    list.AddConvexPolyFilled(crown, 4, Color(color));
    list.AddTriangleFilled(At(rect, 0.3f, 0.4f), At(rect, 0.7f, 0.4f), At(rect, 0.5f, 0.92f), Color(color));
}

struct ShapedSprite {
    std::string_view sprite;
    void (*paint)(ImDrawList&, const engine::ScreenRect&, engine::Color);
};
// Names match exactly. A sprite listed here never reaches kIcons, because PaintWidgets tries these
// first.
constexpr ShapedSprite kShapedSprites[] = {{"coin", PaintCoin}, {"gem", PaintGem}};

// Paints `sprite` if it is drawn from shapes; false when it is not one.
bool PaintShapedSprite(ImDrawList& list, std::string_view sprite, const engine::ScreenRect& rect,
                       engine::Color color) {
    for (const ShapedSprite& shaped : kShapedSprites)
        if (shaped.sprite == sprite) {
            // A fully transparent picture is not painted but still counts as handled, so the
            // caller does not fall back to the plain rectangle.
            if (color.a > 0.0f) shaped.paint(list, rect, color);
            return true;
        }
    return false;
}

// A sprite missing from kIcons draws nothing, leaving only the image's colored rectangle.
void PaintIcon(ImDrawList& list, ImFont& font, std::string_view sprite, const engine::ScreenRect& rect) {
    for (const Icon& icon : kIcons) {
        if (icon.sprite != sprite) continue;
        const float pixels = (rect.max.y - rect.min.y) * 0.5f;
        const ImVec2 size = font.CalcTextSizeA(pixels, FLT_MAX, 0.0f, icon.glyphs);
        const ImVec2 at((rect.min.x + rect.max.x - size.x) * 0.5f, (rect.min.y + rect.max.y - size.y) * 0.5f);
        list.AddText(&font, pixels, at, Color(kIconColor), icon.glyphs);
    }
}

}  // namespace

float FontPixels(int fontSize, float itemScale, const Viewport& viewport) {
    // Size 40 at item scale 0.5 in a view 540 pixels wide (scale 0.5) gives 10; size 8 there would
    // give 2 and is raised to 6.
    return std::max(static_cast<float>(fontSize) * itemScale * viewport.scale(), kMinFontPixels);
}

void PaintWidgets(ImDrawList& list, ImFont& font, const std::vector<WidgetItem>& items,
                  const Viewport& viewport, const WidgetInput& input) {
    // Items share a clip rectangle (the screen, or a scroll region), switched only when it changes.
    std::optional<engine::ScreenRect> clip;
    for (const WidgetItem& item : items) {
        engine::Component* widget = item.widget.Get();
        // Skipped before the clip is touched, so an item whose widget is gone causes no switch.
        if (widget == nullptr) continue;
        // Compared in scene pixels, before any conversion. The old clip is popped before the new
        // one is pushed, so at most one pushed here is open at a time.
        if (!clip || clip->min != item.clip.min || clip->max != item.clip.max) {
            if (clip) list.PopClipRect();
            clip = item.clip;
            const engine::ScreenRect onWindow = SceneRectToWindow(viewport, item.clip);
            list.PushClipRect(Vec(onWindow.min), Vec(onWindow.max), true);
        }
        const engine::ScreenRect rect = SceneRectToWindow(viewport, item.rect);
        switch (item.kind) {
            case WidgetKind::Image: {
                // The static casts in this switch rely on layout having set `kind` from the
                // component's actual type.
                const auto& image = static_cast<const engine::Image&>(*widget);
                // Shapes are drawn whole: fillAmount applies only to the plain rectangle below.
                if (PaintShapedSprite(list, image.sprite, rect, image.color)) break;
                const float fill = std::clamp(image.fillAmount, 0.0f, 1.0f);
                // Fills from the left, so 0.25 of a picture 200 wide covers its first 50 pixels.
                const float right = rect.min.x + (rect.max.x - rect.min.x) * fill;
                if (fill > 0.0f && image.color.a > 0.0f)
                    list.AddRectFilled(Vec(rect.min), ImVec2(right, rect.max.y), Color(image.color));
                // Outside the test above, so the icon shows even when the rectangle is empty or
                // transparent.
                if (!image.sprite.empty()) PaintIcon(list, font, image.sprite, rect);
                break;
            }
            case WidgetKind::Text: {
                const auto& text = static_cast<const engine::Text&>(*widget);
                PaintText(list, font, text, rect, item.scale * viewport.scale());
                break;
            }
            case WidgetKind::Button: {
                // A button has no face of its own here: it only shades what was drawn before it,
                // and the disabled shade takes precedence over the pressed one.
                const auto& button = static_cast<const engine::Button&>(*widget);
                if (!button.interactable)
                    list.AddRectFilled(Vec(rect.min), Vec(rect.max), Color(kDisabledShade));
                else if (input.pressedWidget() == widget)
                    list.AddRectFilled(Vec(rect.min), Vec(rect.max), Color(kPressedShade));
                break;
            }
            case WidgetKind::Slider:
                PaintSlider(list, static_cast<const engine::Slider&>(*widget), rect);
                break;
            case WidgetKind::InputField:
                PaintField(list, font, static_cast<const engine::InputField&>(*widget), rect,
                           item.scale * viewport.scale(), input.focusedField() == widget);
                break;
            case WidgetKind::Outline: {
                const auto& outline = static_cast<const engine::Outline&>(*widget);
                // The larger of the two distances sets one thickness for all sides: (2, -3) at
                // item scale 1 and viewport scale 0.5 gives 3 * 0.5 * 2 = 3 pixels. The stroke
                // straddles the edge, so doubling it leaves about the full distance outside.
                const float thickness = std::max(
                    1.0f, std::max(std::abs(outline.effectDistance.x), std::abs(outline.effectDistance.y)) *
                              item.scale * viewport.scale() * 2.0f);
                list.AddRect(Vec(rect.min), Vec(rect.max), Color(outline.effectColor), 0.0f, 0, thickness);
                break;
            }
        }
    }
    // Balances the last push; when no item was drawn, nothing was pushed.
    if (clip) list.PopClipRect();
}

}  // namespace client
