// scene_walk: see the header.
#include "client/scene_walk.h"

#include <algorithm>
#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/quaternion.hpp>

namespace client {

namespace {

constexpr float kOpaqueAlpha = 0.999f;

void Visit(engine::GameObject& object, const glm::mat4& parent, SceneDrawList& out) {
    if (!object.alive() || !object.activeInHierarchy()) return;
    const glm::mat4 world = parent * LocalMatrix(object.transform());
    for (std::size_t i = 0; i < object.componentCount(); ++i) {
        engine::Component& component = object.componentAt(i);
        if (!component.enabled()) continue;
        if (auto* shape = dynamic_cast<game::Shape*>(&component)) {
            const auto kind = static_cast<std::size_t>(shape->kind);
            const glm::vec4 colour{shape->colour.r, shape->colour.g, shape->colour.b, shape->colour.a};
            auto& bucket = colour.a < kOpaqueAlpha ? out.transparent[kind] : out.opaque[kind];
            bucket.push_back({world, glm::vec4(shape->size, 0.0f), colour});
        } else if (auto* canvas = dynamic_cast<engine::Canvas*>(&component)) {
            CanvasEntry entry{&object, canvas, engine::Vec3(world[3])};
            (canvas->worldSpace ? out.worldCanvases : out.screenCanvases).push_back(entry);
            return;  // a canvas's children are widgets: drawn by the widget pass, not as shapes
        }
    }
    for (const engine::Transform* child : object.transform().children())
        Visit(child->gameObject(), world, out);
}

}  // namespace

void SceneDrawList::Clear() {
    for (auto& list : opaque) list.clear();
    for (auto& list : transparent) list.clear();
    screenCanvases.clear();
    worldCanvases.clear();
}

std::size_t SceneDrawList::shapeCount() const {
    std::size_t count = 0;
    for (std::size_t k = 0; k < kShapeKindCount; ++k) count += opaque[k].size() + transparent[k].size();
    return count;
}

glm::mat4 LocalMatrix(const engine::Transform& transform) {
    glm::mat4 m = glm::translate(glm::mat4(1.0f), transform.localPosition());
    m *= glm::mat4_cast(transform.localRotation());
    return glm::scale(m, transform.localScale());
}

void WalkScene(const engine::Scene& scene, SceneDrawList& out) {
    out.Clear();
    for (engine::GameObject* root : scene.roots())
        if (root != nullptr) Visit(*root, glm::mat4(1.0f), out);
    std::stable_sort(out.screenCanvases.begin(), out.screenCanvases.end(),
                     [](const CanvasEntry& a, const CanvasEntry& b) {
                         return a.canvas->sortingOrder < b.canvas->sortingOrder;
                     });
}

}  // namespace client
