// run_scene: builds the idle run's objects. The car sits at the start of the road; what must
// move with it (chase point, muzzles, shield, spawn row, orbit target and resting place) are its
// children. Road segment k carries road marker k at its middle; segment 3 starts behind the car,
// so the first marker the car meets (marker 0, where it starts) sends segment 3 ahead. Building
// group k carries building marker k; the groups start at the car and run ahead.
#include "game/scene/run_scene.h"

#include <string>

#include "engine/audio.h"
#include "engine/camera.h"
#include "engine/collider.h"
#include "engine/rigidbody.h"
#include "engine/widgets.h"
#include "game/run/audio_manager.h"
#include "game/run/automatic_attack.h"
#include "game/run/building_manager.h"
#include "game/run/camera_follow.h"
#include "game/run/camera_rotation.h"
#include "game/run/car_features.h"
#include "game/run/car_health.h"
#include "game/run/kalkan.h"
#include "game/run/road_manager.h"
#include "game/run/sound_clips.h"
#include "game/run/zombie_manager.h"

namespace game {

namespace {

constexpr std::string_view kTagCar = "araba";
constexpr std::string_view kTagChased = "zombitakip";
constexpr std::string_view kTagHatAnchor = "top_pos";
// The tag lists are taken from RoadManager instead of being repeated, so the markers built here
// carry the very tags it defines, and the number of segments and groups follows the length of
// those lists.
constexpr auto kRoadTags = RoadManager::kRoadTags;
constexpr auto kBuildingTags = RoadManager::kBuildingTags;
constexpr float kMarkerDepth = 1.0f;  // markers are thin walls across the road
constexpr engine::Vec2 kCarBarSize{160.0f, 18.0f};
constexpr float kCarBarHeight = 2.5f;

// ---- small helpers

engine::GameObject& Child(engine::Scene& scene, engine::GameObject& parent, std::string name,
                          engine::Vec3 local) {
    // The position is local to the parent. That is what lets the objects hung on the car move with
    // it without any code of their own.
    engine::GameObject& object = scene.CreateGameObject(std::move(name), &parent);
    object.transform().SetLocalPosition(local);
    return object;
}

// The marker is raised by half its height, so the wall stands on the parent's origin, and it sits
// at z = 0, the middle of the segment or group. It is a trigger: the car passes through it and the
// contact serves as a signal.
engine::GameObject& Marker(engine::Scene& scene, engine::GameObject& parent, std::string_view tag,
                           float width, float height) {
    engine::GameObject& marker = Child(scene, parent, "Marker", {0.0f, height * 0.5f, 0.0f});
    marker.SetTag(tag);
    auto& wall = marker.AddComponent<engine::BoxCollider>();
    wall.size = {width, height, kMarkerDepth};
    wall.isTrigger = true;
    wall.ignoreRaycast = true;  // spans the road: taps go through it
    return marker;
}

// ---- the car

void BuildCarModels(engine::Scene& scene, engine::GameObject& car, const CarContent& content) {
    engine::GameObject& models = Child(scene, car, "Models", {0.0f, 0.0f, 0.0f});
    for (std::size_t i = 0; i < content.models.size(); ++i) {
        const ShapeContent& shape = content.models[i];
        // Shapes are centred on their object, so raising the model by half its height puts its
        // underside at the car's origin. A box 2 high, for example, is placed at y = 1.
        engine::GameObject& model =
            Child(scene, models, std::to_string(i), {0.0f, shape.size.y * 0.5f, 0.0f});
        AddShape(model, shape);
        Child(scene, model, "HatAnchor", content.hatAnchor).SetTag(kTagHatAnchor);
        model.SetActive(i == 0);  // the garage shows the equipped one
    }
    // All hats hang on one node whose height is taken from model 0, whichever model is active.
    // Model 0 is read unconditionally, so the content must hold at least one model.
    engine::GameObject& hats =
        Child(scene, car, "Hats", content.hatAnchor + engine::Vec3{0.0f, content.models[0].size.y, 0.0f});
    for (std::size_t i = 0; i < content.hats.size(); ++i) {
        engine::GameObject& hat =
            Child(scene, hats, std::to_string(i), {0.0f, content.hats[i].size.y * 0.5f, 0.0f});
        AddShape(hat, content.hats[i]);
        hat.SetActive(false);  // none until the garage puts one on
    }
}

// Needs run.templates filled in, since the bullet, blood, level-up and shield templates are handed
// to the components here. In return it sets run.car, run.chasePoint and run.muzzles, which later
// steps and the caller use.
engine::GameObject& BuildCar(engine::Scene& scene, const Content& content, RunScene& run) {
    const CarContent& c = content.car;
    engine::GameObject& car = scene.CreateGameObject("Car");
    car.SetTag(kTagCar);
    car.transform().SetPosition(c.startPosition);

    // The car's own volume meets the road and building markers.
    auto& volume = car.AddComponent<engine::BoxCollider>();
    volume.size = c.body.size;
    volume.center = {0.0f, c.body.size.y * 0.5f, 0.0f};
    volume.isTrigger = true;
    volume.ignoreRaycast = true;
    // The markers have a collider but no body, so the car supplies the one that trigger contacts
    // need. Kinematic means that forces and collisions do not push it; its transform decides where
    // it is.
    car.AddComponent<engine::Rigidbody>().isKinematic = true;

    car.AddComponent<CarFeatures>().Car_Level_Up_Particle = run.templates.levelUp;
    auto& attack = car.AddComponent<AutomaticAttack>();
    attack.mermi = run.templates.bullet;
    // Each muzzle goes into the attack component and into run.muzzles in the same order, so index
    // i means the same muzzle in both and in the content.
    for (std::size_t i = 0; i < c.muzzles.size(); ++i) {
        engine::GameObject& muzzle = Child(scene, car, "Muzzle" + std::to_string(i), c.muzzles[i]);
        attack.mermispawn.emplace_back(&muzzle);
        run.muzzles.push_back(&muzzle);
    }

    auto& health = car.AddComponent<CarHealth>();
    health.bloodeffect = run.templates.blood;
    engine::GameObject& barCanvas = Child(scene, car, "HealthCanvas", {0.0f, kCarBarHeight, 0.0f});
    auto& canvas = barCanvas.AddComponent<engine::Canvas>();
    canvas.worldSpace = true;
    canvas.rect.size = kCarBarSize;
    engine::GameObject& bar = scene.CreateGameObject("HealthBar", &barCanvas);
    auto& slider = bar.AddComponent<engine::Slider>();
    slider.rect.size = kCarBarSize;
    // The bar is a display: without this the player could drag the slider and change the health
    // shown.
    slider.interactable = false;
    health.health_Slider = &slider;

    // The tag serves as the object's name too. The point has its own sphere and body, apart from
    // the car's box, so contacts with the chase range are not mixed up with those of the car's
    // volume.
    engine::GameObject& chase = Child(scene, car, std::string(kTagChased), c.chasePoint);
    chase.SetTag(kTagChased);
    auto& reach = chase.AddComponent<engine::SphereCollider>();
    reach.radius = c.chaseRadius;
    reach.isTrigger = true;
    reach.ignoreRaycast = true;
    chase.AddComponent<engine::Rigidbody>().isKinematic = true;
    run.chasePoint = &chase;

    engine::GameObject& shield = Child(scene, car, "Shield", c.shieldCenter);
    auto& bubble = shield.AddComponent<engine::SphereCollider>();
    bubble.radius = c.shieldRadius;
    bubble.isTrigger = true;
    bubble.ignoreRaycast = true;  // the shield surrounds the car: taps reach the zombies inside and behind it
    shield.AddComponent<engine::Rigidbody>().isKinematic = true;  // zombies carry no body of their own
    shield.AddComponent<kalkan>().kalkanprefab = run.templates.shieldFlash;
    AddShape(shield, c.shield);

    BuildCarModels(scene, car, c);
    // BuildCameras reads run.car, so it has to be set before the cameras are built.
    run.car = &car;
    return car;
}

// A row across the road ahead of the car; children of the car, so the row stays ahead.
void BuildSpawnPoints(engine::Scene& scene, engine::GameObject& car, const SpawnContent& spawn,
                      RunScene& run) {
    engine::GameObject& row = Child(scene, car, "SpawnPoints", {0.0f, 0.0f, 0.0f});
    // The lane gives x, while height and distance ahead are shared. A lane of -3 with height 0 and
    // ahead 40 gives a point at (-3, 0, 40) from the car. The order of the lanes is kept in
    // run.spawnPoints.
    for (std::size_t i = 0; i < spawn.lanes.size(); ++i)
        run.spawnPoints.push_back(&Child(scene, row, "SpawnPoint" + std::to_string(i),
                                         {spawn.lanes[i], spawn.height, spawn.ahead}));
}

// ---- road and buildings

void BuildRoad(engine::Scene& scene, const Content& content, RunScene& run) {
    const RoadContent& road = content.road;
    const float length = RoadSegmentLength();
    engine::GameObject& parent = scene.CreateGameObject("Road");
    // The remainder rotates the order so that the last segment lands behind the car. With four
    // segments, k = 0, 1, 2 give places 0, 1, 2, and k = 3 gives (4 % 4) - 1 = -1. Places are
    // multiples of the segment length from the car's start.
    for (std::size_t k = 0; k < kRoadTags.size(); ++k) {
        // Segments 0, 1, 2 from the car on; segment 3 behind it.
        const float place = static_cast<float>((k + 1) % kRoadTags.size()) - 1.0f;
        engine::GameObject& segment = scene.CreateGameObject("Segment" + std::to_string(k), &parent);
        segment.transform().SetPosition(content.car.startPosition + engine::Vec3{0.0f, 0.0f, place * length});
        // Lowered by half its thickness, so the top of the road lies at the segment's y, whatever
        // thickness the content asks for.
        engine::GameObject& surface = Child(scene, segment, "Surface", {0.0f, -road.thickness * 0.5f, 0.0f});
        AddShape(surface, {ShapeKind::Box, {road.width, road.thickness, length}, road.colors[k]});
        Marker(scene, segment, kRoadTags[k], road.width, road.markerHeight);
        // Segments are appended in tag order; index k here must stay the segment that carries
        // marker k, because RoadManager's list is copied from this one.
        run.roads.push_back(&segment);
    }
}

void BuildBuildingGroup(engine::Scene& scene, engine::GameObject& group, const BuildingsContent& b,
                        int groupIndex) {
    const float length = BuildingGroupLength();
    // Every building gets an equal stretch of the group's length, whatever its own depth, so a
    // maxSize.z above this step would make neighbours overlap.
    const float step = length / static_cast<float>(b.perSide);
    int made = 0;
    for (int side = -1; side <= 1; side += 2) {
        for (int i = 0; i < b.perSide; ++i, ++made) {
            // Sizes step through the range, shifted per group and side so the groups differ.
            const int pick = (i + groupIndex + (side > 0 ? 1 : 0)) % b.perSide;
            // Maps the pick to 0 to 1, both ends included. A single building per side would divide
            // by zero, so it takes the smallest size instead.
            const float t =
                b.perSide > 1 ? static_cast<float>(pick) / static_cast<float>(b.perSide - 1) : 0.0f;
            const engine::Vec3 size = b.minSize + (b.maxSize - b.minSize) * t;
            // Centres each building in its stretch, with the group's origin in the middle. Four
            // per side stand at -3/8, -1/8, 1/8 and 3/8 of the length.
            const float z = -length * 0.5f + step * (static_cast<float>(i) + 0.5f);
            // Adding half the width keeps the face towards the road at the setback, so wide
            // buildings grow away from the road and not into it.
            const float x = static_cast<float>(side) * (b.setback + size.x * 0.5f);
            engine::GameObject& building =
                Child(scene, group, "Building" + std::to_string(made), {x, size.y * 0.5f, z});
            // `made` runs on across both sides, so the names stay unique within the group and the
            // right side continues the colour sequence where the left one stopped. Adding the
            // group index starts each group one colour further on.
            const engine::Color color =
                b.colors[static_cast<std::size_t>(made + groupIndex) % b.colors.size()];
            AddShape(building, {ShapeKind::Box, size, color});
        }
    }
}

void BuildBuildings(engine::Scene& scene, const Content& content, RunScene& run) {
    const float length = BuildingGroupLength();
    engine::GameObject& parent = scene.CreateGameObject("Buildings");
    parent.AddComponent<BuildingManager>();
    for (std::size_t k = 0; k < kBuildingTags.size(); ++k) {
        engine::GameObject& group = scene.CreateGameObject("Group" + std::to_string(k), &parent);
        // Positions are group centres, so group 0 reaches half a length behind the car's start and
        // half a length ahead of it.
        group.transform().SetPosition(content.car.startPosition +
                                      engine::Vec3{0.0f, 0.0f, static_cast<float>(k) * length});
        BuildBuildingGroup(scene, group, content.buildings, static_cast<int>(k));
        Marker(scene, group, kBuildingTags[k], content.road.width, content.road.markerHeight);
        run.buildings.push_back(&group);
    }
}

// ---- cameras

engine::GameObject& BuildCamera(engine::Scene& scene, std::string name, engine::Vec3 position,
                                engine::Vec3 lookAt, float fieldOfView) {
    engine::GameObject& camera = scene.CreateGameObject(std::move(name));
    camera.transform().SetPosition(position);
    // LookAt works from the current position, so the position has to be set first.
    camera.transform().LookAt(lookAt);
    camera.AddComponent<engine::Camera>().fieldOfView = fieldOfView;
    return camera;
}

void BuildCameras(engine::Scene& scene, const Content& content, RunScene& run) {
    const CamerasContent& c = content.cameras;
    const engine::Vec3 car = content.car.startPosition;
    run.chaseCamera = &BuildCamera(scene, "ChaseCamera", car + c.chaseOffset, car, c.fieldOfView);
    auto& follow = run.chaseCamera->AddComponent<CameraFollow>();
    follow.carTransform = run.car;
    follow.followSpeed = c.followSpeed;
    follow.lookSpeed = c.lookSpeed;

    // The orbit target and the rest point are children of the car, so both travel with it. The
    // camera itself is a separate object that is given references to them.
    engine::GameObject& target = Child(scene, *run.car, "OrbitTarget", c.orbitTarget);
    engine::GameObject& rest = Child(scene, *run.car, "OrbitRest", c.orbitRest);
    // Aims the rest point at the target in world space, so it holds a resting direction as well as
    // a place, and keeps it relative to the car.
    rest.transform().LookAt(target.transform().position());
    // Starts exactly where the rest point is. Adding the offsets to the car's position is enough
    // because the car has been moved but not turned at this stage.
    run.orbitCamera =
        &BuildCamera(scene, "OrbitCamera", car + c.orbitRest, car + c.orbitTarget, c.fieldOfView);
    // The player looks through the orbit camera: it rests behind the car and swings on a held drag.
    run.orbitCamera->SetTag(engine::Camera::kMainCameraTag);
    run.orbitRest = &rest;
    auto& orbit = run.orbitCamera->AddComponent<CameraRotation>();
    orbit.target = &target;
    orbit.firstcamera_pos = &rest;
    orbit.distance = c.orbitDistance;
}

// ---- sound

void BuildSound(engine::Scene& scene, engine::GameObject& managers) {
    // Sound is optional: without the component no players are made and no clips are synthesised.
    auto* sound = managers.GetComponent<audioManager>();
    if (sound == nullptr) return;
    engine::GameObject& players = Child(scene, managers, "Sounds", {0.0f, 0.0f, 0.0f});
    // Each call makes a separate source, so an effect, the normal music and the battle music each
    // have their own clip and loop setting. The two music players loop; the effects player does
    // not.
    auto player = [&](std::string name, bool loop) -> engine::AudioSource& {
        auto& source = scene.CreateGameObject(std::move(name), &players).AddComponent<engine::AudioSource>();
        source.loop = loop;
        return source;
    };
    sound->anases = &player("Effects", false);
    sound->backgroundmusic = &player("Music", true);
    sound->backgroundmusic_battle = &player("BattleMusic", true);

    // Synthesised once per process; clips are immutable and shared by every scene.
    static const SoundClips clips = SynthesizeSoundClips();
    sound->patlamases = clips.patlamases;
    sound->countdown = clips.countdown;
    sound->mermi = clips.mermi;
    sound->success = clips.success;
    sound->battle_fail = clips.battle_fail;
    sound->battle_success = clips.battle_success;
    sound->click_sound = clips.click_sound;
    // The music clips go onto their players directly, while the effect clips above are kept in the
    // manager's fields because they share one player. Nothing is started here.
    sound->backgroundmusic->clip = clips.backgroundmusic;
    sound->backgroundmusic_battle->clip = clips.backgroundmusic_battle;
}

}  // namespace

// One jump covers the whole row of segments, so a segment moved by it lands right after the last
// one: with four, from place -1 to place 3, next to the one at 2. The length is derived from the
// jump so that no gap or overlap can arise.
float RoadSegmentLength() {
    return RoadManager::kRoadJump / static_cast<float>(RoadManager::kRoadCount);
}
float BuildingGroupLength() {
    return RoadManager::kBuildingJump / static_cast<float>(RoadManager::kBuildingCount);
}

// The order matters: templates before the car that refers to them, the car before the spawn points
// and cameras hung on it, and road and buildings before RoadManager's lists are filled. The result
// holds plain pointers to objects that the scene created.
RunScene BuildRunScene(engine::Scene& scene, engine::GameObject& managers, const Content& content) {
    RunScene run;
    run.templates = BuildRunTemplates(scene, content);
    engine::GameObject& car = BuildCar(scene, content, run);
    BuildSpawnPoints(scene, car, content.spawn, run);
    BuildRoad(scene, content, run);
    BuildBuildings(scene, content, run);
    auto& roads = car.AddComponent<RoadManager>();
    for (engine::GameObject* segment : run.roads) roads.Roads.emplace_back(segment);
    for (engine::GameObject* group : run.buildings) roads.Buildings.emplace_back(group);
    BuildCameras(scene, content, run);
    BuildSound(scene, managers);

    // Copies the templates and spawn points into the spawner in content order. Without a
    // ZombieManager the scene is still complete, and the caller can reach the same objects through
    // `run`.
    if (auto* spawner = managers.GetComponent<ZombieManager>()) {
        for (engine::GameObject* t : run.templates.zombies) spawner->Zombies.emplace_back(t);
        for (engine::GameObject* t : run.templates.bosses) spawner->Zombies_Boss.emplace_back(t);
        for (engine::GameObject* p : run.spawnPoints) spawner->Zombie_Spawn_Pos.emplace_back(p);
    }
    return run;
}

}  // namespace game
