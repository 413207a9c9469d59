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
    : Component(other),
      isTrigger(other.isTrigger),
      center(other.center),
      ignoreRaycast(other.ignoreRaycast),
      enabledAndAlive_(other.enabled()) {}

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

// The capsule's axis in the world is a column of the rotation's matrix, written out for the one
// axis needed (this runs for every zombie every fixed step).
WorldShape CapsuleCollider::worldShape() const {
    Pose pose = WorldPose(*this);
    const Vec3 s = pose.scale;
    const Quat& q = pose.rotation;
    Vec3 axisDirection;
    float radiusScale;
    float axisScale;
    switch (direction <= 0 ? 0 : direction >= 2 ? 2 : 1) {
        case 0:
            axisDirection = {1.0f - 2.0f * (q.y * q.y + q.z * q.z), 2.0f * (q.x * q.y + q.w * q.z),
                             2.0f * (q.x * q.z - q.w * q.y)};
            radiusScale = MaxAbs(s.y, s.z);
            axisScale = s.x;
            break;
        case 1:
            axisDirection = {2.0f * (q.x * q.y - q.w * q.z), 1.0f - 2.0f * (q.x * q.x + q.z * q.z),
                             2.0f * (q.y * q.z + q.w * q.x)};
            radiusScale = MaxAbs(s.x, s.z);
            axisScale = s.y;
            break;
        default:
            axisDirection = {2.0f * (q.x * q.z + q.w * q.y), 2.0f * (q.y * q.z - q.w * q.x),
                             1.0f - 2.0f * (q.x * q.x + q.y * q.y)};
            radiusScale = MaxAbs(s.x, s.y);
            axisScale = s.z;
            break;
    }
    const float r = radius * radiusScale;
    const float halfSegment = std::max(height * std::fabs(axisScale) * 0.5f - r, 0.0f);
    const Vec3 along = axisDirection * halfSegment;
    const Vec3 c = WorldPoint(pose, center);
    return MakeShape(CapsuleShape{c - along, c + along, r});
}

}  // namespace engine
