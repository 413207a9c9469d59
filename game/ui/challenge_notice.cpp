// ChallengeNotice: see the header.
#include "game/ui/challenge_notice.h"

#include <string>

#include "engine/transform.h"
#include "game/online/versus_system.h"
#include "game/ui/ui_manager.h"

namespace game {
namespace {

// Polls the versus rows on each update and mirrors the first active one into a badge and a notice.
// The badge follows the row alone, while the notice also needs the Versus panel closed and no
// battle running. Open passes this selector to UIManager and is registered by name for button
// bindings.
constexpr float kVersusPanelSelector = 6.0f;  // SOL_UI_KONTROL's selector of the Versus panel

// Calls SetActive only on a real change, since Update comes through here every time; an unset
// reference is skipped.
void SetShown(const engine::Ref<engine::GameObject>& object, bool shown) {
    if (engine::GameObject* o = object.Get(); o != nullptr && o->activeSelf() != shown) o->SetActive(shown);
}

// The text of the first shown challenge row ("name" child), or nothing when none is listed.
const engine::GameObject* FirstChallenge() {
    if (VersusSystem::instance == nullptr) return nullptr;
    for (const engine::GameObject* row : VersusSystem::instance->Rows())
        if (row != nullptr && row->activeSelf()) return row;
    return nullptr;
}

}  // namespace

void ChallengeNotice::Update() {
    const engine::GameObject* row = FirstChallenge();
    SetShown(badge, row != nullptr);
    const bool panelOpen = versusPanel && versusPanel->activeInHierarchy();
    const bool battle = UIManager::instance != nullptr && UIManager::instance->battleRunning();
    const bool shown = row != nullptr && !panelOpen && !battle;
    SetShown(notice, shown);
    // Past this point row is known to be non-null, which the loop below relies on.
    if (!shown) return;
    std::string name;
    for (const engine::Transform* child : row->transform().children())
        if (child->gameObject().name() == "name")
            if (const auto* text = child->gameObject().GetComponent<engine::Text>()) name = text->text;
    if (engine::Text* text = noticeText.Get()) {
        std::string caption = std::string(kCaption) + name;
        // Assigned only when different, so an unchanged challenger causes no text write. Without a
        // "name" child the caption is the bare prefix.
        if (text->text != caption) text->text = std::move(caption);
    }
}

void ChallengeNotice::Open() {
    if (UIManager::instance != nullptr) UIManager::instance->SOL_UI_KONTROL(kVersusPanelSelector);
}

void ChallengeNotice::RegisterOperations(engine::OperationBinder<ChallengeNotice>& ops) {
    ops.Add("Open", &ChallengeNotice::Open);
}

}  // namespace game
