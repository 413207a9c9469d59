// scene_walk: see the header.
#include "client/scene_walk.h"

#include <algorithm>
#include <cstdint>
#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/quaternion.hpp>

#include "game/run/zombie_class.h"

namespace client {

namespace {

// Walks the scene tree depth first and sorts what it finds into the draw list. WalkScene empties
// the list and sends each root to Visit, which composes the world matrix on the way down and lets
// RoleOf decide whether a component goes to AddShape, to AddOverlays or into a canvas list.
// WalkObject enters the same walk without clearing, so it adds to what the list already holds.
// Canvas entries point into the scene, so the list must be used before those objects go away.
constexpr float kOpaqueAlpha = 0.999f;
constexpr std::string_view kTagTarget = "Enemy";
constexpr std::size_t kMinCarNameLength = 4;  // the zombie component shows longer names only
constexpr float kLabelAboveBar = 0.6f;
constexpr glm::vec4 kCoinColor{1.0f, 0.85f, 0.2f, 1.0f};
constexpr glm::vec4 kNameColor{1.0f, 1.0f, 1.0f, 1.0f};

// The bar, name and coins-won label of a zombie or the opponent's car, from its state: the bar
// shows while it is a target (not while appearing or dying), the label once it has paid.
void AddOverlays(const game::ZombieClass& zombie, const engine::GameObject& object, const glm::mat4& world,
                 SceneDrawList& out) {
    // The matrix's second column is the object's up axis with its scale still in it, so heights
    // along it are in the object's own units: at scale 2 a bar height of 2.4 ends up 4.8 above the
    // feet.
    const glm::vec3 up = glm::vec3(world[1]);
    const glm::vec3 feet = glm::vec3(world[3]);
    const float barHeight = zombie.is_car ? kCarBarHeight : kZombieBarHeight;
    const glm::vec3 barPosition = feet + up * barHeight;
    static const std::string& target = engine::GameObject::SharedTagName(kTagTarget);
    if (object.HasSharedTag(target) && !zombie.zombie_IsDead) {
        // A starting health of zero or less would make the division meaningless, so 1 stands in.
        // Normally 30 health out of 120 gives a fraction of 0.25, and the clamp keeps overkill or
        // overhealing inside the bar.
        const float full = zombie.First_health > 0.0f ? zombie.First_health : 1.0f;
        // The width follows the object's vertical scale but stops shrinking at half size: a zombie
        // at scale 0.3 gets a bar 0.55 wide, not 0.33.
        const float scale = glm::length(up);
        out.bars.push_back({barPosition, std::clamp(zombie.Health / full, 0.0f, 1.0f),
                            (zombie.is_car ? kCarBarWidth : kZombieBarWidth) * std::max(scale, 0.5f),
                            zombie.is_car});
        if (zombie.is_car) {
            const engine::Text* name = zombie.name_text.Get();
            // The text component wins whenever it exists, even when its text is empty; car_name is
            // read only without one.
            const std::string& text = name != nullptr ? name->text : zombie.car_name;
            if (text.size() >= kMinCarNameLength)
                out.labels.push_back(
                    {&zombie, barPosition + glm::vec3(0.0f, 0.45f, 0.0f), text, kNameColor, 0.45f, false});
        }
    }
    // This stands outside the target test, so a dying zombie can still show its coins. The key is
    // the label object, not the zombie, which keeps it distinct from the name label of the same
    // car.
    const engine::GameObject* label = zombie.Coin_Notification.Get();
    const engine::Text* coins = zombie.Coin_Text.Get();
    if (label != nullptr && coins != nullptr && label->activeSelf() && !coins->text.empty())
        out.labels.push_back({label, barPosition + glm::vec3(0.0f, kLabelAboveBar, 0.0f), coins->text,
                              kCoinColor, 0.5f, true});
}

void AddShape(const game::Shape& shape, const glm::mat4& world, SceneDrawList& out) {
    const glm::vec4 color{shape.color.r, shape.color.g, shape.color.b, shape.color.a};
    // Recorded before the branches below, so a shape with both an effect and a model yields both.
    // The scale is read from the x axis alone.
    if (shape.effect >= 0)
        out.effects.push_back({&shape, glm::vec3(world[3]), glm::length(glm::vec3(world[0])), shape.effect});
    if (shape.model >= 0) {
        const auto index = static_cast<std::size_t>(shape.model);
        // The outer list grows to the highest model index met: index 5 on an empty list makes six
        // lists, five of them empty.
        if (out.models.size() <= index) out.models.resize(index + 1);
        out.models[index].push_back({world, glm::vec4(1.0f), color});
        return;
    }
    if (shape.effect >= 0) return;  // the effect's particles stand in for its shape
    const auto kind = static_cast<std::size_t>(shape.kind);
    // Only primitives are split by alpha; a model returned above whatever its alpha is.
    auto& bucket = color.a < kOpaqueAlpha ? out.transparent[kind] : out.opaque[kind];
    bucket.push_back({world, glm::vec4(shape.size, static_cast<float>(shape.material)), color});
}

// What the walk does with a component, by its class.
enum class Role : std::uint8_t { kUnknown, kNone, kShape, kZombie, kCanvas };

// The first cast that succeeds decides, and derived classes match too, so the order matters for a
// class that fits several roles.
Role RoleByCast(engine::Component& component) {
    if (dynamic_cast<game::Shape*>(&component) != nullptr) return Role::kShape;
    if (dynamic_cast<game::ZombieClass*>(&component) != nullptr) return Role::kZombie;
    if (dynamic_cast<engine::Canvas*>(&component) != nullptr) return Role::kCanvas;
    return Role::kNone;
}

// The role of each component class, worked out by a cast the first time the class is met: the
// frame then reads the component's class number, not its type information.
Role RoleOf(engine::Component& component) {
    // Indexed by class number and kept for the whole run. It grows without a lock, so walks must
    // stay on one thread.
    static std::vector<Role> roles;
    const std::uint16_t id = component.typeId();
    // Number 0 is never cached; such a component is cast every time, so one class cannot pass its
    // role on to another.
    if (id == 0) return RoleByCast(component);
    if (id >= roles.size()) roles.resize(id + 1u, Role::kUnknown);
    Role& role = roles[id];
    // kNone is a settled answer and kUnknown is not, so classes the walk ignores are also cast
    // only once.
    if (role == Role::kUnknown) role = RoleByCast(component);
    return role;
}

void Visit(engine::GameObject& object, const glm::mat4& parent, SceneDrawList& out) {
    // Returning here drops the whole subtree, not just this object.
    if (!object.alive() || !object.activeInHierarchy()) return;
    const glm::mat4 world = parent * LocalMatrix(object.transform());
    for (std::size_t i = 0; i < object.componentCount(); ++i) {
        engine::Component& component = object.componentAt(i);
        if (!component.enabled()) continue;
        switch (RoleOf(component)) {
            case Role::kShape:
                AddShape(static_cast<game::Shape&>(component), world, out);
                break;
            case Role::kZombie:
                AddOverlays(static_cast<game::ZombieClass&>(component), object, world, out);
                break;
            case Role::kCanvas: {
                auto& canvas = static_cast<engine::Canvas&>(component);
                CanvasEntry entry{&object, &canvas, engine::Vec3(world[3])};
                (canvas.worldSpace ? out.worldCanvases : out.screenCanvases).push_back(entry);
                // This also leaves the component loop: components listed after the canvas are
                // skipped, while those before it have already been gathered.
                return;  // a canvas's children are widgets: drawn by the widget pass, not as shapes
            }
            default:
                break;
        }
    }
    for (const engine::Transform* child : object.transform().children())
        Visit(child->gameObject(), world, out);
}

}  // namespace

// Empties the inner model lists but keeps the outer one at its size, so the next frame can reuse
// the memory.
void SceneDrawList::Clear() {
    for (auto& list : opaque) list.clear();
    for (auto& list : transparent) list.clear();
    for (auto& list : models) list.clear();
    bars.clear();
    labels.clear();
    effects.clear();
    screenCanvases.clear();
    worldCanvases.clear();
}

std::size_t SceneDrawList::shapeCount() const {
    std::size_t count = 0;
    for (std::size_t k = 0; k < kShapeKindCount; ++k) count += opaque[k].size() + transparent[k].size();
    for (const auto& list : models) count += list.size();
    return count;
}

// Scale acts on a point first and translation last, so an object's own position is not stretched
// by its own scale.
glm::mat4 LocalMatrix(const engine::Transform& transform) {
    glm::mat4 m = glm::translate(glm::mat4(1.0f), transform.localPosition());
    m *= glm::mat4_cast(transform.localRotation());
    return glm::scale(m, transform.localScale());
}

void WalkObject(engine::GameObject& object, const glm::mat4& parent, SceneDrawList& out) {
    Visit(object, parent, out);
}

void WalkScene(const engine::Scene& scene, SceneDrawList& out) {
    out.Clear();
    for (engine::GameObject* root : scene.roots())
        if (root != nullptr) Visit(*root, glm::mat4(1.0f), out);
    // Stability keeps tree order among equals: orders 1, 0, 1 come out as second, first, third.
    std::stable_sort(out.screenCanvases.begin(), out.screenCanvases.end(),
                     [](const CanvasEntry& a, const CanvasEntry& b) {
                         return a.canvas->sortingOrder < b.canvas->sortingOrder;
                     });
}

}  // namespace client
