// FriendsUI: see the header.
#include "game/online/friends_ui.h"

namespace game {

// The value is compared exactly instead of being cast, so 1.0 selects sub-panel 1 while 1.5, -1 or
// NaN match nothing and leave the panels as they are.
void FriendsUI::FriendSwitch(float gelen) {
    int shown = -1;
    for (int i = 0; i < kSubPanelCount; ++i)
        if (gelen == static_cast<float>(i)) shown = i;
    if (shown < 0) return;
    // An empty reference is skipped without shifting the numbers of the others.
    for (std::size_t i = 0; i < friendsobj.size(); ++i)
        if (engine::GameObject* panel = friendsobj[i].Get()) panel->SetActive(static_cast<int>(i) == shown);
}

void FriendsUI::HataAc() {
    if (engine::GameObject* popup = hata.Get()) popup->SetActive(true);
}

// Everything starts hidden; a sub-panel appears only through FriendSwitch.
void FriendsUI::Start() {
    for (const engine::Ref<engine::GameObject>& panel : friendsobj)
        if (panel) panel->SetActive(false);
    if (hata) hata->SetActive(false);
    if (hatamesaji) hatamesaji->text.clear();
}

void FriendsUI::RegisterOperations(engine::OperationBinder<FriendsUI>& ops) {
    ops.Add("FriendSwitch", &FriendsUI::FriendSwitch);
    ops.Add("HataAc", &FriendsUI::HataAc);
}

}  // namespace game
