// ZombieFollow: the zombie's appearing behind its portal, its chase of the car, and its contact
// with the car.
#pragma once

#include <string_view>

#include "engine/collider.h"
#include "engine/object.h"
#include "engine/routine.h"
#include "game/run/zombie_class.h"

namespace game {

class ZombieFollow : public engine::ComponentOf<ZombieFollow, ZombieClass> {
public:
    static constexpr std::string_view kTypeName = "ZombieFollow";

    engine::Ref<engine::GameObject> karakter;  // the point the zombie chases
    engine::Ref<engine::GameObject> portal;
    engine::Ref<engine::GameObject> Zombie_Mesh;
    engine::Ref<engine::GameObject> Car_Mesh;
    engine::Ref<engine::GameObject> Hat_Mesh;

    void Awake() override;
    void Start() override;
    void Update() override;
    // The chase's speed, dead flag and references share one cache line (see ZombieClass).
    const void* FrameData() const override { return &MoveSpeed; }
    void OnTriggerEnter(engine::Collider& other) override;

    static void RegisterOperations(engine::OperationBinder<ZombieFollow>& ops);

private:
    // Zombie mode: the body shows and the zombie becomes a target 1 s after waking.
    engine::Routine OpenMesh();
    // Car mode: the car and hat show and the car becomes a target 1 s after waking.
    engine::Routine OpenMesh2();
    void SetOverlayShown(bool shown);
};

}  // namespace game
