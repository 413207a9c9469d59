// The friends panel as the scene sets it up, on the online test world: three sub-panels, the
// add field, the popup, and the friend and request row templates under their containers.
#pragma once

#include <string>
#include <vector>

#include "engine/transform.h"
#include "engine/widgets.h"
#include "game/online/friend_accept.h"
#include "game/online/friend_system.h"
#include "game/online/friends_ui.h"
#include "online_world.h"

namespace game::testing {

class FriendsScene {
public:
    FriendsScene() {
        engine::Scene& scene = *world.scene;
        auto& managers = scene.CreateGameObject("Friends");
        ui = &managers.AddComponent<FriendsUI>();
        system = &managers.AddComponent<FriendSystem>();
        for (int i = 0; i < 3; ++i)
            ui->friendsobj.emplace_back(&scene.CreateGameObject("Sub" + std::to_string(i)));
        ui->add_friend_name = &scene.CreateGameObject("AddField").AddComponent<engine::InputField>();
        ui->hata = &scene.CreateGameObject("Popup");
        ui->hatamesaji = &scene.CreateGameObject("Message", ui->hata.Get()).AddComponent<engine::Text>();

        engine::GameObject& friendRow = scene.CreateTemplate("FriendRow");
        scene.CreateGameObject("name", &friendRow).AddComponent<engine::Text>();
        scene.CreateGameObject("online", &friendRow).AddComponent<engine::Image>();
        auto& invite = scene.CreateGameObject("invite_vs", &friendRow);
        invite.AddComponent<engine::Image>();
        invite.AddComponent<engine::Button>();
        system->FriendsLists = &friendRow;
        system->FriendsBackground = &scene.CreateGameObject("FriendRows");

        engine::GameObject& requestRow = scene.CreateTemplate("RequestRow");
        scene.CreateGameObject("name", &requestRow).AddComponent<engine::Text>();
        for (const char* button : {"Accept", "Decline"}) {
            auto& object = scene.CreateGameObject(button, &requestRow);
            auto& press = object.AddComponent<engine::Button>();
            press.onClick.AddBinding({&object.AddComponent<FriendAccept>(), "Answer", {}});
        }
        system->FriendsLists_request = &requestRow;
        system->FriendsBackground_request = &scene.CreateGameObject("RequestRows");
        world.Begin();
    }

    static std::vector<engine::GameObject*> RowsOf(const engine::Ref<engine::GameObject>& container) {
        std::vector<engine::GameObject*> rows;
        for (engine::Transform* row : container->transform().children())
            if (row->gameObject().alive() && row->gameObject().activeInHierarchy())
                rows.push_back(&row->gameObject());
        return rows;
    }
    static std::string NameOf(engine::GameObject& row) {
        return row.transform().Find("name")->gameObject().GetComponent<engine::Text>()->text;
    }
    template <class T>
    static T& Part(engine::GameObject& row, const char* name) {
        return *row.transform().Find(name)->gameObject().GetComponent<T>();
    }

    OnlineWorld world;
    FriendsUI* ui = nullptr;
    FriendSystem* system = nullptr;
};

}  // namespace game::testing
