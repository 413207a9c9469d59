// A headless scene for the versus tests: fake services whose HTTP handler plays the server's
// replies per action, the endpoint setting, a player record, the open start gate, the player's
// car with its weapon, statistics and health, two road pieces and a building, and the whole
// versus part built by BuildBattleArena.
#pragma once

#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "engine/collider.h"
#include "engine/log.h"
#include "engine/object.h"
#include "engine/rigidbody.h"
#include "engine/scene.h"
#include "engine/widgets.h"
#include "game/account/firebase_login.h"
#include "game/battle/battle_area.h"
#include "game/config/config.h"
#include "game/data/culture.h"
#include "game/data/data_manager.h"
#include "game/data/save_data.h"
#include "game/online/friend_system.h"
#include "game/online/offline_versus.h"
#include "game/online/online_world.h"
#include "game/online/versus_system.h"
#include "game/run/automatic_attack.h"
#include "game/run/car_features.h"
#include "game/run/car_health.h"
#include "game/run/zombie_manager.h"
#include "game/scene/battle_scene.h"
#include "platform/services.h"

namespace gametest {

// A loopback address; requests to it are answered by the fake HTTP service's handler.
inline constexpr const char* kVersusEndpoint = "http://127.0.0.1:9/zedroad/mortavel.php";
inline constexpr const char* kOwnName = "me";

using game::testing::DecodeForm;
using game::testing::FieldOf;

// A test builds one world, queues server replies with Reply, steps time with Run, then reads the
// components, or the sent requests through Forms. The HTTP handler captures this, and the scene is
// given pointers to members, so the object must stay where it was built; copying is deleted for
// that reason.
class VersusWorld {
public:
    struct Answer {
        int status = 200;
        std::string body;
    };

    VersusWorld() {
        game::Culture::SetCurrent("en-US");
        config.serverEndpoint = kVersusEndpoint;
        // The scene is handed pointers to fakes.view and config, so both members must outlive it;
        // the destructor sees to that.
        scene->SetService<platform::Services>(&fakes.view);
        scene->SetService<game::Config>(&config);
        fakes.auth->RememberUser(platform::User{"player-uid", "", "", false, true});
        fakes.http->SetHandler([this](const platform::HttpRequest& request) { return Answer(request); });

        engine::GameObject& managers = scene->CreateGameObject("Managers");
        data = &managers.AddComponent<game::DataManager>();
        // The record is put in place by hand, before play begins, so record() can be used at once
        // and no loading is needed.
        data->playerData = std::make_unique<game::SaveData>(game::NewPlayerSaveData());
        record().character_name = kOwnName;
        login = &managers.AddComponent<game::FirebaseLogin>();
        zombies = &managers.AddComponent<game::ZombieManager>();
        friends = &managers.AddComponent<game::FriendSystem>();

        car = &scene->CreateGameObject("Car");
        car->SetTag("araba");
        car->transform().SetPosition({0.0f, 0.0f, 5.0f});
        car->AddComponent<engine::BoxCollider>().isTrigger = true;
        car->AddComponent<engine::Rigidbody>().isKinematic = true;
        features = &car->AddComponent<game::CarFeatures>();
        attack = &car->AddComponent<game::AutomaticAttack>();
        health = &car->AddComponent<game::CarHealth>();
        auto& bar = scene->CreateGameObject("HealthBar", car).AddComponent<engine::Slider>();
        health->health_Slider = &bar;

        for (float z : {0.0f, 209.0f}) {
            roads.push_back(&scene->CreateGameObject("Road"));
            roads.back()->transform().SetPosition({0.0f, 0.0f, z});
        }
        buildings.push_back(&scene->CreateGameObject("Building"));
        buildings.back()->transform().SetPosition({12.0f, 0.0f, 40.0f});

        engine::GameObject& canvas = scene->CreateGameObject("Canvas");
        canvas.AddComponent<engine::Canvas>();
        // The car, roads and buildings must exist by now, because the arena is wired to them here.
        // The components it returns join the scene before BeginPlay and start with the rest.
        parts = game::BuildBattleArena(*scene, canvas, managers,
                                       {car, roads, buildings, nullptr, nullptr, nullptr});
        arena = parts.arena;
        offline = parts.offline;
        versus = parts.versus;
        parts.versusPage->SetActive(true);  // the player has the versus page open

        scene->BeginPlay();
        scene->Frame(0.0f);  // every Start has run; the sign-in closed the gate
        // This has to follow the frame above. Opened any earlier, the gate would be closed again
        // by the sign-in's Start.
        login->onaylandi = true;
    }
    // The scene is declared first because fakes is built from its completions, so by default it
    // would be destroyed last, after the services and config it points to. Resetting it here makes
    // it go first.
    ~VersusWorld() { scene.reset(); }
    VersusWorld(const VersusWorld&) = delete;
    VersusWorld& operator=(const VersusWorld&) = delete;

    // The replies to an action, used in turn; the last one stays for later requests. An action
    // with no reply answers status 200 and an empty body.
    void Reply(const std::string& action, std::vector<Answer> replies) {
        // Replaces whatever was still queued for the action. An empty list counts as no reply.
        answers[action] = std::move(replies);
    }
    void Reply(const std::string& action, std::string body) { Reply(action, {{200, std::move(body)}}); }

    // Needs a non-null playerData. The reference dangles once a test replaces the record, so fetch
    // it again afterwards.
    game::SaveData& record() { return *data->playerData; }

    // Frames of `step` seconds until `seconds` have passed.
    void Run(float seconds, float step = 0.05f) {
        // The small margin absorbs the rounding that builds up in done, which could otherwise add
        // a frame. A time that is not a multiple of the step runs over: 0.12 seconds at 0.05 takes
        // three frames, 0.15 in all.
        for (float done = 0.0f; done < seconds - 1e-4f; done += step) scene->Frame(step);
    }

    // Goes through the requests recorded since the world was built, in the order of the list, and
    // keeps those whose first form field has the action as its value. The field's name is not
    // checked, so the action must be sent first.
    std::vector<platform::FormFields> Forms(const std::string& action) const {
        std::vector<platform::FormFields> forms;
        for (const auto& request : fakes.http->Requests()) {
            platform::FormFields form = DecodeForm(request.body);
            if (!form.empty() && form.front().second == action) forms.push_back(std::move(form));
        }
        return forms;
    }

    // Looks at the object's own flag, so an object under a hidden parent still counts as shown. An
    // empty reference counts as hidden.
    bool Shown(const engine::Ref<engine::GameObject>& object) const {
        return object.Get() != nullptr && object.Get()->activeSelf();
    }
    // The marker tells a missing text object from one whose text is empty.
    static std::string TextOf(const engine::Ref<engine::Text>& text) { return text ? text->text : "<none>"; }

    std::unique_ptr<engine::Scene> scene = std::make_unique<engine::Scene>();
    platform::FakeServices fakes = platform::MakeFakeServices(scene->completions());
    game::Config config;
    engine::CaptureSink log;
    std::map<std::string, std::vector<Answer>> answers;

    // These pointers are set in the constructor and point at objects the scene owns; they dangle
    // once the object or the scene is destroyed.
    game::DataManager* data = nullptr;
    game::FirebaseLogin* login = nullptr;
    game::ZombieManager* zombies = nullptr;
    game::FriendSystem* friends = nullptr;
    engine::GameObject* car = nullptr;
    game::CarFeatures* features = nullptr;
    game::AutomaticAttack* attack = nullptr;
    game::CarHealth* health = nullptr;
    std::vector<engine::GameObject*> roads;
    std::vector<engine::GameObject*> buildings;
    game::BattleArenaParts parts;
    game::BattleArea* arena = nullptr;
    game::Offline_versus* offline = nullptr;
    game::VersusSystem* versus = nullptr;

private:
    // Plays the server: the value of the first form field picks the queue and the front reply is
    // sent. With 500 and then 200 queued, the first request gets 500 and all later ones get 200. A
    // body with no fields is looked up under the empty action.
    platform::HttpResponse Answer(const platform::HttpRequest& request) {
        const platform::FormFields form = DecodeForm(request.body);
        const std::string action = form.empty() ? "" : form.front().second;
        platform::HttpResponse response{200, "", std::nullopt};
        if (auto found = answers.find(action); found != answers.end() && !found->second.empty()) {
            response.status = found->second.front().status;
            response.body = found->second.front().body;
            // Done after status and body are copied out, since erasing destroys the front entry.
            // The last reply is kept, so it repeats.
            if (found->second.size() > 1) found->second.erase(found->second.begin());
        }
        return response;
    }
};

}  // namespace gametest
