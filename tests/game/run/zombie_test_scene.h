// Shared set-up of the zombie tests: a headless scene with a live record and an open start gate,
// and zombie templates built the way the scene builder builds them (body, overlay canvas with
// health bar and name, coin label, portal, effects and the tap panel).
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/collider.h"
#include "engine/rigidbody.h"
#include "engine/scene.h"
#include "engine/widgets.h"
#include "game/account/firebase_login.h"
#include "game/data/data_manager.h"
#include "game/data/save_data.h"
#include "game/run/zombie_features.h"
#include "game/run/zombie_follow.h"
#include "game/scoped_instance.h"

namespace game::testing {

inline constexpr engine::Quat kNoRotation{1.0f, 0.0f, 0.0f, 0.0f};

struct ZombieSpec {
    float health = 100.0f;
    float moveSpeed = 0.0f;
    float givenGold = 10.0f;
    float givenScore = 20.0f;
    bool isCar = false;
    bool withPortal = true;  // a portal child; without it the zombie looks for the "portal" object
};

// A zombie template and the templates it refers to.
struct ZombieTemplate {
    engine::GameObject* root = nullptr;
    engine::GameObject* bloodEffect = nullptr;  // copies are tagged "blood_fx"
    engine::GameObject* deadEffect = nullptr;   // copies are tagged "dead_fx"
    engine::GameObject* infoPanel = nullptr;    // copies are named "ZombieInfo"
};

// The live record, the start gate and the scene. The record and gate components live outside
// the scene, so only the components under test run.
class ZombieWorld {
public:
    ZombieWorld() {
        data.playerData = std::make_unique<SaveData>(NewPlayerSaveData());
        login.onaylandi = true;
    }
    ZombieWorld(const ZombieWorld&) = delete;
    ZombieWorld& operator=(const ZombieWorld&) = delete;

    SaveData& record() { return *data.playerData; }

    // Frames of `dt` until `seconds` of game time have passed.
    void Run(float seconds, float dt = 0.25f) {
        for (float t = 0.0f; t < seconds - dt * 0.5f; t += dt) scene.Frame(dt);
    }

    ZombieTemplate BuildZombieTemplate(const ZombieSpec& spec, std::string name = "Zombie") {
        ZombieTemplate made;
        made.bloodEffect = &scene.CreateTemplate(name + "Blood");
        made.bloodEffect->SetTag("blood_fx");
        made.deadEffect = &scene.CreateTemplate(name + "Dead");
        made.deadEffect->SetTag("dead_fx");
        made.infoPanel = &BuildInfoPanel();

        engine::GameObject& root = scene.CreateTemplate(std::move(name));
        made.root = &root;
        auto& zombie = root.AddComponent<ZombieFollow>();
        zombie.Health = spec.health;
        zombie.MoveSpeed = spec.moveSpeed;
        zombie.Given_Gold = spec.givenGold;
        zombie.Given_score = spec.givenScore;
        zombie.is_car = spec.isCar;
        zombie.bloodeffect = made.bloodEffect;
        zombie.deadeffect = made.deadEffect;
        if (spec.isCar) {
            root.AddComponent<engine::BoxCollider>();
            zombie.Car_Mesh = &scene.CreateGameObject("CarMesh", &root);
            zombie.Hat_Mesh = &scene.CreateGameObject("HatMesh", &root);
        } else {
            root.AddComponent<engine::CapsuleCollider>();
            zombie.Zombie_Mesh = &scene.CreateGameObject("Mesh", &root);
        }
        root.AddComponent<engine::Rigidbody>().isKinematic = true;

        engine::GameObject& overlay = scene.CreateGameObject("Canvas", &root);
        zombie.canvas = &overlay.AddComponent<engine::Canvas>();
        zombie.healthbar = &scene.CreateGameObject("HealthBar", &overlay).AddComponent<engine::Slider>();
        zombie.name_text = &scene.CreateGameObject("Name", &overlay).AddComponent<engine::Text>();

        engine::GameObject& coinLabel = scene.CreateGameObject("CoinNotification", &root);
        zombie.Coin_Notification = &coinLabel;
        zombie.Coin_Text = &scene.CreateGameObject("CoinText", &coinLabel).AddComponent<engine::Text>();

        if (spec.withPortal) zombie.portal = &scene.CreateGameObject("Portal", &root);

        root.AddComponent<ZombieFeatures>().Instantiate_Features = made.infoPanel;
        return made;
    }

    // A copy of the template in play, as the spawner places one.
    ZombieFollow& Spawn(const ZombieTemplate& made, engine::Vec3 position = {0.0f, 0.0f, 0.0f}) {
        return *scene.Instantiate(*made.root, position, kNoRotation).GetComponent<ZombieFollow>();
    }

    // Zombies appearing or alive (what the spawner clears and bullets aim at).
    std::size_t LiveZombieCount() const {
        return scene.FindGameObjectsWithTag("will_be_Enemy").size() +
               scene.FindGameObjectsWithTag("Enemy").size();
    }

    // The object tagged "zombitakip" that zombies chase, with the trigger volume they run into.
    engine::GameObject& BuildCar(engine::Vec3 position, float radius = 1.0f) {
        engine::GameObject& car = scene.CreateGameObject("CarTarget");
        car.SetTag("zombitakip");
        car.transform().SetPosition(position);
        auto& volume = car.AddComponent<engine::SphereCollider>();
        volume.isTrigger = true;
        volume.radius = radius;
        car.AddComponent<engine::Rigidbody>().isKinematic = true;
        return car;
    }

    DataManager data;
    FirebaseLogin login;
    engine::Scene scene;

private:
    engine::GameObject& BuildInfoPanel() {
        engine::GameObject& panel = scene.CreateTemplate("ZombieInfo");
        engine::GameObject& texts = scene.CreateGameObject("Texts", &panel);
        texts.SetTag("parents");
        for (std::string_view tag : {"healthtext", "cointext", "scoretext"}) {
            engine::GameObject& row = scene.CreateGameObject(std::string(tag), &texts);
            row.SetTag(tag);
            row.AddComponent<engine::Text>();
        }
        return panel;
    }
    // Last, so they clear the pointers before the members above go.
    game::testing::ScopedInstance<DataManager> dataInstance{data};
    game::testing::ScopedInstance<FirebaseLogin> loginInstance{login};
};

}  // namespace game::testing
