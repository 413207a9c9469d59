// Shared set-up of the bonus pickup tests: a headless scene with a live record and an open
// start gate, a stand-in car with the weapon, the spawner and the main interface component,
// a chase camera behind the car, the fake rewarded advertisement service, and the pickups'
// part of the scene as the game builds it.
#pragma once

#include <memory>
#include <string_view>
#include <vector>

#include "engine/camera.h"
#include "engine/scene.h"
#include "game/account/firebase_login.h"
#include "game/config/config.h"
#include "game/data/data_manager.h"
#include "game/data/save_data.h"
#include "game/run/automatic_attack.h"
#include "game/run/ozellik_click.h"
#include "game/run/random_specials.h"
#include "game/run/zombie_manager.h"
#include "game/scene/specials_screen.h"
#include "game/scoped_instance.h"
#include "game/ui/ui_manager.h"
#include "platform/fake_rewarded_ads.h"

namespace game::testing {

class SpecialsWorld {
public:
    // `tutorialDone` gives the record a finished tour (rehber 5); `gateOpen` the start gate.
    explicit SpecialsWorld(bool tutorialDone = true, bool gateOpen = true) : ads(scene.completions()) {
        data.playerData = std::make_unique<SaveData>(NewPlayerSaveData());
        data.playerData->rehber = tutorialDone ? 5.0f : 0.0f;
        login.onaylandi = gateOpen;

        auto& car = scene.CreateGameObject("Car");
        weapon = &car.AddComponent<AutomaticAttack>();
        auto& cameraObject = scene.CreateGameObject("MainCamera");
        cameraObject.SetTag(engine::Camera::kMainCameraTag);
        cameraObject.transform().SetPosition({0.0f, 1.0f, 0.0f});
        cameraObject.AddComponent<engine::Camera>();

        auto& managers = scene.CreateGameObject("Managers");
        zombies = &managers.AddComponent<ZombieManager>();
        zombieTemplate = &scene.CreateTemplate("StubZombie");
        zombieTemplate->SetTag("stub_zombie");
        zombies->Zombies.assign(30, zombieTemplate);
        auto& zombiePoint = scene.CreateGameObject("ZombiePoint");
        zombiePoint.transform().SetPosition({0.0f, 0.0f, 80.0f});
        zombies->Zombie_Spawn_Pos.emplace_back(&zombiePoint);

        auto& canvas = scene.CreateGameObject("Canvas");
        ui = &canvas.AddComponent<UIManager>();
        config.adUnitId = "unit-under-test";
        scene.SetService<Config>(&config);
        scene.SetService<platform::RewardedAds>(&ads);
        parts = BuildSpecials(scene, canvas);
        specials = parts.randomSpecials;
    }
    SpecialsWorld(const SpecialsWorld&) = delete;
    SpecialsWorld& operator=(const SpecialsWorld&) = delete;

    void Begin() {
        scene.BeginPlay();
        scene.Frame(0.0f);
        // Only the pickups' extra zombies appear from now on: the spawner's first batch goes.
        zombies->Stop_Everything = true;
        const std::vector<engine::GameObject*> first = scene.FindGameObjectsWithTag("stub_zombie");
        for (engine::GameObject* zombie : first) scene.Destroy(*zombie);
    }

    // Frames of `dt` until `seconds` of game time have passed.
    void Run(float seconds, float dt = 0.1f) {
        for (float t = 0.0f; t < seconds - dt * 0.5f; t += dt) scene.Frame(dt);
    }

    // Live pickups in play (copies of the templates), ordinary and advertisement ones.
    std::vector<engine::GameObject*> Pickups() const {
        std::vector<engine::GameObject*> found;
        for (engine::GameObject* root : scene.roots())
            if (root->alive() && root->GetComponent<OzellikClick>() != nullptr) found.push_back(root);
        return found;
    }

    std::size_t StubZombies() const { return scene.FindGameObjectsWithTag("stub_zombie").size(); }

    engine::GameObject& Template(std::string_view flagName) const {
        return *scene.FindTemplate("Pickup_" + std::string(flagName));
    }

    // A copy of a pickup template made the way RandomSpecials places one.
    engine::GameObject& Place(std::string_view flagName, engine::Vec3 at = {0.0f, 1.0f, 30.0f}) {
        return scene.Instantiate(Template(flagName), at, engine::Quat{1.0f, 0.0f, 0.0f, 0.0f});
    }

    std::string_view InformationLine() const {
        return specials->Information_text->GetComponent<engine::Text>()->text;
    }
    bool InformationShown() const { return specials->Information_text->activeSelf(); }
    bool OfferShown() const { return specials->reklam_ac_obj->activeSelf(); }

    engine::Scene scene;
    platform::FakeRewardedAds ads;
    Config config;
    DataManager data;
    FirebaseLogin login;
    AutomaticAttack* weapon = nullptr;
    ZombieManager* zombies = nullptr;
    UIManager* ui = nullptr;
    engine::GameObject* zombieTemplate = nullptr;
    SpecialsParts parts;
    RandomSpecials* specials = nullptr;
    // Last, so they clear the pointers before the members above go.
    game::testing::ScopedInstance<DataManager> dataInstance{data};
    game::testing::ScopedInstance<FirebaseLogin> loginInstance{login};
};

}  // namespace game::testing
