// Tests of the road and building recycling, driven through real marker contacts on a headless scene.
#include "game/run/road_manager.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "engine/collider.h"
#include "engine/rigidbody.h"
#include "engine/scene.h"

namespace game {
namespace {

using engine::Vec3;

constexpr float kSegmentLength = RoadManager::kRoadJump / RoadManager::kRoadCount;
constexpr float kGroupSpacing = RoadManager::kBuildingJump / RoadManager::kBuildingCount;
constexpr float kFrame = 0.05f;
const Vec3 kAway{1000.0f, 0.0f, 0.0f};

// The car carries RoadManager; markers are fixed trigger boxes away from the scenery, and
// "passing" one puts the car on it for a frame, then takes it away again.
class RoadScene {
public:
    RoadScene() {
        car = &scene.CreateGameObject("Car");
        car->transform().SetPosition(kAway);
        car->AddComponent<engine::Rigidbody>().isKinematic = true;
        car->AddComponent<engine::BoxCollider>();
        manager = &car->AddComponent<RoadManager>();
        for (int i = 0; i < RoadManager::kRoadCount; ++i) {
            auto& segment = scene.CreateGameObject("Road" + std::to_string(i));
            segment.transform().SetPosition({0.0f, 0.0f, kSegmentLength * i});
            manager->Roads.emplace_back(&segment);
            roadStart.push_back(segment.transform().position());
        }
        const Vec3 groupStart[] = {
            {1.0f, 0.0f, 0.0f}, {2.0f, 1.0f, kGroupSpacing}, {3.0f, 2.0f, 2 * kGroupSpacing}};
        for (int i = 0; i < RoadManager::kBuildingCount; ++i) {
            auto& group = scene.CreateGameObject("Buildings" + std::to_string(i));
            group.transform().SetPosition(groupStart[i]);
            manager->Buildings.emplace_back(&group);
        }
        scene.BeginPlay();
        scene.Frame(kFrame);
    }

    engine::GameObject& Marker(std::string_view tag) {
        auto& marker = scene.CreateGameObject(std::string(tag));
        marker.SetTag(tag);
        marker.transform().SetPosition({-100.0f, 0.0f, 10.0f * static_cast<float>(markerCount++)});
        marker.AddComponent<engine::BoxCollider>().isTrigger = true;
        return marker;
    }

    void Pass(std::string_view tag) {
        engine::GameObject* marker = scene.FindWithTag(tag);
        if (marker == nullptr) marker = &Marker(tag);
        car->transform().SetPosition(marker->transform().position());
        scene.Frame(kFrame);
        car->transform().SetPosition(kAway);
        scene.Frame(kFrame);
    }

    void Wait(float seconds) {
        for (long i = std::lround(seconds / kFrame); i > 0; --i) scene.Frame(kFrame);
    }

    Vec3 RoadAt(int i) const { return manager->Roads[static_cast<std::size_t>(i)]->transform().position(); }
    Vec3 GroupAt(int i) const {
        return manager->Buildings[static_cast<std::size_t>(i)]->transform().position();
    }

    // How many 209 jumps each segment has made.
    std::vector<int> RoadJumps() const {
        std::vector<int> jumps;
        for (int i = 0; i < RoadManager::kRoadCount; ++i)
            jumps.push_back(static_cast<int>(
                (RoadAt(i).z - roadStart[static_cast<std::size_t>(i)].z) / RoadManager::kRoadJump + 0.5f));
        return jumps;
    }

    engine::Scene scene;
    engine::GameObject* car = nullptr;
    RoadManager* manager = nullptr;
    std::vector<Vec3> roadStart;
    int markerCount = 0;
};

class RoadManagerTest : public ::testing::Test, public RoadScene {};

TEST_F(RoadManagerTest, IsTheInstanceWhileItLives) {
    EXPECT_EQ(RoadManager::instance, manager);
    EXPECT_EQ(manager->whichsira, 1);
    EXPECT_FALSE(manager->once);
}

// ---- road

struct RoadCase {
    std::vector<std::string> markers;
    std::vector<int> jumps;  // per segment
};

TEST_F(RoadManagerTest, SegmentsLeapfrogBehindEachMarker) {
    const std::vector<RoadCase> cases = {
        {{"road"}, {0, 0, 0, 1}},
        {{"road", "road1"}, {1, 0, 0, 1}},
        {{"road", "road1", "road2", "road3"}, {1, 1, 1, 1}},
        {{"road", "road1", "road2", "road3", "road"}, {1, 1, 1, 2}},
        {{"road1", "road1"}, {1, 0, 0, 0}},
        {{"road2", "road", "road2"}, {0, 2, 0, 1}},
        {{"b1", "b3", "portal"}, {0, 0, 0, 0}},
    };
    for (const RoadCase& c : cases) {
        RoadScene fresh;  // one scene per case
        std::string trail;
        for (const std::string& tag : c.markers) {
            fresh.Pass(tag);
            trail += tag + " ";
        }
        EXPECT_EQ(fresh.RoadJumps(), c.jumps) << "markers: " << trail;
        for (int i = 0; i < RoadManager::kRoadCount; ++i) {
            EXPECT_FLOAT_EQ(fresh.RoadAt(i).x, 0.0f);
            EXPECT_FLOAT_EQ(fresh.RoadAt(i).y, 0.0f);
        }
    }
}

// ---- buildings

struct BuildingStep {
    float waitBefore;
    std::string marker;
    int whichsiraAfter;
    bool onceAfter;
    std::vector<Vec3> groups;  // positions after the step
};

TEST_F(RoadManagerTest, BuildingGroupsMoveInTurnWithAOneSecondHold) {
    const float g = kGroupSpacing;
    const float jump = RoadManager::kBuildingJump;
    const std::vector<BuildingStep> steps = {
        // whichsira starts at 1: "b1" is out of turn.
        {0.0f, "b1", 1, false, {{1, 0, 0}, {2, 1, g}, {3, 2, 2 * g}}},
        // "b2": group 0 goes to group 1's x and y, 330 beyond group 0's old place.
        {0.0f, "b2", 2, true, {{2, 1, jump}, {2, 1, g}, {3, 2, 2 * g}}},
        // Within the hold, the expected marker does nothing.
        {0.0f, "b3", 2, true, {{2, 1, jump}, {2, 1, g}, {3, 2, 2 * g}}},
        // After the hold, out of turn still does nothing.
        {1.1f, "b1", 2, false, {{2, 1, jump}, {2, 1, g}, {3, 2, 2 * g}}},
        {0.0f, "b3", 3, true, {{2, 1, jump}, {3, 2, g + jump}, {3, 2, 2 * g}}},
        // whichsira wraps to 0: "b1" moves group 2 beyond group 2's old place, at group 0's x and y.
        {1.1f, "b1", 1, true, {{2, 1, jump}, {3, 2, g + jump}, {2, 1, 2 * g + jump}}},
        {1.1f, "b2", 2, true, {{3, 2, 2 * jump}, {3, 2, g + jump}, {2, 1, 2 * g + jump}}},
    };
    int index = 0;
    for (const BuildingStep& step : steps) {
        Wait(step.waitBefore);
        Pass(step.marker);
        SCOPED_TRACE("step " + std::to_string(index++) + " marker " + step.marker);
        EXPECT_EQ(manager->whichsira, step.whichsiraAfter);
        EXPECT_EQ(manager->once, step.onceAfter);
        for (int i = 0; i < RoadManager::kBuildingCount; ++i) {
            EXPECT_FLOAT_EQ(GroupAt(i).x, step.groups[static_cast<std::size_t>(i)].x) << "group " << i;
            EXPECT_FLOAT_EQ(GroupAt(i).y, step.groups[static_cast<std::size_t>(i)].y) << "group " << i;
            EXPECT_FLOAT_EQ(GroupAt(i).z, step.groups[static_cast<std::size_t>(i)].z) << "group " << i;
        }
    }
}

TEST_F(RoadManagerTest, HoldEndsOneSecondAfterTheMove) {
    Pass("b2");
    ASSERT_TRUE(manager->once);
    Wait(0.8f);  // 0.85 s since the move, counting the frame after the contact
    EXPECT_TRUE(manager->once);
    Wait(0.2f);
    EXPECT_FALSE(manager->once);
}

TEST_F(RoadManagerTest, ClearedHoldLetsTheNextMarkerActAtOnce) {
    Pass("b2");
    manager->once = false;  // the arena clears it when a battle ends
    Pass("b3");
    EXPECT_EQ(manager->whichsira, 3);
}

// ---- reset

TEST_F(RoadManagerTest, ResetAllRestoresTheStartAndTheBuildingTurn) {
    const Vec3 group0 = GroupAt(0);
    Pass("road");
    Pass("road1");
    Pass("b2");
    Wait(1.1f);
    Pass("b3");
    Wait(1.1f);

    manager->ResetAll();
    EXPECT_EQ(RoadJumps(), (std::vector<int>{0, 0, 0, 0}));
    EXPECT_EQ(manager->whichsira, 1);
    EXPECT_EQ(GroupAt(0), group0);

    // The reference is group 0 again: "b2" puts group 0 330 beyond its own start.
    Pass("b2");
    EXPECT_FLOAT_EQ(GroupAt(0).z, group0.z + RoadManager::kBuildingJump);
    // The last road marker stays pressed across the reset.
    Pass("road1");
    EXPECT_EQ(RoadJumps(), (std::vector<int>{0, 0, 0, 0}));
    Pass("road2");
    EXPECT_EQ(RoadJumps(), (std::vector<int>{0, 1, 0, 0}));
}

TEST_F(RoadManagerTest, OperationsAreCallableByName) {
    auto& registry = engine::OperationRegistry::Instance();
    EXPECT_TRUE(registry.Call(*manager, "RoadGuncelle", {"0"}).ok);
    EXPECT_EQ(RoadJumps(), (std::vector<int>{0, 0, 0, 1}));
    EXPECT_TRUE(registry.Call(*manager, "BuildingGuncelle", {"1"}).ok);
    EXPECT_TRUE(manager->once);
    EXPECT_TRUE(registry.Call(*manager, "OnceDuzenle", {}).ok);
    EXPECT_FALSE(manager->once);
    EXPECT_TRUE(registry.Call(*manager, "ResetAll", {}).ok);
    EXPECT_EQ(RoadJumps(), (std::vector<int>{0, 0, 0, 0}));
}

}  // namespace
}  // namespace game
