// VersusAccept: see the header.
#include "game/online/versus_accept.h"

#include "engine/scene.h"
#include "game/online/protocol_client.h"
#include "game/online/versus_system.h"

namespace game {

// Passes a tap on a challenge row's button to VersusSystem with the endpoint stored in Awake, the
// challenger and the two answer flags. Without a VersusSystem the tap does nothing.
void VersusAccept::OnTap() {
    Answer();
}

void VersusAccept::Answer() {
    if (VersusSystem::instance != nullptr)
        VersusSystem::instance->AnswerChallenge(siteadres, friendname, versus_accept, versus_decline);
}

void VersusAccept::Awake() {
    siteadres = ProtocolEndpoint(scene());
}

void VersusAccept::RegisterOperations(engine::OperationBinder<VersusAccept>& ops) {
    ops.Add("Answer", &VersusAccept::Answer);
}

}  // namespace game
