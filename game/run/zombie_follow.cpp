// ZombieFollow: appearing behind the portal, the chase of the car each frame, and the contact
// with the car that removes the zombie without reward.
#include "game/run/zombie_follow.h"

#include <cmath>
#include <cstdint>

#include "engine/scene.h"
#include "engine/time.h"

namespace game {

namespace {

constexpr std::string_view kTagChased = "zombitakip";
constexpr std::string_view kTagPortal = "portal";
constexpr float kRevealSeconds = 1.0f;
constexpr float kPortalLingerSeconds = 1.5f;
constexpr float kPortalLingerSecondsCar = 0.5f;
constexpr float kShortestDirection = 0.00001f;
constexpr float kPortalSpeed = 1.0f;

void SetShown(const engine::Ref<engine::GameObject>& object, bool shown) {
    if (engine::GameObject* o = object.Get()) o->SetActive(shown);
}

// The chased point's world position, computed once per frame for all zombies: it is usually a
// child of the car, so composing it is the dearest part of a zombie's step.
struct ChaseTargetCache {
    std::int64_t frame = -1;
    std::uint32_t slot = 0;
    std::uint32_t generation = 0;
    engine::Vec3 position{0.0f};
};
ChaseTargetCache chaseTargetCache;

engine::Vec3 ChaseTargetPosition(const engine::GameObject& target, std::int64_t frame) {
    ChaseTargetCache& cache = chaseTargetCache;
    if (cache.frame != frame || cache.slot != target.refSlot() ||
        cache.generation != target.refGeneration()) {
        cache = {frame, target.refSlot(), target.refGeneration(), target.transform().position()};
    }
    return cache.position;
}

// World position read and write that skip the parent chain for a root object (the usual
// zombie): same values, no out-of-line composition.
engine::Vec3 WorldPosition(const engine::Transform& t) {
    return t.parent() == nullptr ? t.localPosition() : t.position();
}

void SetWorldPosition(engine::Transform& t, engine::Vec3 p) {
    if (t.parent() == nullptr)
        t.SetLocalPosition(p);
    else
        t.SetPosition(p);
}

// Turns `self` so its forward points along `offset`, with the world's up as up, as
// Transform::LookAt does.
void FaceAlong(engine::Transform& self, engine::Vec3 offset) {
    const engine::Quat rotation = engine::LookRotation(offset);
    if (self.parent() == nullptr)
        self.SetLocalRotation(rotation);
    else
        self.SetRotation(rotation);
}

// Moves the portal by `step` in world space. When it is a direct child of the zombie and the
// zombie is a root, the step is taken into the zombie's local frame directly (the same world
// place as Translate, without composing and inverting the chain); otherwise Translate.
void MovePortal(engine::Transform& portal, const engine::Transform& zombie, engine::Vec3 step) {
    if (portal.parent() != &zombie || zombie.parent() != nullptr) {
        portal.Translate(step, engine::Space::World);
        return;
    }
    const engine::Vec3 scale = zombie.localScale();
    const engine::Vec3 local = glm::inverse(zombie.localRotation()) * step;
    auto div = [](float a, float b) { return b == 0.0f ? 0.0f : a / b; };
    portal.SetLocalPosition(portal.localPosition() + engine::Vec3{div(local.x, scale.x),
                                                                  div(local.y, scale.y),
                                                                  div(local.z, scale.z)});
}

void DestroyIfPresent(engine::Scene& scene, const engine::Ref<engine::GameObject>& object) {
    if (engine::GameObject* o = object.Get()) scene.Destroy(*o);
}

}  // namespace

// ---- appearing

void ZombieFollow::Awake() {
    ZombieClass::Awake();
    gameObject().SetTag(kTagAppearing);
    SetOverlayShown(false);
    if (!is_car) {
        SetShown(Zombie_Mesh, false);
        Destroy_Automatically();
    } else {
        SetShown(Car_Mesh, false);
        SetShown(Hat_Mesh, false);
        ShowCarName();
    }
}

void ZombieFollow::Start() {
    // Looked up once here, so the chase does no search per frame.
    if (!karakter) karakter = scene().FindWithTag(kTagChased);
    if (!portal) portal = scene().FindWithTag(kTagPortal);
    StartRoutine(is_car ? OpenMesh2() : OpenMesh());
}

void ZombieFollow::SetOverlayShown(bool shown) {
    if (engine::Canvas* overlay = canvas.Get()) overlay->SetEnabled(shown);
}

engine::Routine ZombieFollow::OpenMesh() {
    co_await engine::WaitSeconds{kRevealSeconds};
    SetShown(Zombie_Mesh, true);
    SetOverlayShown(true);
    gameObject().SetTag(kTagEnemy);
    co_await engine::WaitSeconds{kPortalLingerSeconds};
    DestroyIfPresent(scene(), portal);
}

engine::Routine ZombieFollow::OpenMesh2() {
    co_await engine::WaitSeconds{kRevealSeconds};
    SetShown(Car_Mesh, true);
    SetShown(Hat_Mesh, true);
    SetOverlayShown(true);
    gameObject().SetTag(kTagEnemy);
    co_await engine::WaitSeconds{kPortalLingerSecondsCar};
    DestroyIfPresent(scene(), portal);
}

// ---- chase

void ZombieFollow::Update() {
    const engine::Time& time = scene().time();
    const float dt = time.deltaTime();
    engine::Transform& self = transform();
    // The portal is looked up first and its transform asked for, so that the memory fetch
    // overlaps the chase below instead of stalling the move at the end.
    engine::GameObject* portalObject = portal.Get();
    if (portalObject != nullptr) __builtin_prefetch(&portalObject->transform());
    engine::GameObject* target = karakter.Get();
    if (target != nullptr && !zombie_IsDead) {
        const engine::Vec3 from = WorldPosition(self);
        const engine::Vec3 to = ChaseTargetPosition(*target, time.frameCount());
        const engine::Vec3 offset = to - from;
        const float squaredDistance = offset.x * offset.x + offset.y * offset.y + offset.z * offset.z;
        if (squaredDistance > 0.0f) {
            const float distance = std::sqrt(squaredDistance);
            if (distance > kShortestDirection) {
                // The step along the direction: one division, and the turn below does not wait
                // for it.
                const float step = MoveSpeed * dt;
                SetWorldPosition(self, from + offset * (step / distance));
                // Short of the target the direction to it is unchanged by the step; a step onto
                // or past it turns the way LookAt from the new place does.
                if (step < distance)
                    FaceAlong(self, offset);
                else
                    self.LookAt(to);
            } else {
                self.LookAt(to);
            }
        }
    }
    if (portalObject != nullptr)
        MovePortal(portalObject->transform(), self, engine::Vec3{0.0f, 0.0f, kPortalSpeed * dt});
    else
        portal.Reset();  // gone for good: later frames skip the lookup
}

// ---- contact

void ZombieFollow::OnTriggerEnter(engine::Collider& other) {
    if (other.gameObject().CompareTag(kTagChased)) scene().Destroy(gameObject());
}

void ZombieFollow::RegisterOperations(engine::OperationBinder<ZombieFollow>& ops) {}

}  // namespace game
