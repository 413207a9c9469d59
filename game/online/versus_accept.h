// VersusAccept: the accept or decline button on a challenge row; a tap answers the challenger.
#pragma once

#include <string>
#include <string_view>

#include "engine/component.h"
#include "engine/operations.h"

namespace game {

class VersusAccept : public engine::ComponentOf<VersusAccept> {
public:
    static constexpr std::string_view kTypeName = "VersusAccept";

    std::string friendname;  // the challenger
    bool versus_accept = false;
    bool versus_decline = false;

    void OnTap() override;
    // What the tap does (the row's button is bound to it too).
    void Answer();

    void Awake() override;

    static void RegisterOperations(engine::OperationBinder<VersusAccept>& ops);

private:
    std::string siteadres;
};

}  // namespace game
