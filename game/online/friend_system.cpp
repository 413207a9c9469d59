// FriendSystem: see the header.
#include "game/online/friend_system.h"

#include <algorithm>
#include <memory>

#include "engine/scene.h"
#include "engine/transform.h"
#include "engine/widgets.h"
#include "game/online/friend_accept.h"
#include "game/online/friends_ui.h"
#include "game/online/protocol_client.h"
#include "game/online/row_stack.h"

namespace game {

namespace {

// CheckFriendIsActive compares this with the trimmed body, so " 1" followed by a newline counts as
// online, while "10" or an empty body does not.
constexpr std::string_view kOnlineReply = "1";

struct AddFriendMessage {
    std::string_view reply;
    std::string_view text;
};
// The body must equal a code exactly, without trimming. These codes belong to "friend_add" alone:
// "1" means an unknown user here but an online friend in "check_is_active".
constexpr AddFriendMessage kAddFriendMessages[] = {
    {"0", "Friend request sent successfully."},
    {"1", "This user does not exist."},
    {"2", "You have already sent a friend request to this user."},
};

// Gives nullptr when the row has no such child, so callers can skip that part of the row.
engine::GameObject* Child(engine::GameObject& row, std::string_view name) {
    engine::Transform* found = row.transform().Find(name);
    return found != nullptr ? &found->gameObject() : nullptr;
}

template <class T>
T* ChildComponent(engine::GameObject& row, std::string_view name) {
    engine::GameObject* child = Child(row, name);
    return child != nullptr ? child->GetComponent<T>() : nullptr;
}

// The two flags are always set as opposites, so FriendAccept::Answer takes exactly one branch for
// each button. A row without that button, or a button without a FriendAccept, is left alone.
void SetAnswerButton(engine::GameObject& row, std::string_view button, const std::string& name,
                     bool accepts) {
    if (auto* answer = ChildComponent<FriendAccept>(row, button)) {
        answer->friendname = name;
        answer->friend_accept = accepts;
        answer->friend_decline = !accepts;
    }
}

}  // namespace

// ---- operations

void FriendSystem::Friend_Add() {
    FriendsUI* ui = FriendsUI::instance;
    if (ui == nullptr || !ui->add_friend_name) return;
    // The length is in UTF-16 units, not bytes: "abc" gives 3 and is refused, "abcd" gives 4 and
    // passes, and two four-byte emoji also give 4.
    if (NameLength(ui->add_friend_name->text()) < kMinAddNameUnits) return;
    StartRoutine(FriendAdd());
}

void FriendSystem::Show_Friend_Requests() {
    StartRoutine(ShowFriendRequests());
}

void FriendSystem::Show_Friends() {
    StartRoutine(ShowFriends());
}

// ---- lifecycle

void FriendSystem::Awake() {
    // Sets the static instance pointer through which FriendAccept finds this component to refresh
    // the request list.
    InstanceComponent::Awake();
    siteadres = ProtocolEndpoint(scene());
}

// ---- routines

engine::Routine FriendSystem::FriendAdd() {
    // Relies on Friend_Add having checked the panel and the field. The name is copied before the
    // wait, so later typing does not change the request.
    const std::string name = FriendsUI::instance->add_friend_name->text();
    auto request = PostProtocol(*this, siteadres, "friend_add",
                                {{"kullaniciadi", ProtocolPlayerName()}, {"friend_name", name}});
    co_await request->Wait();
    // Read even after a failure: the body is then empty and matches no code.
    const std::string& body = request->reply().body;
    // The codes are distinct, so at most one message is shown; an unknown body opens no popup.
    for (const AddFriendMessage& message : kAddFriendMessages) {
        if (body != message.reply) continue;
        // Looked up again because the panel may have gone while the request was running.
        if (FriendsUI* ui = FriendsUI::instance) {
            if (ui->hatamesaji) ui->hatamesaji->text = std::string(message.text);
            ui->HataAc();
        }
    }
}

engine::Routine FriendSystem::ShowFriendRequests() {
    auto request =
        PostProtocol(*this, siteadres, "friend_requests_show", {{"kullaniciadi", ProtocolPlayerName()}});
    co_await request->Wait();
    // Returning before the list is cleared keeps the previous rows on screen when the request
    // fails.
    if (request->reply().failed) co_return;
    friend_requests_names = SplitList(request->reply().body);
    ClearListRows(FriendsBackground_request);
    // Iterating the member itself works here because the loop never suspends, so no later reply
    // can replace the names halfway through.
    for (const std::string& name : friend_requests_names) {
        engine::GameObject* row = AddRow(FriendsLists_request, FriendsBackground_request, name);
        // One row that could not be made does not stop the remaining names.
        if (row == nullptr) continue;
        SetAnswerButton(*row, "Accept", name, true);
        SetAnswerButton(*row, "Decline", name, false);
    }
}

engine::Routine FriendSystem::ShowFriends() {
    auto request = PostProtocol(*this, siteadres, "friends_show", {{"kullaniciadi", ProtocolPlayerName()}});
    co_await request->Wait();
    if (request->reply().failed) co_return;
    friend_names = SplitList(request->reply().body);
    ClearListRows(FriendsBackground);
    co_await engine::NextFrame{};

    // One check after the other, on a copy: a later reply may replace friend_names meanwhile.
    const std::vector<std::string> names = friend_names;
    // The callback below holds this vector by reference. That works because it lives in this
    // routine's frame and each check is awaited before the next one starts.
    std::vector<Friend> friends;
    friends.reserve(names.size());
    for (const std::string& name : names) {
        // Named locals: a lambda temporary inside the co_await expression is freed twice by g++ 12.
        std::function<void(bool)> add = [&friends, name](bool active) { friends.emplace_back(name, active); };
        engine::Routine check = CheckFriendIsActive(name, std::move(add));
        co_await check;
    }
    // Stable, so the server's order survives within each group: A offline, B online, C online, D
    // offline becomes B, C, A, D.
    std::stable_partition(friends.begin(), friends.end(), [](const Friend& f) { return f.IsActive; });
    // Rows are added only after the last check, since the order depends on every answer. Three
    // friends therefore take four requests in sequence: the list, then one check each.
    for (const Friend& entry : friends) AddFriendRow(entry);
}

// Both parameters are taken by value so that the routine's frame owns them across the wait.
engine::Routine FriendSystem::CheckFriendIsActive(std::string friendName, std::function<void(bool)> done) {
    auto request = PostProtocol(*this, siteadres, "check_is_active", {{"friend_name", friendName}});
    co_await request->Wait();
    const ProtocolReply& reply = request->reply();
    const bool online = !reply.failed && TrimWhiteSpace(reply.body) == kOnlineReply;
    if (done) done(online);
}

// ---- rows

engine::GameObject* FriendSystem::AddRow(const engine::Ref<engine::GameObject>& original,
                                         const engine::Ref<engine::GameObject>& container,
                                         const std::string& name) {
    // A row without a "name" text is still returned, only unlabelled; nullptr means that no row
    // was made.
    engine::GameObject* row = AddListRow(original, container);
    if (row == nullptr) return nullptr;
    if (auto* text = ChildComponent<engine::Text>(*row, "name")) text->text = name;
    return row;
}

void FriendSystem::AddFriendRow(const Friend& entry) {
    engine::GameObject* row = AddRow(FriendsLists, FriendsBackground, entry.Name);
    if (row == nullptr) return;
    if (auto* dot = ChildComponent<engine::Image>(*row, "online"))
        dot->color = entry.IsActive ? kOnlineColor : kOfflineColor;
    // The online dot is already coloured by now, so a row without an invite object still shows the
    // friend's state.
    engine::GameObject* invite = Child(*row, "invite_vs");
    if (invite == nullptr) return;
    // Without its image the invite cannot be pressed either.
    if (auto* image = invite->GetComponent<engine::Image>()) image->SetEnabled(entry.IsActive);
    if (auto* button = invite->GetComponent<engine::Button>()) button->SetEnabled(entry.IsActive);
    // Runs for offline friends too: their invite button is disabled but still receives the name.
    if (onInviteRow) onInviteRow(*invite, entry.Name);
}

// ---- operations by name

void FriendSystem::RegisterOperations(engine::OperationBinder<FriendSystem>& ops) {
    ops.Add("Friend_Add", &FriendSystem::Friend_Add);
    ops.Add("Show_Friend_Requests", &FriendSystem::Show_Friend_Requests);
    ops.Add("Show_Friends", &FriendSystem::Show_Friends);
}

}  // namespace game
