// Hint_Manager: see the header.
#include "game/run/hint_manager.h"

#include "engine/scene.h"
#include "game/run/random.h"

namespace game {

// Shows random hints in a box, one at a time. Update counts hint_timer down and starts Hint_Start
// at zero; isHintActive then stops the countdown until the routine has hidden the box.
void Hint_Manager::Start() {
    if (engine::GameObject* box = hint_arka.Get()) box->SetActive(false);
}

void Hint_Manager::Update() {
    if (isHintActive) return;
    hint_timer -= scene().time().deltaTime();
    if (hint_timer <= 0.0f) StartRoutine(Hint_Start());
}

engine::Routine Hint_Manager::Hint_Start() {
    isHintActive = true;
    if (engine::GameObject* box = hint_arka.Get()) box->SetActive(true);
    if (engine::Text* text = hint_text.Get(); text != nullptr && !hints.empty())
        text->text = hints[static_cast<std::size_t>(Random::Range(static_cast<int>(hints.size())))];
    co_await engine::WaitSeconds{kShownSeconds};
    if (engine::GameObject* box = hint_arka.Get()) box->SetActive(false);
    // The timer is still at or below zero here; without the refill the next Update would start
    // another hint at once.
    hint_timer = kHiddenSeconds;
    isHintActive = false;
}

}  // namespace game
