// garage_preview: see the header.
#include "client/garage_preview.h"

#include <glm/gtc/matrix_transform.hpp>

#include "engine/object.h"
#include "engine/transform.h"
#include "game/scene/screen_bands.h"

namespace client {

namespace {

const engine::Widget* FirstWidget(const engine::GameObject& object) {
    for (std::size_t i = 0; i < object.componentCount(); ++i)
        if (const auto* widget = dynamic_cast<const engine::Widget*>(&object.componentAt(i))) return widget;
    return nullptr;
}

// An object's rectangle: its first widget's layout inside its parent's rectangle; the root
// canvas fills the reference screen.
engine::ScreenRect RectOf(const engine::GameObject& object) {
    const engine::Transform* parent = object.transform().parent();
    if (parent == nullptr)
        return {{0.0f, 0.0f}, {game::screen_bands::kReferenceWidth, game::screen_bands::kReferenceHeight}};
    // The recursion climbs to the root first, so rectangles are placed from the outside in and the
    // parent's is known before the child's.
    const engine::ScreenRect outer = RectOf(parent->gameObject());
    const engine::Widget* widget = FirstWidget(object);
    // An object without a widget passes its parent's rectangle on unchanged, so grouping objects
    // do not disturb the layout.
    return widget != nullptr ? engine::PlaceRect(widget->rect, outer) : outer;
}

}  // namespace

std::optional<engine::ScreenRect> GaragePreviewRect(const engine::Scene& scene) {
    const engine::GameObject* preview = scene.Find(kGaragePreviewPath);
    if (preview == nullptr || !preview->activeInHierarchy()) return std::nullopt;
    return RectOf(*preview);
}

bool WalkShowroom(const engine::Scene& scene, float degrees, SceneDrawList& out) {
    // Cleared before the search, so a false return leaves no models from an earlier call.
    out.Clear();
    engine::GameObject* showroom = nullptr;
    // The loop does not stop at a match: of several live roots with this name, the last one is
    // taken.
    for (engine::GameObject* root : scene.roots())
        if (root != nullptr && root->alive() && root->name() == kShowroomName) showroom = root;
    if (showroom == nullptr) return false;
    const glm::vec3 centre = showroom->transform().position();
    // glm multiplies on the right, so a point goes through these steps in reverse: to the origin,
    // turned, and back. With the centre at (10, 0, 0) and 90 degrees, (11, 0, 0) lands on (10, 0,
    // -1).
    glm::mat4 turn = glm::translate(glm::mat4(1.0f), centre);
    turn = glm::rotate(turn, glm::radians(degrees), glm::vec3(0.0f, 1.0f, 0.0f));
    turn = glm::translate(turn, -centre);
    WalkObject(*showroom, turn, out);
    return true;
}

}  // namespace client
