// transform: position, rotation and scale of an object, and its place in the object tree.
//
// World values are composed from the parents' on demand (position = parent's TransformPoint of
// the local position). Axes: +x right, +y up, +z forward.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

#include "engine/math.h"
#include "engine/tag_positions.h"

namespace engine {

class GameObject;

enum class Space { Self, World };

class Transform {
public:
    Transform(const Transform&) = delete;
    Transform& operator=(const Transform&) = delete;

    // ---- world
    // A root's world values are its local ones: those paths stay inline.
    Vec3 position() const { return parent_ != nullptr ? ComposedPosition() : localPosition_; }
    void SetPosition(Vec3 worldPosition) {
        if (parent_ != nullptr)
            SetComposedPosition(worldPosition);
        else
            StoreLocalPosition(worldPosition);
    }
    Quat rotation() const { return parent_ != nullptr ? ComposedRotation() : localRotation_; }
    void SetRotation(Quat worldRotation) {
        if (parent_ != nullptr)
            SetComposedRotation(worldRotation);
        else
            localRotation_ = worldRotation;
    }
    Vec3 eulerAngles() const { return EulerFromQuat(rotation()); }
    void SetEulerAngles(Vec3 degrees) { SetRotation(QuatFromEuler(degrees)); }
    // Scale of the object in the world (product of the scales up the tree).
    Vec3 lossyScale() const;

    // ---- local (relative to the parent)
    Vec3 localPosition() const { return localPosition_; }
    void SetLocalPosition(Vec3 p) { StoreLocalPosition(p); }
    Quat localRotation() const { return localRotation_; }
    void SetLocalRotation(Quat q) { localRotation_ = q; }
    Vec3 localEulerAngles() const { return EulerFromQuat(localRotation_); }
    void SetLocalEulerAngles(Vec3 degrees) { localRotation_ = QuatFromEuler(degrees); }
    Vec3 localScale() const { return localScale_; }
    void SetLocalScale(Vec3 s) { localScale_ = s; }

    // ---- tree
    Transform* parent() const { return parent_; }
    // Moves the object under `parent` (nullptr: to the scene's roots). With worldPositionStays the
    // world position, rotation and scale are kept; else the local values are.
    void SetParent(Transform* parent, bool worldPositionStays = true);
    const std::vector<Transform*>& children() const { return children_; }
    // Moves the object among its siblings (a layout places children in this order); an index past
    // the end makes it the last.
    void SetSiblingIndex(std::size_t index);
    void SetAsFirstSibling() { SetSiblingIndex(0); }
    void SetAsLastSibling() { SetSiblingIndex(static_cast<std::size_t>(-1)); }
    std::size_t childCount() const { return children_.size(); }
    Transform* GetChild(std::size_t index) const {
        return index < children_.size() ? children_[index] : nullptr;
    }
    Transform& root();
    // A live descendant by a path of names relative to this one ("Body/Mesh"), nullptr if none.
    Transform* Find(std::string_view path) const;
    bool IsChildOf(const Transform& ancestor) const;

    // ---- directions and moves
    Vec3 forward() const;
    Vec3 right() const;
    Vec3 up() const;
    // Moves by `translation`, in the object's own axes (Space::Self) or the world's.
    void Translate(Vec3 translation, Space relativeTo = Space::Self);
    // Rotates by Euler angles in degrees, about the object's own axes or the world's.
    void Rotate(Vec3 eulerDegrees, Space relativeTo = Space::Self);
    // Turns the object so forward points at the target, with world up as up.
    void LookAt(Vec3 worldTarget, Vec3 worldUp = Vec3{0.0f, 1.0f, 0.0f});
    Vec3 TransformPoint(Vec3 localPoint) const;
    Vec3 InverseTransformPoint(Vec3 worldPoint) const;
    Vec3 TransformDirection(Vec3 localDirection) const;

    GameObject& gameObject() const { return *gameObject_; }

private:
    friend class GameObject;
    friend class Scene;
    friend class TagIndex;
    explicit Transform(GameObject& owner) : gameObject_(&owner) {}
    // Every write of the local position: a root that carries a tag also keeps its position in the
    // scene's packed copy of the tag's positions, so nearest-by-tag searches read memory in a row,
    // and marks that tag's positions moved.
    void StoreLocalPosition(Vec3 p) {
        localPosition_ = p;
        if (trackedPosition_ != nullptr) {
            trackedPosition_->position = p;
            detail::gTagMoved[trackedPosition_->tag] = 1;
        }
    }
    // World values through the parents (parent_ set).
    Vec3 ComposedPosition() const;
    void SetComposedPosition(Vec3 worldPosition);
    Quat ComposedRotation() const;
    void SetComposedRotation(Quat worldRotation);

    // The values read every frame first, in one cache line with the object's flags.
    Transform* parent_ = nullptr;
    Vec3 localPosition_{0.0f};
    Quat localRotation_{1.0f, 0.0f, 0.0f, 0.0f};
    Vec3 localScale_{1.0f};
    detail::TaggedPosition* trackedPosition_ = nullptr;  // this root's entry in its tag's positions
    GameObject* gameObject_;
    std::vector<Transform*> children_;
};

}  // namespace engine
