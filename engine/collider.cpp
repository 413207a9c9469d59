// collider: world-space volumes of sphere, box and capsule colliders, and their registration.
#include "engine/collider.h"

#include <algorithm>
#include <cmath>

#include "engine/object.h"
#include "engine/physics.h"
#include "engine/scene.h"
#include "engine/transform.h"

namespace engine {
namespace {

float MaxAbs(float a, float b) {
    return std::max(std::fabs(a), std::fabs(b));
}

// The object's world pose, read straight from the local values for a root object (the usual
// case for thousands of zombies: no walk up the tree, no calls).
struct Pose {
    const Transform& transform;
    Vec3 position;
    Quat rotation;
    Vec3 scale;
    bool root;
};

Pose WorldPose(const Collider& collider) {
    const Transform& t = collider.gameObject().transform();
    if (t.parent() == nullptr) return {t, t.localPosition(), t.localRotation(), t.localScale(), true};
    return {t, t.position(), t.rotation(), t.lossyScale(), false};
}

Vec3 WorldPoint(const Pose& pose, Vec3 local) {
    if (!pose.root) return pose.transform.TransformPoint(local);
    if (local == Vec3(0.0f)) return pose.position;
    return pose.position + pose.rotation * (pose.scale * local);
}

}  // namespace

Collider::Collider(const Collider& other)
    : Component(other), isTrigger(other.isTrigger), center(other.center) {}

void Collider::Awake() {
    scene().physics().AddCollider(*this);
}

void Collider::OnDestroy() {
    scene().physics().RemoveCollider(*this);
}

WorldShape SphereCollider::worldShape() const {
    Pose pose = WorldPose(*this);
    Vec3 s = pose.scale;
    return MakeShape(SphereShape{WorldPoint(pose, center), radius * MaxAbs(MaxAbs(s.x, s.y), s.z)});
}

WorldShape BoxCollider::worldShape() const {
    Pose pose = WorldPose(*this);
    return MakeShape(BoxShape{WorldPoint(pose, center), pose.rotation, glm::abs(size * pose.scale) * 0.5f});
}

WorldShape CapsuleCollider::worldShape() const {
    Pose pose = WorldPose(*this);
    Vec3 s = pose.scale;
    int axis = std::clamp(direction, 0, 2);
    float radiusScale = MaxAbs(s[(axis + 1) % 3], s[(axis + 2) % 3]);
    float r = radius * radiusScale;
    float halfSegment = std::max(height * std::fabs(s[axis]) * 0.5f - r, 0.0f);
    Vec3 local(0.0f);
    local[axis] = 1.0f;
    Vec3 along = pose.rotation * local * halfSegment;
    Vec3 c = WorldPoint(pose, center);
    return MakeShape(CapsuleShape{c - along, c + along, r});
}

}  // namespace engine
