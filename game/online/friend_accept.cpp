// FriendAccept: see the header.
#include "game/online/friend_accept.h"

#include "game/online/friend_system.h"
#include "game/online/friends_ui.h"
#include "game/online/protocol_client.h"

namespace game {

namespace {
// FriendSwitch takes a float and matches it exactly, so this has to be the whole number of a
// sub-panel.
constexpr float kRequestsSubPanel = 1.0f;
}

// Accept wins if both flags are set; with neither set, a tap sends nothing.
void FriendAccept::Answer() {
    if (friend_accept) {
        StartRoutine(Friend_Accept_Send());
    } else if (friend_decline) {
        StartRoutine(Friend_Decline_Send());
    }
}

void FriendAccept::Awake() {
    siteadres = ProtocolEndpoint(scene());
}

engine::Routine FriendAccept::Friend_Accept_Send() {
    return Send("friend_accept");
}

engine::Routine FriendAccept::Friend_Decline_Send() {
    return Send("friend_decline");
}

// The view in action stays valid across the wait because both callers pass string literals.
engine::Routine FriendAccept::Send(std::string_view action) {
    auto request = PostProtocol(*this, siteadres, action,
                                {{"kullaniciadi", ProtocolPlayerName()}, {"friend_name", friendname}});
    co_await request->Wait();
    // A failed request leaves the row in place, so the player can tap again.
    if (request->reply().failed) co_return;
    if (FriendsUI::instance != nullptr) FriendsUI::instance->FriendSwitch(kRequestsSubPanel);
    // The rebuild runs as a routine of FriendSystem, not of this button.
    if (FriendSystem::instance != nullptr) FriendSystem::instance->Show_Friend_Requests();
}

void FriendAccept::RegisterOperations(engine::OperationBinder<FriendAccept>& ops) {
    ops.Add("Answer", &FriendAccept::Answer);
}

}  // namespace game
