// ZombieFollow: appearing behind the portal, the chase of the car each frame, and the contact
// with the car that removes the zombie without reward.
#include "game/run/zombie_follow.h"

#include <cmath>
#include <cstdint>

#include "engine/scene.h"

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
    if (cache.frame != frame || cache.slot != target.refSlot() || cache.generation != target.refGeneration()) {
        cache = {frame, target.refSlot(), target.refGeneration(), target.transform().position()};
    }
    return cache.position;
}

// Turns `self` so its forward is `direction` (unit length) with the world's up as up, as
// Transform::LookAt does, without recomputing the direction.
void FaceDirection(engine::Transform& self, engine::Vec3 direction) {
    engine::Vec3 right = glm::cross(engine::Vec3{0.0f, 1.0f, 0.0f}, direction);
    if (glm::dot(right, right) < 1e-12f) right = glm::cross(engine::Vec3{0.0f, 0.0f, 1.0f}, direction);
    right = glm::normalize(right);
    const engine::Vec3 up = glm::cross(direction, right);
    self.SetRotation(glm::normalize(glm::quat_cast(glm::mat3(right, up, direction))));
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
    const float dt = scene().time().deltaTime();
    engine::GameObject* target = karakter.Get();
    if (target != nullptr && !zombie_IsDead) {
        engine::Transform& self = transform();
        const engine::Vec3 from = self.position();
        const engine::Vec3 to = ChaseTargetPosition(*target, scene().time().frameCount());
        const engine::Vec3 offset = to - from;
        const float squaredDistance = offset.x * offset.x + offset.y * offset.y + offset.z * offset.z;
        if (squaredDistance > 0.0f) {
            const float distance = std::sqrt(squaredDistance);
            if (distance > kShortestDirection) {
                const engine::Vec3 direction = offset / distance;
                self.SetPosition(from + direction * (MoveSpeed * dt));
                FaceDirection(self, direction);
            } else {
                self.LookAt(to);
            }
        }
    }
    if (engine::GameObject* p = portal.Get())
        p->transform().Translate(engine::Vec3{0.0f, 0.0f, kPortalSpeed * dt}, engine::Space::World);
    else
        portal.Reset();  // gone for good: later frames skip the lookup
}

// ---- contact

void ZombieFollow::OnTriggerEnter(engine::Collider& other) {
    if (other.gameObject().CompareTag(kTagChased)) scene().Destroy(gameObject());
}

void ZombieFollow::RegisterOperations(engine::OperationBinder<ZombieFollow>& ops) {}

}  // namespace game
