// widget_layout: see the header.
#include "client/widget_layout.h"

#include <algorithm>

#include "client/view_mapping.h"
#include "engine/layout.h"
#include "engine/object.h"
#include "engine/transform.h"

namespace client {

namespace {

// Maps rectangles laid out in a canvas's own pixels to scene pixels.
struct Placement {
    // Scene pixel where the canvas's own (0, 0) lands: the projected point for a world canvas, the
    // top left corner for a screen canvas.
    engine::Vec2 origin{0.0f};
    float scale = 1.0f;
    bool worldSpace = false;
    // Already in scene pixels, so Map is not applied to it. Visit narrows it for the children of
    // an overflowing panel.
    engine::ScreenRect clip;

    engine::ScreenRect Map(const engine::ScreenRect& r) const {
        // With origin (540, 960) and scale 0.5, a rectangle from (-100, -40) to (100, 40) becomes
        // (490, 940) to (590, 980).
        return {origin + r.min * scale, origin + r.max * scale};
    }
};

std::optional<WidgetKind> KindOf(const engine::Component& component) {
    if (dynamic_cast<const engine::Image*>(&component)) return WidgetKind::Image;
    if (dynamic_cast<const engine::Text*>(&component)) return WidgetKind::Text;
    if (dynamic_cast<const engine::Button*>(&component)) return WidgetKind::Button;
    if (dynamic_cast<const engine::Slider*>(&component)) return WidgetKind::Slider;
    if (dynamic_cast<const engine::InputField*>(&component)) return WidgetKind::InputField;
    // Other widget types get no item of their own, though OwnRect may still use their rectangle to
    // place children.
    return std::nullopt;
}

bool IsInteractive(WidgetKind kind) {
    return kind == WidgetKind::Button || kind == WidgetKind::Slider || kind == WidgetKind::InputField;
}

void Emit(std::vector<WidgetItem>& out, WidgetKind kind, engine::Component& component,
          const engine::ScreenRect& local, const Placement& placement) {
    WidgetItem item;
    item.kind = kind;
    // Held through a Ref because the list is used after layout; HitTest and PaintWidgets skip
    // items whose widget is gone.
    item.widget = engine::Ref<engine::Component>(&component);
    item.rect = placement.Map(local);
    item.scale = placement.scale;
    item.worldSpace = placement.worldSpace;
    item.clip = placement.clip;
    out.push_back(std::move(item));
}

// An input field's child of this name is its hint, shown only while the field is empty.
constexpr std::string_view kPlaceholderName = "Placeholder";

bool HidesPlaceholder(const engine::GameObject& object) {
    const auto* field = object.GetComponent<engine::InputField>();
    return field != nullptr && !field->text().empty();
}

// Passed unchanged down the recursion of Visit. A null `scroll` means every offset is 0, and a
// null `regions` means overflowing panels are clipped but not listed.
struct LayoutContext {
    std::vector<WidgetItem>& out;
    const ScrollState* scroll;
    std::vector<ScrollRegion>* regions;
};

engine::ScreenRect Intersect(const engine::ScreenRect& a, const engine::ScreenRect& b) {
    return {glm::max(a.min, b.min), glm::min(a.max, b.max)};
}

// The rectangle an object takes inside `parent`: its first enabled widget's, else the parent's.
std::optional<engine::ScreenRect> OwnRect(const engine::GameObject& object,
                                          const engine::ScreenRect& parent) {
    for (std::size_t i = 0; i < object.componentCount(); ++i) {
        const engine::Component& component = object.componentAt(i);
        const auto* widget = dynamic_cast<const engine::Widget*>(&component);
        if (widget != nullptr && component.enabled() &&
            dynamic_cast<const engine::Canvas*>(widget) == nullptr)
            return engine::PlaceRect(widget->rect, parent);
    }
    // The fallback is left to the caller: Visit takes the parent's rectangle, StackedSize an empty
    // one, and Overflow ignores the child.
    return std::nullopt;
}

// The size of a child as a layout group stacks it: its own rectangle's, or for a group that fits
// its content, what its children make it.
engine::Vec2 StackedSize(const engine::GameObject& child);

// Recurses with StackedSize, so nested groups are measured from the innermost outwards. When
// `children` is given it is filled in step with the sizes: entry i of both belongs to the same
// object.
std::vector<engine::Vec2> ChildSizes(const engine::GameObject& object,
                                     std::vector<engine::GameObject*>* children = nullptr) {
    std::vector<engine::Vec2> sizes;
    for (const engine::Transform* t : object.transform().children()) {
        engine::GameObject& c = t->gameObject();
        // A dead or inactive child takes no slot, so its siblings close up.
        if (!c.alive() || !c.activeInHierarchy()) continue;
        sizes.push_back(StackedSize(c));
        if (children != nullptr) children->push_back(&c);
    }
    return sizes;
}

engine::Vec2 StackedSize(const engine::GameObject& child) {
    // The child's slot is not known yet, so it is measured inside an empty parent.
    const engine::ScreenRect unit{{0.0f, 0.0f}, {0.0f, 0.0f}};
    engine::ScreenRect rect = OwnRect(child, unit).value_or(unit);
    // Moved to the origin because only the size is wanted; the group fit below starts from this
    // rectangle.
    rect = {{0.0f, 0.0f}, rect.max - rect.min};
    if (const auto* group = child.GetComponent<engine::LayoutGroup>(); group != nullptr && group->enabled())
        rect = engine::FitGroupRect(*group, rect, ChildSizes(child));
    return rect.max - rect.min;
}

// How far the object's children reach below its rectangle: for a scroll view, however little;
// for another panel, when that is more than half its height (a list longer than its panel).
float Overflow(const engine::GameObject& object, const engine::ScreenRect& rect) {
    const bool scrollView = object.GetComponent<engine::ScrollRect>() != nullptr;
    float bottom = rect.max.y;
    const auto* group = object.GetComponent<engine::LayoutGroup>();
    if (group != nullptr && group->enabled()) {
        // The same arrangement Visit uses for the children, so the measured overflow matches what
        // gets drawn.
        for (const engine::ScreenRect& r : engine::ArrangeChildren(*group, rect, ChildSizes(object)))
            bottom = std::max(bottom, r.max.y);
    } else {
        for (const engine::Transform* child : object.transform().children()) {
            const engine::GameObject& c = child->gameObject();
            if (!c.alive() || !c.activeInHierarchy()) continue;
            // Only direct children count, and one without a widget of its own adds nothing.
            if (std::optional<engine::ScreenRect> r = OwnRect(c, rect)) {
                float childBottom = r->max.y;
                if (const auto* inner = c.GetComponent<engine::LayoutGroup>();
                    inner != nullptr && inner->enabled())
                    childBottom = engine::FitGroupRect(*inner, *r, ChildSizes(c)).max.y;
                bottom = std::max(bottom, childBottom);
            }
        }
    }
    const float overflow = bottom - rect.max.y;
    if (scrollView) return std::max(overflow, 0.0f);
    // A plain panel 400 high whose content reaches 150 below it gives 0, since 150 is not more
    // than 200; at 250 below it gives 250. A scroll view would give 150 in the first case.
    return overflow > 0.5f * (rect.max.y - rect.min.y) ? overflow : 0.0f;
}

// `ownRect` is set for a canvas object: its rectangle is the canvas's, whatever its widgets say.
// `forced` is set for a child of a layout group: every widget of the object takes that rectangle.
void Visit(engine::GameObject& object, const engine::ScreenRect& parent, const engine::ScreenRect* ownRect,
           const engine::ScreenRect* forced, const Placement& placement, LayoutContext& context) {
    std::vector<WidgetItem>& out = context.out;
    // Leaves out the whole subtree, as children are reached only through their parent.
    if (!object.alive() || !object.activeInHierarchy()) return;
    const engine::ScreenRect& widgetParent = ownRect != nullptr ? *ownRect : parent;
    // A rectangle dealt by the parent's layout group wins, then the canvas's, then that of the
    // object's first widget. `own` stays empty when none applies.
    std::optional<engine::ScreenRect> own =
        forced != nullptr ? std::optional(*forced)
                          : (ownRect != nullptr ? std::optional(*ownRect) : OwnRect(object, widgetParent));
    const auto* group = object.GetComponent<engine::LayoutGroup>();
    if (group != nullptr && !group->enabled()) group = nullptr;
    bool fitted = false;
    // The canvas object keeps its given rectangle even if its group fits content.
    if (own && group != nullptr && group->fitContent && ownRect == nullptr) {
        own = engine::FitGroupRect(*group, *own, ChildSizes(object));
        fitted = true;
    }
    const engine::ScreenRect objectRect = own.value_or(parent);
    // Tells an object with its own rectangle from one that merely borrows its parent's. A borrower
    // must not be tested for overflow below, or the parent's scroll offset could be applied a
    // second time.
    const bool placed = own.has_value();
    std::vector<engine::Outline*> outlines;
    // The order of emission is the drawing order: the object's widgets by component index, then
    // its outlines, then its children.
    for (std::size_t i = 0; i < object.componentCount(); ++i) {
        engine::Component& component = object.componentAt(i);
        if (!component.enabled()) continue;
        if (auto* outline = dynamic_cast<engine::Outline*>(&component)) {
            // Held back until the object's widgets are out, so the border is drawn over them.
            outlines.push_back(outline);
            continue;
        }
        auto* widget = dynamic_cast<engine::Widget*>(&component);
        if (widget == nullptr || dynamic_cast<engine::Canvas*>(widget) != nullptr) continue;
        // Normally each widget places itself, so two on one object can have different rectangles.
        // Under a layout group, or after fitting, they all share the object's.
        const engine::ScreenRect rect =
            forced != nullptr || fitted ? objectRect : engine::PlaceRect(widget->rect, widgetParent);
        if (std::optional<WidgetKind> kind = KindOf(component)) {
            Emit(out, *kind, component, rect, placement);
            // Emit receives a plain Component, so the flag is copied here onto the item just
            // appended.
            out.back().modal = widget->modal;
        }
    }
    for (engine::Outline* outline : outlines) Emit(out, WidgetKind::Outline, *outline, objectRect, placement);

    engine::ScreenRect childParent = objectRect;
    Placement childPlacement = placement;
    // Runs after the object's own widgets were emitted, so the panel stays in place and only its
    // children scroll.
    if (ownRect == nullptr && placed) {
        if (const float overflow = Overflow(object, objectRect); overflow > 0.0f) {
            // The stored offset can be larger than the content now allows: with 300 stored and an
            // overflow of 120, the children move up by 120.
            const float offset =
                std::clamp(context.scroll != nullptr ? context.scroll->Offset(object) : 0.0f, 0.0f, overflow);
            // Both edges move together, so the children are placed in a rectangle of unchanged
            // height.
            childParent.min.y -= offset;
            childParent.max.y -= offset;
            // Intersected with the inherited clip, so a panel nested in another never shows
            // outside the outer one.
            childPlacement.clip = Intersect(placement.clip, placement.Map(objectRect));
            // Listed before the children are visited, which puts outer regions ahead of inner
            // ones; ScrollState::Scroll relies on that order.
            if (context.regions != nullptr)
                context.regions->push_back(
                    {engine::Ref<engine::GameObject>(&object), placement.Map(objectRect), overflow});
        }
    }
    const bool hidePlaceholder = HidesPlaceholder(object);
    if (group != nullptr) {
        std::vector<engine::GameObject*> children;
        const std::vector<engine::Vec2> sizes = ChildSizes(object, &children);
        // Arranged inside the shifted rectangle, so the scroll offset is already in each child's
        // slot. `sizes`, `children` and `rects` share their indices.
        const std::vector<engine::ScreenRect> rects = engine::ArrangeChildren(*group, childParent, sizes);
        for (std::size_t i = 0; i < children.size(); ++i)
            Visit(*children[i], childParent, nullptr, &rects[i], childPlacement, context);
        return;
    }
    for (const engine::Transform* child : object.transform().children()) {
        if (hidePlaceholder && child->gameObject().name() == kPlaceholderName) continue;
        Visit(child->gameObject(), childParent, nullptr, nullptr, childPlacement, context);
    }
}

void LayoutCanvas(const CanvasEntry& entry, const Placement& placement, const engine::ScreenRect& canvasRect,
                  LayoutContext& context) {
    // The canvas rectangle is passed as both parent and own rectangle, so widgets on the canvas
    // object are placed inside it.
    Visit(*entry.object, canvasRect, &canvasRect, nullptr, placement, context);
}

const engine::ScreenRect kScreen{{0.0f, 0.0f}, {kReferenceWidth, kReferenceHeight}};

}  // namespace

float ScrollState::Offset(const engine::GameObject& panel) const {
    // A linear search by object identity; a panel that was never scrolled has no entry.
    for (const auto& [ref, offset] : offsets_)
        if (ref.Get() == &panel) return offset;
    return 0.0f;
}

// Changes only the stored offset; the content moves at the next LayoutWidgets call given this
// state. `regions` should come from the latest layout, since their rectangles and overflows are
// used as they are.
void ScrollState::Scroll(const std::vector<ScrollRegion>& regions, engine::Vec2 p, float delta) {
    // Forget panels that are gone.
    std::erase_if(offsets_, [](const auto& entry) { return !entry.first; });
    // Walked backwards because inner regions are listed after the outer ones that hold them. The
    // first match takes the whole scroll, even when it is already at its limit, and nothing passes
    // to the outer panel.
    for (auto it = regions.rbegin(); it != regions.rend(); ++it) {
        engine::GameObject* panel = it->panel.Get();
        if (panel == nullptr || !it->rect.Contains(p)) continue;
        for (auto& [ref, offset] : offsets_) {
            if (ref.Get() != panel) continue;
            // At offset 100 with overflow 120, a delta of 50 stops at 120 and a delta of -150
            // stops at 0.
            offset = std::clamp(offset + delta, 0.0f, it->overflow);
            return;
        }
        offsets_.emplace_back(it->panel, std::clamp(delta, 0.0f, it->overflow));
        return;
    }
}

void LayoutWidgets(const SceneDrawList& canvases, const Projector& project, std::vector<WidgetItem>& out,
                   const ScrollState* scroll, std::vector<ScrollRegion>* regions) {
    // Both lists are rebuilt on every call, so indices and regions from an earlier layout no
    // longer apply.
    out.clear();
    if (regions != nullptr) regions->clear();
    LayoutContext context{out, scroll, regions};
    if (project) {
        for (const CanvasEntry& entry : canvases.worldCanvases) {
            const std::optional<Projected> at = project(entry.worldPosition);
            // Also keeps the division by depth below away from zero.
            if (!at || at->depth <= 0.0f) continue;
            Placement placement;
            // Depth 24 gives 12 / 24 = 0.5; depth 6 gives 2, held to 1.5; depth 100 gives 0.12,
            // raised to 0.2.
            placement.scale = std::clamp(kWorldCanvasReferenceDepth / at->depth, kWorldCanvasMinScale,
                                         kWorldCanvasMaxScale);
            placement.origin = at->pixel;
            placement.worldSpace = true;
            // Laid out around (0, 0), so the middle of the canvas falls on the projected point.
            const engine::Vec2 half = entry.canvas->rect.size * 0.5f;
            const engine::ScreenRect local{-half, half};
            const engine::ScreenRect onScreen = placement.Map(local);
            // Skip canvases wholly off the screen.
            if (onScreen.max.x < 0.0f || onScreen.max.y < 0.0f || onScreen.min.x > kReferenceWidth ||
                onScreen.min.y > kReferenceHeight)
                continue;
            placement.clip = kScreen;  // one clip for every world canvas keeps them in one draw
            LayoutCanvas(entry, placement, local, context);
        }
    }
    for (const CanvasEntry& entry : canvases.screenCanvases) {
        // The default origin and scale make canvas pixels equal scene pixels here.
        Placement placement;
        const engine::ScreenRect canvasRect = engine::PlaceRect(entry.canvas->rect, kScreen);
        placement.clip = kScreen;
        LayoutCanvas(entry, placement, canvasRect, context);
    }
}

// Works in two steps: find the topmost screen item under the point, then climb from its object to
// the nearest interactive widget that also contains the point.
HitResult HitTest(const std::vector<WidgetItem>& items, engine::Vec2 p) {
    HitResult result;
    int top = -1;
    for (int i = static_cast<int>(items.size()) - 1; i >= 0; --i) {
        const WidgetItem& item = items[static_cast<std::size_t>(i)];
        // Outlines are decoration over a rectangle that other items already cover, so they never
        // take a press.
        if (item.worldSpace || item.kind == WidgetKind::Outline || !item.widget) continue;
        // The clip test keeps widgets scrolled out of their panel from being pressed.
        if (item.rect.Contains(p) && item.clip.Contains(p)) {
            top = i;
            break;
        }
        // A modal panel takes the press wherever it lands: nothing under it reacts.
        if (item.modal) {
            // Reached only when the press missed this panel and every eligible item drawn after
            // it. The item stays -1, so the press is kept from the world but activates nothing.
            result.overInterface = true;
            return result;
        }
    }
    if (top < 0) return result;
    result.overInterface = true;
    // A press on a caption or picture belongs to the nearest interactive widget up the tree.
    for (const engine::Transform* t = &items[static_cast<std::size_t>(top)].widget->gameObject().transform();
         t != nullptr; t = t->parent()) {
        // For a caption on a button, the caption's own object has no interactive widget, so the
        // next turn finds the button on its parent. An ancestor whose rectangle or clip misses the
        // point is passed over.
        for (int i = top; i >= 0; --i) {
            const WidgetItem& item = items[static_cast<std::size_t>(i)];
            if (!IsInteractive(item.kind) || item.worldSpace || !item.widget) continue;
            if (&item.widget->gameObject() == &t->gameObject() && item.rect.Contains(p) &&
                item.clip.Contains(p)) {
                result.item = i;
                return result;
            }
        }
    }
    // Covered by the interface but with nothing to press, such as a plain picture.
    return result;
}

float SliderValueAt(const engine::Slider& slider, const engine::ScreenRect& rect, float x) {
    const float width = rect.max.x - rect.min.x;
    // Clamped so a pointer dragged past either end holds the limit; a rectangle without width
    // gives the minimum. For x from 100 to 300 and values 0 to 10, a pointer at 250 gives 0.75 and
    // so 7.5.
    const float t = width > 0.0f ? std::clamp((x - rect.min.x) / width, 0.0f, 1.0f) : 0.0f;
    return slider.minValue + t * (slider.maxValue - slider.minValue);
}

}  // namespace client
