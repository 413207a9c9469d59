// online_screen: builds the ranking and friends interfaces and hands their widgets to Sıralama,
// FriendsUI and FriendSystem: the ranking list with its row template, the registration message on
// the start screen, the friends list, the received requests, the add-friend field and button, the
// message popup, and the bindings of their controls. Widgets go into the main interface's side
// panels and start screen when those exist.
#pragma once

#include <string_view>

#include "engine/object.h"
#include "engine/scene.h"
#include "game/online/friend_system.h"
#include "game/online/friends_ui.h"
#include "game/online/siralama.h"

namespace game {

inline constexpr std::string_view kRankingSidePanelPath = "Canvas/SidePanels/Ranking";
inline constexpr std::string_view kFriendsSidePanelPath = "Canvas/SidePanels/Friends";
inline constexpr std::string_view kRequestsSidePanelPath = "Canvas/SidePanels/Requests";
inline constexpr std::string_view kStartScreenPath = "Canvas/StartScreen";
// The side-menu buttons that open the panels; they also fetch the lists.
inline constexpr std::string_view kRankingMenuButtonPath = "Canvas/SideMenu/RankingButton";
inline constexpr std::string_view kFriendsMenuButtonPath = "Canvas/SideMenu/FriendsButton";
inline constexpr std::string_view kRequestsMenuButtonPath = "Canvas/SideMenu/RequestsButton";

// Call before scene.BeginPlay(), after the main interface. In the ranking panel (the side panel
// above, else a new "Canvas/Ranking"): "Refresh" (GetRanks), "List" (the rows' container) and the
// row template "RankingRow" with texts "rank", "name" and "score". The registration message is
// "Canvas/StartScreen/Message" (else "Canvas/RegisterMessage"). The menu button that opens the
// ranking fetches it too.
void BuildRankingInterface(engine::Scene& scene, engine::GameObject& canvas, Sıralama& ranking);

// Call before scene.BeginPlay(), after the main interface. Sub-panel 0 "FriendList" (list "List",
// "Refresh") and sub-panel 2 "AddFriend" (field "Name", button "Send") go into the friends panel
// with the tabs "Tabs/List" and "Tabs/Add" and the popup "Popup" (text "Message", button
// "Close"); sub-panel 1 "RequestList" (list "List", "Refresh") goes into the requests panel.
// Panels that do not exist are made under the canvas ("Canvas/Friends", "Canvas/Requests").
// Templates: "FriendRow" (text "name", image "online", "invite_vs" with image and button) and
// "FriendRequestRow" (text "name", buttons "Accept" and "Decline" with their FriendAccept).
void BuildFriendsInterface(engine::Scene& scene, engine::GameObject& canvas, FriendsUI& friendsUi,
                           FriendSystem& friends);

}  // namespace game
