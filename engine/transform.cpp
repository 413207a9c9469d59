// transform: world values composed through the parents, reparenting, and moves.
#include "engine/transform.h"

#include <algorithm>
#include <cmath>

#include "engine/object.h"
#include "engine/scene.h"

namespace engine {

namespace {
// Composes world values by walking up the parent chain, and turns world values back into local
// ones by undoing the parents first. The header's inline accessors call the Composed functions
// only when there is a parent, so those use parent_ unchecked. Position writes end in
// StoreLocalPosition, which keeps the tag index's copy in step; rotation and scale are written
// directly. SetParent relinks the tree and then tells the scene. Dividing by a zero scale gives 0
// here instead of infinity, so a flattened axis cannot spread invalid numbers.
Vec3 SafeDivide(Vec3 v, Vec3 s) {
    auto div = [](float a, float b) { return b == 0.0f ? 0.0f : a / b; };
    return Vec3{div(v.x, s.x), div(v.y, s.y), div(v.z, s.z)};
}
}  // namespace

// ---- world values

Vec3 Transform::TransformPoint(Vec3 localPoint) const {
    // Scale comes first, then rotation, then the offset. With position 1, scale 2 and no rotation,
    // local x = 3 lands at 1 + 2 * 3 = 7 in the parent's space.
    Vec3 p = localPosition_ + localRotation_ * (localScale_ * localPoint);
    return parent_ != nullptr ? parent_->TransformPoint(p) : p;
}

Vec3 Transform::InverseTransformPoint(Vec3 worldPoint) const {
    // Undoes TransformPoint from the outermost parent inwards, with the steps reversed: (7 - 1) /
    // 2 = 3.
    Vec3 p = parent_ != nullptr ? parent_->InverseTransformPoint(worldPoint) : worldPoint;
    return SafeDivide(glm::inverse(localRotation_) * (p - localPosition_), localScale_);
}

Vec3 Transform::TransformDirection(Vec3 localDirection) const {
    // Only rotation applies, so neither position nor scale changes a direction.
    return rotation() * localDirection;
}

Vec3 Transform::ComposedPosition() const {
    return parent_->TransformPoint(localPosition_);
}

void Transform::SetComposedPosition(Vec3 worldPosition) {
    StoreLocalPosition(parent_->InverseTransformPoint(worldPosition));
}

Quat Transform::ComposedRotation() const {
    return parent_->rotation() * localRotation_;
}

void Transform::SetComposedRotation(Quat worldRotation) {
    // World rotation is parent * local, so the parent's inverse has to stand on the left.
    localRotation_ = glm::inverse(parent_->rotation()) * worldRotation;
}

Vec3 Transform::lossyScale() const {
    // Multiplies per axis and leaves the parents' rotations out.
    return parent_ != nullptr ? parent_->lossyScale() * localScale_ : localScale_;
}

// ---- tree

void Transform::SetParent(Transform* parent, bool worldPositionStays) {
    if (parent == parent_) return;
    // Starting at the new parent itself also refuses an object as its own parent. A cycle would
    // keep root() and the world accessors from ever ending.
    for (Transform* t = parent; t != nullptr; t = t->parent_)
        if (t == this) return;  // would make a cycle
    // World values must be read before parent_ changes, since they are composed through it.
    const Vec3 worldPosition = position();
    const Quat worldRotation = rotation();
    const Vec3 worldScale = lossyScale();
    Transform* oldParent = parent_;
    if (oldParent != nullptr) {
        auto& siblings = oldParent->children_;
        siblings.erase(std::remove(siblings.begin(), siblings.end(), this), siblings.end());
    }
    parent_ = parent;
    if (parent_ != nullptr) parent_->children_.push_back(this);
    if (worldPositionStays) {
        SetPosition(worldPosition);
        SetRotation(worldRotation);
        // A world scale of 2 under a parent of scale 4 becomes a local 0.5.
        localScale_ = parent_ != nullptr ? SafeDivide(worldScale, parent_->lossyScale()) : worldScale;
    }
    // Called last, so the scene sees the finished links; the old parent can no longer be read from
    // them.
    gameObject_->scene().OnParentChanged(*gameObject_, oldParent);
}

void Transform::SetSiblingIndex(std::size_t index) {
    if (parent_ == nullptr) return;
    auto& siblings = parent_->children_;
    // The object is taken out first, so the index counts among the others: moving a to 1 in a, b,
    // c gives b, a, c.
    siblings.erase(std::remove(siblings.begin(), siblings.end(), this), siblings.end());
    siblings.insert(siblings.begin() + static_cast<std::ptrdiff_t>(std::min(index, siblings.size())), this);
}

Transform& Transform::root() {
    Transform* t = this;
    while (t->parent_ != nullptr) t = t->parent_;
    return *t;
}

Transform* Transform::Find(std::string_view path) const {
    const Transform* current = this;
    while (!path.empty()) {
        const std::size_t slash = path.find('/');
        const std::string_view name = path.substr(0, slash);
        path = slash == std::string_view::npos ? std::string_view{} : path.substr(slash + 1);
        const Transform* next = nullptr;
        // Takes the first live match in sibling order and never backtracks: if a second child has
        // the same name, its subtree is not searched.
        for (const Transform* child : current->children_)
            if (child->gameObject_->alive() && child->gameObject_->name() == name) {
                next = child;
                break;
            }
        if (next == nullptr) return nullptr;
        current = next;
    }
    return current == this ? nullptr : const_cast<Transform*>(current);
}

bool Transform::IsChildOf(const Transform& ancestor) const {
    // Starts at this object, so an object counts as a child of itself.
    for (const Transform* t = this; t != nullptr; t = t->parent_)
        if (t == &ancestor) return true;
    return false;
}

// ---- directions and moves

Vec3 Transform::forward() const {
    return rotation() * Vec3{0.0f, 0.0f, 1.0f};
}
Vec3 Transform::right() const {
    return rotation() * Vec3{1.0f, 0.0f, 0.0f};
}
Vec3 Transform::up() const {
    return rotation() * Vec3{0.0f, 1.0f, 0.0f};
}

void Transform::Translate(Vec3 translation, Space relativeTo) {
    SetPosition(position() + (relativeTo == Space::Self ? rotation() * translation : translation));
}

void Transform::Rotate(Vec3 eulerDegrees, Space relativeTo) {
    const Quat turn = QuatFromEuler(eulerDegrees);
    if (relativeTo == Space::Self)
        localRotation_ = localRotation_ * turn;
    else
        SetRotation(turn * rotation());
}

void Transform::LookAt(Vec3 worldTarget, Vec3 worldUp) {
    const Vec3 direction = worldTarget - position();
    // A target at the object's own position gives no direction, so the rotation stays as it is.
    if (glm::length(direction) < 1e-6f) return;
    SetRotation(LookRotation(direction, worldUp));
}

}  // namespace engine
