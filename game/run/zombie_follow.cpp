// ZombieFollow: appearing behind the portal, the chase of the car each frame, and the contact
// with the car that removes the zombie without reward.
#include "game/run/zombie_follow.h"

#include <cmath>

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
        const engine::Vec3 to = target->transform().position();
        const engine::Vec3 offset = to - from;
        const float squaredDistance = offset.x * offset.x + offset.y * offset.y + offset.z * offset.z;
        if (squaredDistance > 0.0f) {
            const float distance = std::sqrt(squaredDistance);
            const engine::Vec3 direction =
                distance > kShortestDirection ? offset / distance : engine::Vec3{0.0f};
            self.SetPosition(from + direction * (MoveSpeed * dt));
            self.LookAt(to);
        }
    }
    if (engine::GameObject* p = portal.Get())
        p->transform().Translate(engine::Vec3{0.0f, 0.0f, kPortalSpeed * dt}, engine::Space::World);
}

// ---- contact

void ZombieFollow::OnTriggerEnter(engine::Collider& other) {
    if (other.gameObject().CompareTag(kTagChased)) scene().Destroy(gameObject());
}

void ZombieFollow::RegisterOperations(engine::OperationBinder<ZombieFollow>& ops) {}

}  // namespace game
