// FriendSystem: sends friend requests and builds the two lists of the friends panel: the
// requests received (with accept and decline buttons) and the friends, online ones first, each
// friend's online state asked of the server one after the other.
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/component.h"
#include "engine/math.h"
#include "engine/object.h"
#include "engine/operations.h"
#include "engine/ref.h"
#include "engine/routine.h"
#include "game/instance_component.h"

namespace game {

class FriendSystem : public InstanceComponent<FriendSystem> {
public:
    static constexpr std::string_view kTypeName = "FriendSystem";
    static constexpr std::size_t kMinAddNameUnits = 4;  // more than three characters
    static constexpr engine::Color kOnlineColor{11.0f / 255.0f, 1.0f, 0.0f, 1.0f};
    static constexpr engine::Color kOfflineColor{1.0f, 1.0f, 1.0f, 1.0f};

    struct Friend {
        Friend(std::string name, bool isActive) : Name(std::move(name)), IsActive(isActive) {}
        std::string Name;
        bool IsActive;  // online
    };

    std::vector<std::string> friend_names;           // the last "friends_show" reply
    std::vector<std::string> friend_requests_names;  // the last "friend_requests_show" reply
    std::string keep_is_active_name;
    // Friend row: text "name", image "online", object "invite_vs" (image and invite button).
    engine::Ref<engine::GameObject> FriendsLists;
    engine::Ref<engine::GameObject> FriendsBackground;
    // Request row: text "name", buttons "Accept" and "Decline", each with a FriendAccept.
    engine::Ref<engine::GameObject> FriendsLists_request;
    engine::Ref<engine::GameObject> FriendsBackground_request;

    // Bound to the controls of the friends panel.
    void Friend_Add();
    void Show_Friend_Requests();
    void Show_Friends();

    // Asks whether one friend is online and reports it to `done`; a failed request reports offline.
    engine::Routine CheckFriendIsActive(std::string friendName, std::function<void(bool)> done);

    // Called for the invite button "invite_vs" of every friend row built, with the friend's name
    // (the versus component on that button takes the name from here).
    std::function<void(engine::GameObject& inviteButton, const std::string& name)> onInviteRow;

    void Awake() override;

    static void RegisterOperations(engine::OperationBinder<FriendSystem>& ops);

private:
    engine::Routine FriendAdd();
    engine::Routine ShowFriendRequests();
    engine::Routine ShowFriends();

    engine::GameObject* AddRow(const engine::Ref<engine::GameObject>& original,
                               const engine::Ref<engine::GameObject>& container, const std::string& name);
    void AddFriendRow(const Friend& entry);

    std::string siteadres;
    [[maybe_unused]] int sira = 0;  // kept from the design; the rows are laid out by the list
    [[maybe_unused]] int sira2 = 0;
};

}  // namespace game
