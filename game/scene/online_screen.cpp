// online_screen: see the header.
#include "game/scene/online_screen.h"

#include <string>
#include <utility>

#include "engine/widgets.h"
#include "game/online/friend_accept.h"
#include "game/online/row_stack.h"
#include "game/scene/ui_parts.h"

namespace game {
namespace {

using engine::Color;
using engine::GameObject;
using ui_parts::Place;

// Panel size in canvas units. A panel placed 160 below the top ends at 1720, and rows 1000 wide
// leave 80 of its width free.
constexpr float kPanelWidth = 1080.0f;
constexpr float kPanelHeight = 1560.0f;
constexpr float kListTop = 300.0f;
constexpr float kRowWidth = 1000.0f;
constexpr float kRowHeight = 120.0f;
constexpr int kNameCharacterLimit = 29;  // the longest name the server registers

// A place measured from the parent's top centre, downwards.
Place Top(float x, float y, float width, float height) {
    return ui_parts::Top({x, y}, {width, height});
}

// A place measured from the parent's left edge, vertically centred.
Place Left(float x, float width, float height) {
    // Anchor and pivot are both the left edge, so x is where the widget starts and x + width where
    // it ends. The row columns below are laid out with that sum.
    return {{x, 0.0f}, {width, height}, {0.0f, 0.5f}, {0.0f, 0.5f}};
}

// Returns the widget already at `path` untouched, keeping its place, size and active state. `name`
// counts only for the fallback, which is made directly under the canvas and so has a shorter path
// than the one searched for.
GameObject& PanelAt(engine::Scene& scene, engine::GameObject& canvas, std::string_view path,
                    const char* name) {
    if (GameObject* existing = scene.Find(path)) return *existing;
    GameObject& panel =
        ui_parts::Panel(scene, canvas, name, Top(0.0f, 160.0f, kPanelWidth, kPanelHeight), Look().panel)
            .gameObject();
    // A fallback panel starts hidden; a panel that was found keeps whatever state its builder gave
    // it.
    panel.SetActive(false);
    return panel;
}

// Adds an operation to a button built elsewhere, next to those it already has. If the object or
// its Button component is missing, nothing is bound and nothing is reported, so a renamed menu
// button shows up just as a control that no longer fetches.
void BindMenuButton(engine::Scene& scene, std::string_view path, engine::Component& target,
                    std::string operation) {
    if (GameObject* object = scene.Find(path))
        if (auto* button = object->GetComponent<engine::Button>())
            ui_parts::Bind(*button, &target, std::move(operation));
}

// A list container under `parent`, its rows stacked from the top.
GameObject& List(engine::Scene& scene, GameObject& parent, float top, float height) {
    // The container starts empty. Rows are positioned by the RowStack, so a row template needs a
    // size but no place of its own.
    GameObject& list = ui_parts::Group(scene, parent, "List", Top(0.0f, top, kRowWidth, height));
    list.AddComponent<RowStack>();
    return list;
}

engine::Text& RowLabel(engine::Scene& scene, GameObject& row, const char* name, const Place& place,
                       engine::TextAnchor alignment) {
    return ui_parts::Label(scene, row, name, "", place, 40, alignment);
}

// ---- ranking

GameObject& RankingRowTemplate(engine::Scene& scene) {
    // The child names are how a row's texts are told apart, so renaming one means changing the
    // code that fills the rows. The columns run 20 to 160, 170 to 670 and 680 to 980; the score is
    // right-aligned and ends 20 short of the row's edge.
    GameObject& row = scene.CreateTemplate("RankingRow");
    auto& background = row.AddComponent<engine::Image>();
    background.color = Look().row;
    background.rect.size = {kRowWidth, kRowHeight};
    RowLabel(scene, row, "rank", Left(20.0f, 140.0f, kRowHeight), engine::TextAnchor::MiddleLeft);
    RowLabel(scene, row, "name", Left(170.0f, 500.0f, kRowHeight), engine::TextAnchor::MiddleLeft);
    RowLabel(scene, row, "score", Left(680.0f, 300.0f, kRowHeight), engine::TextAnchor::MiddleRight);
    return row;
}

// Prefers the start screen and falls back to the canvas, with a different object name in each
// case. Place and style are the same in both, so a change to one call belongs in the other too.
engine::Text& RegisterMessage(engine::Scene& scene, GameObject& canvas) {
    if (GameObject* screen = scene.Find(kStartScreenPath))
        return ui_parts::Label(scene, *screen, "Message", "", Top(0.0f, 1270.0f, 900.0f, 100.0f), 36,
                               engine::TextAnchor::MiddleCenter, Look().warning);
    return ui_parts::Label(scene, canvas, "RegisterMessage", "", Top(0.0f, 1270.0f, 900.0f, 100.0f), 36,
                           engine::TextAnchor::MiddleCenter, Look().warning);
}

// ---- friends

GameObject& FriendRowTemplate(engine::Scene& scene) {
    // The children run from left to right without overlapping: the online mark 30 to 80, the name
    // 110 to 670 and the invite button 860 to 970, in a row 1000 wide.
    GameObject& row = scene.CreateTemplate("FriendRow");
    auto& background = row.AddComponent<engine::Image>();
    background.color = Look().row;
    background.rect.size = {kRowWidth, kRowHeight};
    ui_parts::Panel(scene, row, "online", Left(30.0f, 50.0f, 50.0f), Look().text);
    RowLabel(scene, row, "name", Left(110.0f, 560.0f, kRowHeight), engine::TextAnchor::MiddleLeft);
    // The versus challenge goes on this button; its image (and so the button) shows for online
    // friends only, so it carries no caption of its own.
    engine::Image& invite =
        ui_parts::Panel(scene, row, "invite_vs", Left(860.0f, 110.0f, 90.0f), Look().button);
    invite.sprite = "invite_vs";
    // The button sits on the image's own object and takes over its rect, so the touch area matches
    // the picture. The rect is copied once, here: resizing the image later means resizing the
    // button too.
    invite.gameObject().AddComponent<engine::Button>().rect = invite.rect;
    return row;
}

GameObject& RequestRowTemplate(engine::Scene& scene) {
    GameObject& row = scene.CreateTemplate("FriendRequestRow");
    auto& background = row.AddComponent<engine::Image>();
    background.color = Look().row;
    background.rect.size = {kRowWidth, kRowHeight};
    RowLabel(scene, row, "name", Left(30.0f, 480.0f, kRowHeight), engine::TextAnchor::MiddleLeft);
    struct Answer {
        const char* name;
        const char* caption;
        float x;
        Color color;
    };
    // The name ends at 510, Accept covers 530 to 740 and Decline 770 to 980. Captions and colours
    // are for the player; the object names are what the code has to go by.
    for (const Answer& a : {Answer{"Accept", "Accept", 530.0f, Look().accept},
                            Answer{"Decline", "Decline", 770.0f, Look().negative}}) {
        engine::Button& button =
            ui_parts::BareButton(scene, row, a.name, a.caption, Left(a.x, 210.0f, 90.0f), a.color);
        // Each button gets a FriendAccept of its own, and both are bound to the same operation
        // without an argument. Nothing but the object's name and caption sets the two apart here,
        // so keep "Accept" and "Decline" as they are.
        ui_parts::Bind(button, &button.gameObject().AddComponent<FriendAccept>(), "Answer");
    }
    return row;
}

// A control that shows one sub-panel of the friends panel and fetches what it lists.
struct SubPanelOpen {
    const char* subPanel;  // FriendSwitch's argument
    const char* fetch;     // FriendSystem operation, or nullptr
};
// The numbers are positions in friendsUi.friendsobj, written as text because bindings take text
// arguments. They have to follow the order in which BuildFriendsInterface fills that list.
constexpr SubPanelOpen kFriendListTab{"0", "Show_Friends"};
constexpr SubPanelOpen kRequestListTab{"1", "Show_Friend_Requests"};
constexpr SubPanelOpen kAddTab{"2", nullptr};

struct Tab {
    const char* name;
    const char* caption;
    float x;
    SubPanelOpen opens;
};

// Binds up to two operations to one button: first the switch to the sub-panel, then the fetch of
// its contents. A null fetch leaves the switch alone, as for the add-friend tab, which has nothing
// to load.
void BindSubPanel(engine::Button& button, FriendsUI& friendsUi, FriendSystem& friends,
                  const SubPanelOpen& opens) {
    ui_parts::Bind(button, &friendsUi, "FriendSwitch", {opens.subPanel});
    if (opens.fetch != nullptr) ui_parts::Bind(button, &friends, opens.fetch);
}

// Starts 150 below the panel's top and takes the remaining 1410 units. Offsets inside it count
// from there, so y = 130 in a sub-panel is 280 in the panel, just below the tab strip that ends at
// 260.
GameObject& SubPanel(engine::Scene& scene, GameObject& parent, const char* name) {
    return ui_parts::Group(scene, parent, name, Top(0.0f, 150.0f, kPanelWidth, kPanelHeight - 150.0f));
}

void BuildPopup(engine::Scene& scene, GameObject& panel, FriendsUI& friendsUi) {
    GameObject& popup =
        ui_parts::Panel(scene, panel, "Popup", Top(0.0f, 500.0f, 900.0f, 420.0f), {0.12f, 0.14f, 0.2f, 1.0f})
            .gameObject();
    // FriendsUI gets the whole popup as well as its text, so it can show the box and set the
    // message separately.
    friendsUi.hata = &popup;
    friendsUi.hatamesaji =
        &ui_parts::Label(scene, popup, "Message", "", Top(0.0f, 40.0f, 840.0f, 200.0f), 40);
    engine::Button& close =
        ui_parts::BareButton(scene, popup, "Close", "OK", Top(0.0f, 270.0f, 300.0f, 110.0f), Look().button);
    // The listener holds a Ref instead of a raw pointer or reference, so a click after the popup
    // is gone finds null and does nothing.
    engine::Ref<GameObject> shown(&popup);
    close.onClick.AddListener([shown] {
        if (GameObject* p = shown.Get()) p->SetActive(false);
    });
}

}  // namespace

// Fills the fields of `ranking` with the container, the row template and the message text. The
// same GetRanks operation is bound to the Refresh button and, where it exists, to the side-menu
// button.
void BuildRankingInterface(engine::Scene& scene, engine::GameObject& canvas, Sıralama& ranking) {
    GameObject& panel = PanelAt(scene, canvas, kRankingSidePanelPath, "Ranking");
    ui_parts::Button(scene, panel, "Refresh", "Refresh", Top(0.0f, 160.0f, 400.0f, 110.0f), Look().info,
                     &ranking, "GetRanks");
    // The list starts at 300, below the Refresh button that ends at 270, and is 1560 - 300 - 20 =
    // 1240 high, which leaves a margin of 20 at the bottom.
    ranking.arka = &List(scene, panel, kListTop, kPanelHeight - kListTop - 20.0f);
    ranking.olusturmaobj = &RankingRowTemplate(scene);
    ranking.hata_mesaji = &RegisterMessage(scene, canvas);
    BindMenuButton(scene, kRankingMenuButtonPath, ranking, "GetRanks");
}

void BuildFriendsInterface(engine::Scene& scene, engine::GameObject& canvas, FriendsUI& friendsUi,
                           FriendSystem& friends) {
    GameObject& friendsPanel = PanelAt(scene, canvas, kFriendsSidePanelPath, "Friends");
    GameObject& requestsPanel = PanelAt(scene, canvas, kRequestsSidePanelPath, "Requests");

    // Each tab shows its sub-panel; the list tab also fetches the friends.
    GameObject& tabs = ui_parts::Group(scene, friendsPanel, "Tabs", Top(0.0f, 150.0f, kPanelWidth, 110.0f));
    // x is measured from the centre of the strip: two tabs 400 wide at -220 and 220 cover -420 to
    // 420 with a gap of 40. The requests have no tab because their list lives in another panel.
    const Tab tabTable[] = {{"List", "Friends", -220.0f, kFriendListTab},
                            {"Add", "Add friend", 220.0f, kAddTab}};
    for (const Tab& tab : tabTable) {
        engine::Button& button = ui_parts::BareButton(scene, tabs, tab.name, tab.caption,
                                                      Top(tab.x, 0.0f, 400.0f, 110.0f), Look().info);
        BindSubPanel(button, friendsUi, friends, tab.opens);
    }

    GameObject& friendList = SubPanel(scene, friendsPanel, "FriendList");
    ui_parts::Button(scene, friendList, "Refresh", "Refresh", Top(0.0f, 130.0f, 400.0f, 110.0f), Look().info,
                     &friends, "Show_Friends");
    friends.FriendsBackground = &List(scene, friendList, 260.0f, 1100.0f);
    friends.FriendsLists = &FriendRowTemplate(scene);

    // This goes into the requests panel, which has no tab strip, so its Refresh button can start
    // at 0. The list then runs from 130 to 1330 of the 1410 units.
    GameObject& requestList = SubPanel(scene, requestsPanel, "RequestList");
    ui_parts::Button(scene, requestList, "Refresh", "Refresh", Top(0.0f, 0.0f, 400.0f, 110.0f), Look().info,
                     &friends, "Show_Friend_Requests");
    friends.FriendsBackground_request = &List(scene, requestList, 130.0f, 1200.0f);
    friends.FriendsLists_request = &RequestRowTemplate(scene);

    GameObject& addFriend = SubPanel(scene, friendsPanel, "AddFriend");
    ui_parts::Label(scene, addFriend, "Prompt", "Player name", Top(0.0f, 180.0f, 800.0f, 90.0f), 44);
    // The limit matches the longest name that can be registered, so the field takes any existing
    // player's name but nothing longer.
    engine::InputField& input = ui_parts::Field(scene, addFriend, "Name", "Name",
                                                Top(0.0f, 290.0f, 800.0f, 120.0f), kNameCharacterLimit);
    ui_parts::Button(scene, addFriend, "Send", "Send request", Top(0.0f, 450.0f, 500.0f, 120.0f),
                     Look().button, &friends, "Friend_Add");
    friendsUi.add_friend_name = &input;

    // The order is a contract with the FriendSwitch arguments: "0" is the friend list, "1" the
    // requests, "2" the add form. Inserting or reordering entries means changing the SubPanelOpen
    // constants as well.
    friendsUi.friendsobj = {&friendList, &requestList, &addFriend};
    // Built after the sub-panels of the friends panel, so the popup draws over them.
    BuildPopup(scene, friendsPanel, friendsUi);

    // The two menu buttons go through the same binding as the tabs, so opening a panel from the
    // menu also selects its sub-panel and fetches its list. A button that does not exist is
    // skipped.
    for (const auto& [path, opens] : {std::pair{kFriendsMenuButtonPath, kFriendListTab},
                                      std::pair{kRequestsMenuButtonPath, kRequestListTab}}) {
        if (GameObject* object = scene.Find(path))
            if (auto* button = object->GetComponent<engine::Button>())
                BindSubPanel(*button, friendsUi, friends, opens);
    }
}

}  // namespace game
