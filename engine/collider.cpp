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

float MaxAbs(float a, float b) { return std::max(std::fabs(a), std::fabs(b)); }

}  // namespace

Collider::Collider(const Collider& other) : Component(other), isTrigger(other.isTrigger), center(other.center) {}

void Collider::Awake() { scene().physics().AddCollider(*this); }

void Collider::OnDestroy() { scene().physics().RemoveCollider(*this); }

WorldShape SphereCollider::worldShape() const {
    const Transform& t = transform();
    Vec3 s = t.lossyScale();
    return MakeShape(SphereShape{t.TransformPoint(center), radius * MaxAbs(MaxAbs(s.x, s.y), s.z)});
}

WorldShape BoxCollider::worldShape() const {
    const Transform& t = transform();
    return MakeShape(BoxShape{t.TransformPoint(center), t.rotation(), glm::abs(size * t.lossyScale()) * 0.5f});
}

WorldShape CapsuleCollider::worldShape() const {
    const Transform& t = transform();
    Vec3 s = t.lossyScale();
    int axis = std::clamp(direction, 0, 2);
    float radiusScale = MaxAbs(s[(axis + 1) % 3], s[(axis + 2) % 3]);
    float r = radius * radiusScale;
    float halfSegment = std::max(height * std::fabs(s[axis]) * 0.5f - r, 0.0f);
    Vec3 local(0.0f);
    local[axis] = 1.0f;
    Vec3 along = t.rotation() * local * halfSegment;
    Vec3 c = t.TransformPoint(center);
    return MakeShape(CapsuleShape{c - along, c + along, r});
}

}  // namespace engine
