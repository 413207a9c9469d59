// RoadManager: see the header.
#include "game/run/road_manager.h"

#include <cstddef>

#include "engine/transform.h"

namespace game {
namespace {

// Index of `tag` in `tags`, or -1.
template <std::size_t N>
int MarkerIndex(const std::array<std::string_view, N>& tags, std::string_view tag) {
    // The first match wins and the comparison is exact, so an object whose tag is in neither table
    // gives -1 and OnTriggerEnter moves nothing.
    for (std::size_t i = 0; i < N; ++i)
        if (tags[i] == tag) return static_cast<int>(i);
    return -1;
}

// Null covers both an index outside the list and a reference that yields no object, so callers
// need one check.
engine::GameObject* Live(const std::vector<engine::Ref<engine::GameObject>>& list, int index) {
    if (index < 0 || static_cast<std::size_t>(index) >= list.size()) return nullptr;
    return list[static_cast<std::size_t>(index)].Get();
}

std::vector<engine::Vec3> PositionsOf(const std::vector<engine::Ref<engine::GameObject>>& list) {
    std::vector<engine::Vec3> positions;
    positions.reserve(list.size());
    // An unset reference still adds an entry, a zero vector, so that index i here stays index i in
    // the object list for RestorePositions.
    for (const auto& object : list)
        positions.push_back(object ? object->transform().position() : engine::Vec3{0.0f});
    return positions;
}

void RestorePositions(const std::vector<engine::Ref<engine::GameObject>>& list,
                      const std::vector<engine::Vec3>& positions) {
    // Stops at the shorter list, so calling this before Awake has filled the positions moves
    // nothing.
    for (std::size_t i = 0; i < list.size() && i < positions.size(); ++i)
        if (engine::GameObject* object = list[i].Get()) object->transform().SetPosition(positions[i]);
}

}  // namespace

// ---- lifecycle

// The starting positions are taken at wake, before any physics step can raise a marker contact.
void RoadManager::Awake() {
    InstanceComponent::Awake();
    initialBuildingPositions = PositionsOf(Buildings);
    initialRoadPositions = PositionsOf(Roads);
    // BuildingGuncelle measures its first jump from group 0, which pairs with `whichsira` starting
    // at 1.
    if (engine::GameObject* first = Live(Buildings, 0)) lastbuildingpos = first->transform().position();
}

// ---- markers

void RoadManager::OnTriggerEnter(engine::Collider& other) {
    const std::string_view tag = other.gameObject().tag();

    const int road = MarkerIndex(kRoadTags, tag);
    // A marker that fires repeatedly moves a segment once; it is armed again only when a different
    // road marker fires and clears the flags.
    if (road >= 0 && !already_pressed[static_cast<std::size_t>(road)]) {
        already_pressed.fill(false);
        already_pressed[static_cast<std::size_t>(road)] = true;
        RoadGuncelle(road);
    }

    // The hold applies to buildings only; the road step above has already run.
    if (once) return;
    // The wrap is lazy: after marker 2 the counter rests at 3 until the next contact outside the
    // hold.
    if (whichsira > 2) whichsira = 0;
    const int building = MarkerIndex(kBuildingTags, tag);
    if (building >= 0 && building == whichsira) {
        BuildingGuncelle(building);
        ++whichsira;
    }
}

// ---- moves

void RoadManager::RoadGuncelle(int whichroad) {
    // Adding the count before the modulo keeps marker 0 from giving -1: 0 gives segment 3, and 2
    // gives segment 1.
    engine::GameObject* behind = Live(Roads, (whichroad + kRoadCount - 1) % kRoadCount);
    if (behind == nullptr) return;
    engine::Transform& t = behind->transform();
    t.SetPosition(t.position() + engine::Vec3{0.0f, 0.0f, kRoadJump});
}

void RoadManager::BuildingGuncelle(int whichbuilding) {
    once = true;
    engine::GameObject* reference = Live(Buildings, whichbuilding);
    engine::GameObject* behind = Live(Buildings, (whichbuilding + kBuildingCount - 1) % kBuildingCount);
    if (reference != nullptr) {
        const engine::Vec3 at = reference->transform().position();
        // With groups at z 0, 110 and 220, marker 1 sends group 0 to 330; `lastbuildingpos` then
        // becomes 110, so marker 2 sends group 1 to 440.
        if (behind != nullptr)
            behind->transform().SetPosition({at.x, at.y, lastbuildingpos.z + kBuildingJump});
        lastbuildingpos = reference->transform().position();
    }
    // Scheduled even when no group was found, since `once` is already set and would otherwise
    // block later building moves.
    Invoke("OnceDuzenle", kBuildingHoldSeconds);
}

void RoadManager::OnceDuzenle() {
    once = false;
}

void RoadManager::ResetAll() {
    RestorePositions(Buildings, initialBuildingPositions);
    RestorePositions(Roads, initialRoadPositions);
    // The expected marker and `lastbuildingpos` must be reset together, because marker 1 moves
    // group 0 from that stored position.
    whichsira = 1;
    if (engine::GameObject* first = Live(Buildings, 0)) lastbuildingpos = first->transform().position();
}

// The name given to Invoke in BuildingGuncelle must match the "OnceDuzenle" registered here.
void RoadManager::RegisterOperations(engine::OperationBinder<RoadManager>& ops) {
    ops.Add("ResetAll", &RoadManager::ResetAll);
    ops.Add("OnceDuzenle", &RoadManager::OnceDuzenle);
    ops.Add("RoadGuncelle", &RoadManager::RoadGuncelle);
    ops.Add("BuildingGuncelle", &RoadManager::BuildingGuncelle);
}

}  // namespace game
