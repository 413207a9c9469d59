// FriendAccept: sits on the accept or decline button of a friend-request row; a tap answers the
// request on the game server and, on success, rebuilds the request list.
#pragma once

#include <string>
#include <string_view>

#include "engine/component.h"
#include "engine/operations.h"
#include "engine/routine.h"

namespace game {

class FriendAccept : public engine::ComponentOf<FriendAccept> {
public:
    static constexpr std::string_view kTypeName = "FriendAccept";

    std::string friendname;       // the player who sent the request
    bool friend_accept = false;   // this button accepts
    bool friend_decline = false;  // this button declines

    // What a tap does; the row's button is bound to it too.
    void Answer();

    void OnTap() override { Answer(); }
    void Awake() override;

    static void RegisterOperations(engine::OperationBinder<FriendAccept>& ops);

private:
    engine::Routine Friend_Accept_Send();
    engine::Routine Friend_Decline_Send();
    engine::Routine Send(std::string_view action);

    std::string siteadres;
};

}  // namespace game
