// physics_shapes: exact overlap and ray tests between spheres, oriented boxes and capsules.
#include "engine/physics_shapes.h"

#include <algorithm>
#include <cmath>

namespace engine {
namespace {

// Decides whether two volumes touch and how far a ray travels before it enters one. Overlap sorts
// the pair by kind, then compares a squared distance with a radius; two boxes go through a
// separating-axis test instead. Box tests first move points into the box's own frame, where it is
// axis-aligned. RayDistance picks one ray routine by kind; they rely on a unit ray direction, so
// the parameter they return is a distance. Nothing here keeps state between calls.
constexpr float kParallelEpsilon = 1e-6f;

float LengthSquared(Vec3 v) {
    return glm::dot(v, v);
}

Vec3 ClosestOnSegment(Vec3 p, Vec3 a, Vec3 b) {
    Vec3 ab = b - a;
    float denom = LengthSquared(ab);
    // A zero-length segment is just its start point; returning here avoids dividing by zero.
    if (denom <= 0.0f) return a;
    float t = std::clamp(glm::dot(p - a, ab) / denom, 0.0f, 1.0f);
    return a + ab * t;
}

// Squared distance between segments p1q1 and p2q2.
float SegmentSegmentDistanceSquared(Vec3 p1, Vec3 q1, Vec3 p2, Vec3 q2) {
    Vec3 d1 = q1 - p1, d2 = q2 - p2, r = p1 - p2;
    float a = LengthSquared(d1), e = LengthSquared(d2), f = glm::dot(d2, r);
    float s = 0.0f, t = 0.0f;
    // The limit is compared with squared lengths, so a segment up to about 0.001 long is treated
    // as a point.
    if (a <= kParallelEpsilon && e <= kParallelEpsilon) return LengthSquared(r);
    if (a <= kParallelEpsilon) {
        t = std::clamp(f / e, 0.0f, 1.0f);
    } else {
        float c = glm::dot(d1, r);
        if (e <= kParallelEpsilon) {
            s = std::clamp(-c / a, 0.0f, 1.0f);
        } else {
            float b = glm::dot(d1, d2);
            float denom = a * e - b * b;
            // With parallel segments denom is 0 and many pairs are equally close, so s = 0 serves
            // as the start and t follows from it.
            s = denom > 0.0f ? std::clamp((b * f - c * e) / denom, 0.0f, 1.0f) : 0.0f;
            t = (b * s + f) / e;
            // Once t is clamped, the earlier s no longer fits and is solved again for that end
            // point. For (0,0)-(4,0) against (1,1)-(3,3), s = 0 gives t = -0.5; with t = 0, s
            // becomes 4/16 = 0.25 and the squared distance is 1, not 2.
            if (t < 0.0f) {
                t = 0.0f;
                s = std::clamp(-c / a, 0.0f, 1.0f);
            } else if (t > 1.0f) {
                t = 1.0f;
                s = std::clamp((b - c) / a, 0.0f, 1.0f);
            }
        }
    }
    return LengthSquared((p1 + d1 * s) - (p2 + d2 * t));
}

Vec3 ToBoxLocal(const BoxShape& box, Vec3 p) {
    // The conjugate undoes the rotation only while the quaternion has unit length.
    return glm::conjugate(box.rotation) * (p - box.center);
}

// Squared distance from a point given in the box's local frame to the box.
float LocalPointBoxDistanceSquared(Vec3 local, Vec3 half) {
    // A point inside the box clamps to itself, so its distance is 0.
    Vec3 clamped = glm::clamp(local, -half, half);
    return LengthSquared(local - clamped);
}

// Squared distance from a segment to a box. Along the segment the distance to a convex
// volume is convex, so a golden-section search over the segment parameter finds its minimum.
float SegmentBoxDistanceSquared(Vec3 a, Vec3 b, const BoxShape& box) {
    Vec3 la = ToBoxLocal(box, a), lb = ToBoxLocal(box, b);
    auto at = [&](float t) { return LocalPointBoxDistanceSquared(la + (lb - la) * t, box.halfExtents); };
    constexpr float kGolden = 0.61803398875f;
    float lo = 0.0f, hi = 1.0f;
    float x1 = hi - kGolden * (hi - lo), x2 = lo + kGolden * (hi - lo);
    float f1 = at(x1), f2 = at(x2);
    for (int i = 0; i < 48; ++i) {
        // By convexity the minimum cannot lie beyond the worse probe, so that end is cut off. The
        // golden ratio lets the surviving probe be reused, leaving one new evaluation per round;
        // 48 rounds shrink the interval to about 1e-10.
        if (f1 <= f2) {
            hi = x2;
            x2 = x1;
            f2 = f1;
            x1 = hi - kGolden * (hi - lo);
            f1 = at(x1);
        } else {
            lo = x1;
            x1 = x2;
            f1 = f2;
            x2 = lo + kGolden * (hi - lo);
            f2 = at(x2);
        }
    }
    // The probes start inside the interval and only close in on its ends, so both ends are
    // measured too.
    return std::min({at(0.0f), at(1.0f), f1, f2});
}

// Separating-axis test of two oriented boxes.
bool BoxBoxOverlap(const BoxShape& a, const BoxShape& b) {
    glm::mat3 ra = glm::mat3_cast(a.rotation), rb = glm::mat3_cast(b.rotation);
    glm::mat3 r, absR;
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j) {
            r[i][j] = glm::dot(ra[i], rb[j]);
            // The small addition widens the radii: when two edges are nearly parallel their cross
            // product is close to zero, and rounding could otherwise report a gap that is not
            // there.
            absR[i][j] = std::fabs(r[i][j]) + kParallelEpsilon;
        }
    Vec3 d = b.center - a.center;
    Vec3 t{glm::dot(d, ra[0]), glm::dot(d, ra[1]), glm::dot(d, ra[2])};
    const Vec3& ea = a.halfExtents;
    const Vec3& eb = b.halfExtents;
    for (int i = 0; i < 3; ++i) {
        // rA and rB are the half-widths of the boxes projected on this axis; a centre distance
        // above their sum proves a gap, and one such axis is enough.
        float rA = ea[i], rB = eb[0] * absR[i][0] + eb[1] * absR[i][1] + eb[2] * absR[i][2];
        if (std::fabs(t[i]) > rA + rB) return false;
    }
    for (int j = 0; j < 3; ++j) {
        float rA = ea[0] * absR[0][j] + ea[1] * absR[1][j] + ea[2] * absR[2][j], rB = eb[j];
        if (std::fabs(t[0] * r[0][j] + t[1] * r[1][j] + t[2] * r[2][j]) > rA + rB) return false;
    }
    // The remaining nine axes are cross products of one edge from each box. They are not
    // normalised, which is harmless because both sides of the comparison scale alike.
    for (int i = 0; i < 3; ++i) {
        int i1 = (i + 1) % 3, i2 = (i + 2) % 3;
        for (int j = 0; j < 3; ++j) {
            int j1 = (j + 1) % 3, j2 = (j + 2) % 3;
            float rA = ea[i1] * absR[i2][j] + ea[i2] * absR[i1][j];
            float rB = eb[j1] * absR[i][j2] + eb[j2] * absR[i][j1];
            float dist = std::fabs(t[i2] * r[i1][j] - t[i1] * r[i2][j]);
            if (dist > rA + rB) return false;
        }
    }
    return true;
}

// Comparing squares saves a root, and equality counts as touching. The radius must not be
// negative, since squaring hides its sign.
bool Within(float distanceSquared, float radius) {
    return distanceSquared <= radius * radius;
}

// First t >= 0 where the ray meets the sphere; 0 when it starts inside.
std::optional<float> RaySphere(const Ray& ray, Vec3 center, float radius) {
    Vec3 m = ray.origin - center;
    float c = LengthSquared(m) - radius * radius;
    if (c <= 0.0f) return 0.0f;
    float b = glm::dot(m, ray.direction);
    // The origin is outside by now, so a ray heading away from the centre cannot hit.
    if (b > 0.0f) return std::nullopt;
    float disc = b * b - c;
    if (disc < 0.0f) return std::nullopt;
    // The nearer root is the entry point. From 5 units before the centre of a radius 1 sphere, b =
    // -5, c = 24 and disc = 1, giving 4.
    return std::max(0.0f, -b - std::sqrt(disc));
}

std::optional<float> RayBox(const Ray& ray, const BoxShape& box) {
    Vec3 o = ToBoxLocal(box, ray.origin);
    Vec3 dir = glm::conjugate(box.rotation) * ray.direction;
    // Starting at 0 makes an origin inside the box return 0 and rejects boxes behind the ray,
    // whose tMax is negative.
    float tMin = 0.0f, tMax = std::numeric_limits<float>::infinity();
    for (int i = 0; i < 3; ++i) {
        float h = box.halfExtents[i];
        // A ray parallel to this pair of faces never crosses them, so it either stays between them
        // or misses; this also avoids dividing by almost zero.
        if (std::fabs(dir[i]) < kParallelEpsilon) {
            if (o[i] < -h || o[i] > h) return std::nullopt;
            continue;
        }
        float inv = 1.0f / dir[i];
        float t1 = (-h - o[i]) * inv, t2 = (h - o[i]) * inv;
        // A negative direction meets the far face first, so the two are put in entry, exit order.
        if (t1 > t2) std::swap(t1, t2);
        tMin = std::max(tMin, t1);
        tMax = std::min(tMax, t2);
        if (tMin > tMax) return std::nullopt;
    }
    return tMin;
}

std::optional<float> RayCapsule(const Ray& ray, const CapsuleShape& cap) {
    if (Within(LengthSquared(ray.origin - ClosestOnSegment(ray.origin, cap.a, cap.b)), cap.radius))
        return 0.0f;
    std::optional<float> best;
    auto consider = [&](std::optional<float> t) {
        if (t && (!best || *t < *best)) best = t;
    };
    // Whole end spheres can be tested because they lie within the capsule: a hit on their inner
    // half is never nearer than the true entry.
    consider(RaySphere(ray, cap.a, cap.radius));
    consider(RaySphere(ray, cap.b, cap.radius));
    Vec3 axis = cap.b - cap.a;
    float length = glm::length(axis);
    if (length > kParallelEpsilon) {
        Vec3 u = axis / length;
        Vec3 m = ray.origin - cap.a;
        // Removing the parts along the axis leaves a ray against a circle, a quadratic for the
        // endless cylinder. Here qa is not 1 in general, as the remaining direction is shorter
        // than unit length.
        Vec3 mPerp = m - u * glm::dot(m, u);
        Vec3 nPerp = ray.direction - u * glm::dot(ray.direction, u);
        float qa = LengthSquared(nPerp), qb = 2.0f * glm::dot(mPerp, nPerp);
        float qc = LengthSquared(mPerp) - cap.radius * cap.radius;
        float disc = qb * qb - 4.0f * qa * qc;
        // A tiny qa means the ray runs along the axis, where it can enter only through an end
        // sphere.
        if (qa > kParallelEpsilon && disc >= 0.0f) {
            float t = (-qb - std::sqrt(disc)) / (2.0f * qa);
            float along = glm::dot(m + ray.direction * t, u);
            // The side counts only between the two end centres; beyond them the spheres decide.
            if (t >= 0.0f && along >= 0.0f && along <= length) consider(t);
        }
    }
    return best;
}

}  // namespace

bool Overlap(const WorldShape& a, const WorldShape& b) {
    using K = WorldShape::Kind;
    // Swapping puts the lower kind in a, so only six pairings need code and the call recurses at
    // most once.
    if (a.kind > b.kind) return Overlap(b, a);  // order: Sphere < Box < Capsule
    if (a.kind == K::Sphere) {
        const SphereShape& s = a.sphere;
        switch (b.kind) {
            case K::Sphere:
                return Within(LengthSquared(s.center - b.sphere.center), s.radius + b.sphere.radius);
            case K::Box:
                return Within(LocalPointBoxDistanceSquared(ToBoxLocal(b.box, s.center), b.box.halfExtents),
                              s.radius);
            case K::Capsule:
                return Within(LengthSquared(s.center - ClosestOnSegment(s.center, b.capsule.a, b.capsule.b)),
                              s.radius + b.capsule.radius);
        }
    }
    if (a.kind == K::Box) {
        if (b.kind == K::Box) return BoxBoxOverlap(a.box, b.box);
        // The ordering leaves only a capsule for b here.
        return Within(SegmentBoxDistanceSquared(b.capsule.a, b.capsule.b, a.box), b.capsule.radius);
    }
    return Within(SegmentSegmentDistanceSquared(a.capsule.a, a.capsule.b, b.capsule.a, b.capsule.b),
                  a.capsule.radius + b.capsule.radius);
}

std::optional<float> RayDistance(const Ray& ray, const WorldShape& shape) {
    switch (shape.kind) {
        case WorldShape::Kind::Sphere:
            return RaySphere(ray, shape.sphere.center, shape.sphere.radius);
        case WorldShape::Kind::Box:
            return RayBox(ray, shape.box);
        case WorldShape::Kind::Capsule:
            return RayCapsule(ray, shape.capsule);
    }
    return std::nullopt;
}

}  // namespace engine
