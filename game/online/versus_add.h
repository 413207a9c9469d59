// VersusAdd: the invite button on a friend row; a tap challenges that friend.
#pragma once

#include <string>
#include <string_view>

#include "engine/component.h"
#include "engine/operations.h"

namespace game {

class VersusAdd : public engine::ComponentOf<VersusAdd> {
public:
    static constexpr std::string_view kTypeName = "VersusAdd";

    std::string friendname;  // the friend of this row

    void OnTap() override;
    // What the tap does (the row's button is bound to it too).
    void Invite();

    void Awake() override;

    static void RegisterOperations(engine::OperationBinder<VersusAdd>& ops);

private:
    std::string siteadres;
};

}  // namespace game
