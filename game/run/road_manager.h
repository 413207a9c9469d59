// RoadManager: keeps the road and the buildings endless. Each marker the car passes sends the
// road segment or building group left behind ahead of the others.
#pragma once

#include <array>
#include <string_view>
#include <vector>

#include "engine/collider.h"
#include "engine/math.h"
#include "engine/object.h"
#include "engine/operations.h"
#include "game/instance_component.h"

namespace game {

class RoadManager : public InstanceComponent<RoadManager> {
public:
    static constexpr std::string_view kTypeName = "RoadManager";
    static constexpr int kRoadCount = 4;
    static constexpr int kBuildingCount = 3;
    static constexpr float kRoadJump = 209.0f;      // four segments' length, along +z
    static constexpr float kBuildingJump = 330.0f;  // three groups' length, along +z
    static constexpr float kBuildingHoldSeconds = 1.0f;
    // Marker tags: road markers 0 to 3, building markers 0 to 2.
    static constexpr std::array<std::string_view, kRoadCount> kRoadTags{"road", "road1", "road2", "road3"};
    static constexpr std::array<std::string_view, kBuildingCount> kBuildingTags{"b1", "b2", "b3"};

    // Set by the scene builder, in driving order.
    std::vector<engine::Ref<engine::GameObject>> Roads;      // four road segments
    std::vector<engine::Ref<engine::GameObject>> Buildings;  // three building groups

    bool once = false;  // a building group moved less than a second ago
    int whichsira = 1;  // building marker expected next

    void ResetAll();
    void OnceDuzenle();
    void RoadGuncelle(int whichroad);
    void BuildingGuncelle(int whichbuilding);

    void Awake() override;
    void OnTriggerEnter(engine::Collider& other) override;

    static void RegisterOperations(engine::OperationBinder<RoadManager>& ops);

private:
    engine::Vec3 lastbuildingpos{0.0f};
    std::array<bool, kRoadCount> already_pressed{};
    std::vector<engine::Vec3> initialBuildingPositions;
    std::vector<engine::Vec3> initialRoadPositions;
};

}  // namespace game
