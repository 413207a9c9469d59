// Tests of the idle run's scene: what the components need is there, and wired, once play begins.
#include "game/scene/run_scene.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>

#include "engine/audio.h"
#include "engine/camera.h"
#include "engine/collider.h"
#include "engine/rigidbody.h"
#include "engine/scene.h"
#include "game/run/audio_manager.h"
#include "game/run/automatic_attack.h"
#include "game/run/bullet.h"
#include "game/run/camera_follow.h"
#include "game/run/camera_rotation.h"
#include "game/run/car_features.h"
#include "game/run/car_health.h"
#include "game/run/kalkan.h"
#include "game/run/road_manager.h"
#include "game/run/zombie_features.h"
#include "game/run/zombie_follow.h"
#include "game/run/zombie_manager.h"
#include "game/scene/scene_builder.h"

namespace {

// Builds the idle run anew for each test from the default content and checks the finished wiring.
// SetUp puts ZombieManager and audioManager on a Managers object, hands that object to
// BuildRunScene, and only then begins play. The tests reach the result through the handles in run,
// through the components' static instance pointers, and through paths and tags, and often compare
// one route with another. Except for a single frame in the car test no time passes, so positions
// are those of the starting layout.
class RunSceneTest : public testing::Test {
protected:
    void SetUp() override {
        game::ContentResult loaded = game::LoadContent(game::DefaultContentPath());
        // A fatal failure in SetUp makes GoogleTest skip the test body, so no test runs with the
        // null handles left by content that did not load.
        ASSERT_TRUE(loaded.ok) << loaded.error;
        content = loaded.content;
        managers = &scene.CreateGameObject("Managers");
        managers->AddComponent<game::ZombieManager>();
        managers->AddComponent<game::audioManager>();
        run = game::BuildRunScene(scene, *managers, content);
        scene.BeginPlay();
    }

    // Positions are sorted because index order is not road order: segment 3 starts behind the car.
    // The gaps between neighbours can then be checked without knowing which piece is first.
    static std::vector<float> SortedZ(const std::vector<engine::GameObject*>& objects) {
        std::vector<float> z;
        for (const engine::GameObject* o : objects) z.push_back(o->transform().position().z);
        std::sort(z.begin(), z.end());
        return z;
    }

    // Members are destroyed from the bottom up, so content outlives the scene that was built from
    // it.
    game::Content content;
    engine::Scene scene;
    engine::GameObject* managers = nullptr;
    game::RunScene run;
};

TEST_F(RunSceneTest, SpawnerHasATemplatePerLevelFourBossesAndARowAhead) {
    game::ZombieManager* spawner = game::ZombieManager::instance;
    ASSERT_NE(spawner, nullptr);
    // The fixed minimum is separate from the comparison with the content below. If the content
    // file were cut to 20 levels, both counts would still agree, but this line would fail.
    ASSERT_GE(spawner->Zombies.size(), 21u);
    EXPECT_EQ(spawner->Zombies.size(), static_cast<std::size_t>(content.zombies.levels));
    ASSERT_EQ(spawner->Zombies_Boss.size(), 4u);
    // Health must rise strictly with each level. Starting from 0 also rules out a first zombie
    // without health.
    float lastHealth = 0.0f;
    for (std::size_t level = 0; level < spawner->Zombies.size(); ++level) {
        engine::GameObject* zombie = spawner->Zombies[level].Get();
        ASSERT_NE(zombie, nullptr) << level;
        EXPECT_TRUE(zombie->isTemplate());
        auto* follow = zombie->GetComponent<game::ZombieFollow>();
        ASSERT_NE(follow, nullptr) << level;
        EXPECT_GT(follow->Health, lastHealth) << level;
        lastHealth = follow->Health;
    }
    for (std::size_t bracket = 0; bracket < 4; ++bracket) {
        auto* boss = spawner->Zombies_Boss[bracket]->GetComponent<game::ZombieFollow>();
        // The content's boss level is used as an index into the regular zombies, so each boss is
        // measured against the zombie of its own level: more health and gold, but slower.
        auto* regular = spawner->Zombies[static_cast<std::size_t>(content.bosses.levels[bracket])]
                            ->GetComponent<game::ZombieFollow>();
        EXPECT_GT(boss->Health, regular->Health);
        EXPECT_LT(boss->MoveSpeed, regular->MoveSpeed);
        EXPECT_GT(boss->Given_Gold, regular->Given_Gold);
    }
    ASSERT_FALSE(spawner->Zombie_Spawn_Pos.empty());
    for (const auto& point : spawner->Zombie_Spawn_Pos) {
        // The car is two levels above each spawn point, with a holder in between. The whole row
        // therefore travels with the car and stays ahead of it.
        EXPECT_EQ(point->transform().parent()->parent(), &run.car->transform());
        // The distance is strict: with the car at z = 0, a point at z = 10 would fail.
        EXPECT_GT(point->transform().position().z, run.car->transform().position().z + 10.0f);
    }
}

TEST_F(RunSceneTest, ZombieTemplateCarriesWhatItsComponentsUse) {
    // One regular zombie, the template at index 1, is checked as a sample of the templates.
    engine::GameObject& zombie = *run.templates.zombies[1];
    auto* follow = zombie.GetComponent<game::ZombieFollow>();
    ASSERT_NE(follow, nullptr);
    EXPECT_EQ(follow->bloodeffect.Get(), run.templates.blood);
    EXPECT_EQ(follow->deadeffect.Get(), run.templates.death);
    ASSERT_NE(follow->Zombie_Mesh.Get(), nullptr);
    ASSERT_NE(follow->portal.Get(), nullptr);
    EXPECT_TRUE(follow->portal->CompareTag("portal"));
    // The health bar is drawn by the client from the zombie's state: no widget per zombie.
    EXPECT_EQ(follow->healthbar.Get(), nullptr);
    EXPECT_EQ(follow->canvas.Get(), nullptr);
    // Only direct children are looked at, and none of them may be a canvas.
    for (const engine::Transform* child : zombie.transform().children())
        EXPECT_EQ(child->gameObject().GetComponent<engine::Canvas>(), nullptr) << child->gameObject().name();
    ASSERT_NE(follow->Coin_Notification.Get(), nullptr);
    ASSERT_NE(follow->Coin_Text.Get(), nullptr);
    EXPECT_NE(follow->Coin_Notification->name(), "Canvas");  // stays shown at death
    auto* capsule = zombie.GetComponent<engine::CapsuleCollider>();
    ASSERT_NE(capsule, nullptr);
    // The zombie's capsule is solid, while the bullet, the chase point and the shield, checked in
    // the car test, have trigger colliders.
    EXPECT_FALSE(capsule->isTrigger);
    auto* features = zombie.GetComponent<game::ZombieFeatures>();
    ASSERT_NE(features, nullptr);
    EXPECT_EQ(features->Instantiate_Features.Get(), run.templates.infoPanel);
}

TEST_F(RunSceneTest, InfoPanelHasTheTaggedTexts) {
    engine::GameObject& panel = *run.templates.infoPanel;
    // The texts sit one level below the panel, under a single child tagged "parents", and are told
    // apart by their own tags.
    ASSERT_EQ(panel.transform().childCount(), 1u);
    engine::GameObject& texts = panel.transform().GetChild(0)->gameObject();
    EXPECT_TRUE(texts.CompareTag("parents"));
    std::vector<std::string> tags;
    for (engine::Transform* child : texts.transform().children()) {
        EXPECT_NE(child->gameObject().GetComponent<engine::Text>(), nullptr);
        tags.emplace_back(child->gameObject().tag());
    }
    // Comparing whole vectors fixes the order and the number of texts as well as their tags.
    EXPECT_EQ(tags, (std::vector<std::string>{"healthtext", "cointext", "scoretext"}));
}

TEST_F(RunSceneTest, CarHasWeaponStatisticsHealthShieldAndChasePoint) {
    game::AutomaticAttack* attack = game::AutomaticAttack::instance;
    ASSERT_NE(attack, nullptr);
    EXPECT_EQ(&attack->gameObject(), run.car);
    ASSERT_EQ(attack->mermispawn.size(), 3u);
    // The muzzles are direct children of the car, so shots start from wherever it has driven.
    for (const auto& muzzle : attack->mermispawn)
        EXPECT_EQ(muzzle->transform().parent(), &run.car->transform());
    engine::GameObject* bullet = attack->mermi.Get();
    ASSERT_NE(bullet, nullptr);
    ASSERT_NE(bullet->GetComponent<game::Bullet>(), nullptr);
    EXPECT_GT(bullet->GetComponent<game::Bullet>()->MoveSpeed, 0.0f);
    ASSERT_NE(bullet->GetComponent<engine::SphereCollider>(), nullptr);
    EXPECT_TRUE(bullet->GetComponent<engine::SphereCollider>()->isTrigger);
    ASSERT_NE(bullet->GetComponent<engine::Rigidbody>(), nullptr);

    ASSERT_NE(game::CarFeatures::instance, nullptr);
    EXPECT_EQ(game::CarFeatures::instance->Car_Level_Up_Particle.Get(), run.templates.levelUp);
    auto* health = run.car->GetComponent<game::CarHealth>();
    ASSERT_NE(health, nullptr);
    ASSERT_NE(health->health_Slider.Get(), nullptr);
    // The components get one update before the slider is checked, because its hidden state is
    // expected once the run is going, not straight after building.
    scene.Frame(1.0f / 60.0f);
    // activeInHierarchy also counts hidden parents, so the test passes whichever object above the
    // slider was switched off.
    EXPECT_FALSE(health->health_Slider->gameObject().activeInHierarchy());  // hidden in the idle run

    engine::GameObject* chase = scene.FindWithTag("zombitakip");
    // The tag lookup has to give the very object the builder reports, so a second object with this
    // tag found first would fail here.
    ASSERT_EQ(chase, run.chasePoint);
    ASSERT_NE(chase->GetComponent<engine::SphereCollider>(), nullptr);
    EXPECT_TRUE(chase->GetComponent<engine::SphereCollider>()->isTrigger);
    ASSERT_NE(chase->GetComponent<engine::Rigidbody>(), nullptr);
    // A kinematic body is not moved by forces or collisions, so physics cannot push the chase
    // point out of place.
    EXPECT_TRUE(chase->GetComponent<engine::Rigidbody>()->isKinematic);

    engine::GameObject* shield = scene.Find("Car/Shield");
    ASSERT_NE(shield, nullptr);
    ASSERT_NE(shield->GetComponent<game::kalkan>(), nullptr);
    EXPECT_EQ(shield->GetComponent<game::kalkan>()->kalkanprefab.Get(), run.templates.shieldFlash);
    EXPECT_TRUE(shield->GetComponent<engine::SphereCollider>()->isTrigger);
    // Zombies have no body, so each trigger they meet needs its own.
    ASSERT_NE(shield->GetComponent<engine::Rigidbody>(), nullptr);
    EXPECT_TRUE(run.car->CompareTag("araba"));
}

TEST_F(RunSceneTest, SixCarModelsAndHatsByIndex) {
    for (int i = 0; i < 6; ++i) {
        // Models and hats are named by their number, so the paths must run from "Car/Models/0" to
        // "Car/Models/5" without a gap, and likewise for the hats.
        const std::string index = std::to_string(i);
        engine::GameObject* model = scene.Find("Car/Models/" + index);
        ASSERT_NE(model, nullptr) << i;
        ASSERT_NE(model->GetComponent<game::Shape>(), nullptr);
        ASSERT_NE(scene.Find("Car/Models/" + index + "/HatAnchor"), nullptr);
        // Each model has an anchor of its own, so "top_pos" marks six objects and the tag alone
        // does not tell which model is meant.
        EXPECT_TRUE(scene.Find("Car/Models/" + index + "/HatAnchor")->CompareTag("top_pos"));
        ASSERT_NE(scene.Find("Car/Hats/" + index), nullptr) << i;
    }
}

TEST_F(RunSceneTest, RoadSegmentsLieEndToEndWithTheirMarkers) {
    ASSERT_EQ(run.roads.size(), 4u);
    const std::vector<float> z = SortedZ(run.roads);
    // Four segments share 209 units, so neighbours are 209 / 4 = 52.25 apart. The tolerance only
    // absorbs float rounding, and a larger difference means a gap or an overlap.
    for (std::size_t i = 1; i < z.size(); ++i) EXPECT_NEAR(z[i] - z[i - 1], 209.0f / 4.0f, 1e-3f);
    // Segment 3 is behind the car: the first marker (0, where the car starts) sends it ahead.
    EXPECT_LT(run.roads[3]->transform().position().z, run.car->transform().position().z);
    game::RoadManager* roads = game::RoadManager::instance;
    ASSERT_NE(roads, nullptr);
    EXPECT_EQ(&roads->gameObject(), run.car);
    ASSERT_EQ(roads->Roads.size(), 4u);
    // The manager's lists must keep the builder's order, since segment k is also paired with tag k
    // below.
    for (std::size_t k = 0; k < 4; ++k) EXPECT_EQ(roads->Roads[k].Get(), run.roads[k]);
    ASSERT_EQ(roads->Buildings.size(), 3u);
    for (std::size_t k = 0; k < 3; ++k) EXPECT_EQ(roads->Buildings[k].Get(), run.buildings[k]);
    // The first tag has no number, so the number in the others equals the segment index: "road2"
    // belongs to segment 2.
    const char* tags[] = {"road", "road1", "road2", "road3"};
    for (std::size_t k = 0; k < 4; ++k) {
        const auto& marked = scene.FindGameObjectsWithTag(tags[k]);
        ASSERT_EQ(marked.size(), 1u) << tags[k];
        // The marker is a child of its segment and moves along when the segment is sent ahead, so
        // it is there again for the next pass.
        EXPECT_EQ(marked[0]->transform().parent(), &run.roads[k]->transform());
        ASSERT_NE(marked[0]->GetComponent<engine::BoxCollider>(), nullptr);
        EXPECT_TRUE(marked[0]->GetComponent<engine::BoxCollider>()->isTrigger);
    }
}

TEST_F(RunSceneTest, BuildingGroupsLieEndToEndWithTheirMarkers) {
    ASSERT_EQ(run.buildings.size(), 3u);
    const std::vector<float> z = SortedZ(run.buildings);
    // Three groups share 330 units, which puts neighbours 110 apart.
    for (std::size_t i = 1; i < z.size(); ++i) EXPECT_NEAR(z[i] - z[i - 1], 330.0f / 3.0f, 1e-3f);
    // Unlike the road tags these count from 1, so "b1" marks group 0 and "b3" group 2.
    const char* tags[] = {"b1", "b2", "b3"};
    for (std::size_t k = 0; k < 3; ++k) {
        const auto& marked = scene.FindGameObjectsWithTag(tags[k]);
        ASSERT_EQ(marked.size(), 1u) << tags[k];
        EXPECT_EQ(marked[0]->transform().parent(), &run.buildings[k]->transform());
        EXPECT_GT(run.buildings[k]->transform().childCount(), 1u);  // buildings and the marker
    }
}

TEST_F(RunSceneTest, OrbitCameraIsMainAndChaseCameraLooksAtTheCar) {
    engine::Camera* main = engine::Camera::main(scene);
    ASSERT_NE(main, nullptr);
    // There are two cameras in the run, and the orbit camera, not the chase camera, has to be the
    // one found as main.
    EXPECT_EQ(&main->gameObject(), run.orbitCamera);
    EXPECT_EQ(run.orbitRest, game::CameraRotation::instance->firstcamera_pos.Get());
    const engine::Vec3 toCar = run.car->transform().position() - run.chaseCamera->transform().position();
    // The dot product of two unit vectors is the cosine of the angle between them, so more than
    // 0.99 means the camera points within about 8 degrees of the car. Without normalizing toCar
    // the distance would scale the result and the limit would mean nothing.
    EXPECT_GT(glm::dot(run.chaseCamera->transform().forward(), glm::normalize(toCar)), 0.99f);
    auto* follow = run.chaseCamera->GetComponent<game::CameraFollow>();
    ASSERT_NE(follow, nullptr);
    EXPECT_EQ(follow->carTransform.Get(), run.car);

    ASSERT_NE(run.orbitCamera, nullptr);
    EXPECT_NE(run.orbitCamera->GetComponent<engine::Camera>(), nullptr);
    game::CameraRotation* orbit = game::CameraRotation::instance;
    ASSERT_NE(orbit, nullptr);
    EXPECT_EQ(&orbit->gameObject(), run.orbitCamera);
    ASSERT_NE(orbit->target.Get(), nullptr);
    ASSERT_NE(orbit->firstcamera_pos.Get(), nullptr);
    // Both move with the car.
    EXPECT_EQ(orbit->target->transform().parent(), &run.car->transform());
    EXPECT_EQ(orbit->firstcamera_pos->transform().parent(), &run.car->transform());
}

TEST_F(RunSceneTest, AudioManagerHasItsThreePlayers) {
    auto* sound = managers->GetComponent<game::audioManager>();
    ASSERT_NE(sound, nullptr);
    ASSERT_NE(sound->anases.Get(), nullptr);
    ASSERT_NE(sound->backgroundmusic.Get(), nullptr);
    ASSERT_NE(sound->backgroundmusic_battle.Get(), nullptr);
    EXPECT_TRUE(sound->backgroundmusic->loop);
    EXPECT_TRUE(sound->backgroundmusic_battle->loop);
    // The effects player and the background music must be different objects, so that a sound
    // effect does not take over the player the music runs on.
    EXPECT_NE(sound->anases.Get(), sound->backgroundmusic.Get());
    // The list holds the addresses of the clip members, so each pass looks at the manager's own
    // field, and a clip that was not assigned shows up as null.
    for (const auto* clip : {&sound->patlamases, &sound->countdown, &sound->mermi, &sound->success,
                             &sound->battle_fail, &sound->battle_success, &sound->click_sound})
        EXPECT_NE(clip->get(), nullptr);
    // The two music players must already have their clip set, apart from the clips the manager
    // keeps in its own fields.
    EXPECT_NE(sound->backgroundmusic->clip, nullptr);
    EXPECT_NE(sound->backgroundmusic_battle->clip, nullptr);
}

}  // namespace
