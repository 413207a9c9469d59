// ChallengeNotice: a received versus challenge seen outside the Versus panel. While the server
// lists an open challenge (the challenge rows of VersusSystem), a badge marks the side-menu
// entry of the Versus panel and a notice names the challenger above the world, for the whole
// time the challenge can still be answered; the notice's button opens the Versus panel. The
// notice stays away while that panel is open and while a battle runs.
#pragma once

#include <string_view>

#include "engine/component.h"
#include "engine/object.h"
#include "engine/operations.h"
#include "engine/ref.h"
#include "engine/widgets.h"

namespace game {

class ChallengeNotice : public engine::ComponentOf<ChallengeNotice> {
public:
    static constexpr std::string_view kTypeName = "ChallengeNotice";
    static constexpr std::string_view kCaption = "Challenge! ";

    engine::Ref<engine::GameObject> badge;        // on the Versus side-menu entry
    engine::Ref<engine::GameObject> notice;       // the banner with the challenger's name
    engine::Ref<engine::Text> noticeText;         // "Challenge! " + the row's text
    engine::Ref<engine::GameObject> versusPanel;  // the side panel that lists the challenges

    void Update() override;
    // The notice's button: opens the Versus panel.
    void Open();

    static void RegisterOperations(engine::OperationBinder<ChallengeNotice>& ops);
};

}  // namespace game
