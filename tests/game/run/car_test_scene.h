// A headless scene with the player's car as the weapon and statistics tests need: the record,
// the garage's bonuses, the arena, the audio manager, the car with its muzzles and a bullet
// template, and helpers to place zombies and run frames.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "engine/audio.h"
#include "engine/collider.h"
#include "engine/object.h"
#include "engine/rigidbody.h"
#include "engine/scene.h"
#include "game/battle/battle_area.h"
#include "game/data/data_manager.h"
#include "game/garage/car_select.h"
#include "game/run/audio_manager.h"
#include "game/run/automatic_attack.h"
#include "game/run/bullet.h"
#include "game/run/car_features.h"
#include "game/run/zombie_follow.h"

namespace gametest {

struct CarTestScene {
    static constexpr float kMuzzleX[3] = {-1.0f, 0.0f, 1.0f};

    engine::RecordingAudioBackend audio;  // outlives the scene, which releases its sources
    engine::Scene scene;
    game::SaveData* record = nullptr;
    game::Car_Select* garage = nullptr;
    game::BattleArea* arena = nullptr;
    game::audioManager* sound = nullptr;
    engine::GameObject* car = nullptr;
    game::CarFeatures* features = nullptr;
    game::AutomaticAttack* attack = nullptr;
    engine::GameObject* bulletTemplate = nullptr;

    CarTestScene() {
        scene.SetAudioBackend(&audio);
        auto& data = scene.CreateGameObject("DataManager").AddComponent<game::DataManager>();
        data.playerData = std::make_unique<game::SaveData>(game::NewPlayerSaveData());
        record = data.playerData.get();
        garage = &scene.CreateGameObject("Garage").AddComponent<game::Car_Select>();
        arena = &scene.CreateGameObject("BattleArea").AddComponent<game::BattleArea>();

        engine::GameObject& audioObject = scene.CreateGameObject("Audio");
        sound = &audioObject.AddComponent<game::audioManager>();
        sound->anases = &audioObject.AddComponent<engine::AudioSource>();
        sound->mermi = engine::AudioClip::Silent("mermi", 0.1f);

        car = &scene.CreateGameObject("Car");
        features = &car->AddComponent<game::CarFeatures>();
        attack = &car->AddComponent<game::AutomaticAttack>();
        for (float x : kMuzzleX) {
            engine::GameObject& muzzle = scene.CreateGameObject("Muzzle", car);
            muzzle.transform().SetLocalPosition({x, 1.0f, 1.0f});
            attack->mermispawn.emplace_back(&muzzle);
        }
        bulletTemplate = &scene.CreateTemplate("Bullet");
        auto& bullet = bulletTemplate->AddComponent<game::Bullet>();
        bullet.MoveSpeed = 0.0f;  // bullets stay at their muzzle unless a test sets a speed
        bullet.Distance = 0.5f;
        bulletTemplate->AddComponent<engine::SphereCollider>().isTrigger = true;
        bulletTemplate->AddComponent<engine::Rigidbody>().isKinematic = true;
        attack->mermi = bulletTemplate;
    }

    // A zombie with the real zombie component; its tag is set after it woke (the zombie tags
    // itself while appearing), so call this after BeginPlay.
    game::ZombieFollow& AddZombie(engine::Vec3 position, std::string_view tag = "Enemy",
                                  float health = 1000.0f) {
        engine::GameObject& object = scene.CreateGameObject("Zombie");
        object.transform().SetPosition(position);
        auto& zombie = object.AddComponent<game::ZombieFollow>();
        zombie.Health = health;
        object.AddComponent<engine::CapsuleCollider>();
        object.AddComponent<engine::Rigidbody>().isKinematic = true;
        object.SetTag(tag);
        return zombie;
    }

    void Run(float seconds, float dt = 1.0f / 60.0f) {
        for (float t = 0.0f; t < seconds; t += dt) scene.Frame(dt);
    }

    // Live bullets copied from the template.
    std::vector<game::Bullet*> Bullets() const {
        std::vector<game::Bullet*> found;
        for (engine::GameObject* root : scene.roots())
            if (root->alive())
                if (auto* bullet = root->GetComponent<game::Bullet>()) found.push_back(bullet);
        return found;
    }

    int ShotSounds() const {
        int count = 0;
        for (const auto& event : audio.events())
            if (event.kind == engine::RecordingAudioBackend::EventKind::PlayOneShot && event.clip == "mermi")
                ++count;
        return count;
    }
};

}  // namespace gametest
