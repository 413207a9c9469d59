// VersusAdd: see the header.
#include "game/online/versus_add.h"

#include "engine/scene.h"
#include "game/online/protocol_client.h"
#include "game/online/versus_system.h"

namespace game {

// Passes a tap on a friend row to VersusSystem with the endpoint stored in Awake and the friend's
// name. Without a VersusSystem the tap does nothing.
void VersusAdd::OnTap() {
    Invite();
}

void VersusAdd::Invite() {
    if (VersusSystem::instance != nullptr) VersusSystem::instance->SendChallenge(siteadres, friendname);
}

void VersusAdd::Awake() {
    siteadres = ProtocolEndpoint(scene());
}

void VersusAdd::RegisterOperations(engine::OperationBinder<VersusAdd>& ops) {
    ops.Add("Invite", &VersusAdd::Invite);
}

}  // namespace game
