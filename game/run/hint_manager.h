// Hint_Manager: a random hint line in a box for 10 seconds, the first one 60 seconds after the
// scene starts and then one every 70 seconds. Hints run whatever the sign-in or the tour.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "engine/component.h"
#include "engine/object.h"
#include "engine/operations.h"
#include "engine/ref.h"
#include "engine/routine.h"
#include "engine/widgets.h"

namespace game {

class Hint_Manager : public engine::ComponentOf<Hint_Manager> {
public:
    static constexpr std::string_view kTypeName = "Hint_Manager";
    static constexpr float kHiddenSeconds = 60.0f;  // between hints (and before the first)
    static constexpr float kShownSeconds = 10.0f;

    engine::Ref<engine::GameObject> hint_arka;  // the hint box
    engine::Ref<engine::Text> hint_text;
    std::vector<std::string> hints;

    // One hint: show the box with a hint drawn uniformly, wait, hide it and count again.
    engine::Routine Hint_Start();

    float hintTimer() const { return hint_timer; }
    bool hintActive() const { return isHintActive; }

    void Start() override;
    void Update() override;

private:
    float hint_timer = kHiddenSeconds;
    bool isHintActive = false;
};

}  // namespace game
