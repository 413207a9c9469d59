// FriendsUI: the friends panel's three sub-panels (sub-panel 1 holds the received requests), the
// add-friend field and the message popup.
#pragma once

#include <string_view>
#include <vector>

#include "engine/component.h"
#include "engine/object.h"
#include "engine/operations.h"
#include "engine/ref.h"
#include "engine/widgets.h"
#include "game/instance_component.h"

namespace game {

class FriendsUI : public InstanceComponent<FriendsUI> {
public:
    static constexpr std::string_view kTypeName = "FriendsUI";
    static constexpr int kSubPanelCount = 3;

    std::vector<engine::Ref<engine::GameObject>> friendsobj;  // the three sub-panels
    engine::Ref<engine::InputField> add_friend_name;          // the name to send a request to
    engine::Ref<engine::GameObject> hata;                     // the message popup
    engine::Ref<engine::Text> hatamesaji;                     // the popup's message

    // 0, 1 or 2 shows that sub-panel and hides the others; any other value changes nothing.
    void FriendSwitch(float gelen);
    // Shows the popup.
    void HataAc();

    void Start() override;

    static void RegisterOperations(engine::OperationBinder<FriendsUI>& ops);
};

}  // namespace game
