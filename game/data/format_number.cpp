// FormatNumber: see the header.
#include "game/data/format_number.h"

#include "engine/scene.h"
#include "game/data/number_forms.h"

namespace game {

std::string FormatNumber::GetNumberFormat(double number) const {
    return ShortNumberForm(number);
}

void FormatNumber::Awake() {
    // A second formatter removes only itself; its scene object stays.
    if (instance != nullptr && instance != this) {
        scene().Destroy(*this);
        return;
    }
    instance = this;
}

void FormatNumber::OnDestroy() {
    if (instance == this) instance = nullptr;
}

}  // namespace game
