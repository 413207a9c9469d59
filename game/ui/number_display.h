// NumberDisplay: the numbers of the main display written from the record: the top bar, the
// upgrade buttons' values and prices, the car's totals and the preview lines of the detail
// panels. A refresh (every second and after every kill) writes some ninety numbers and few of
// them change: one whose values, form and culture are those of its last write, and whose label
// still shows that text, is not formatted again. After a purchase the bought value counts up to
// its new one on screen. Held by the UIManager, whose widgets it writes.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "engine/ref.h"
#include "engine/widgets.h"

namespace game {

struct SaveData;
class UIManager;

class NumberDisplay {
public:
    static constexpr float kCountUpSeconds = 0.4f;

    void Refresh(const UIManager& ui, const SaveData& record);
    // The main number shown by `label` counts from the value it showed before its last change up
    // to its current one, over kCountUpSeconds of real time; the refresh itself wrote the final
    // text, which the count replaces from the next Update on. Nothing when `label` is not one.
    void CountUp(engine::Text* label);
    // Moves the counts on by `realSeconds` and writes their texts.
    void Update(float realSeconds);

private:
    // What a refreshed number last wrote.
    struct ShownNumber {
        std::uint32_t first = 0, second = 0;  // the values' bits
        int form = -1;
        const void* culture = nullptr;
        std::string text;
        const engine::Text* label = nullptr;  // only to find the number again, never read
        float previous = 0.0f;                // the value before the last change
        const char* prefix = "";
        const char* suffix = "";
    };
    // A number counting up on screen.
    struct Count {
        engine::Ref<engine::Text> label;
        std::size_t slot = 0;  // in shownMain_
        float from = 0.0f;
        float to = 0.0f;
        float elapsed = 0.0f;
    };

    void RefreshMainNumbers(const UIManager& ui, const SaveData& record);
    void RefreshPreviewLines(const UIManager& ui, const SaveData& record);
    // Writes prefix + first in its form + suffix, or with `two` the preview form
    // "first->second", unless `shown` says the label already shows it.
    static void PutNumber(ShownNumber& shown, const engine::Ref<engine::Text>& widget, int form, float first,
                          float second, bool two, const char* prefix = "", const char* suffix = "");

    std::vector<ShownNumber> shownMain_;     // main numbers, then the car's totals
    std::vector<ShownNumber> shownPreview_;  // preview lines
    std::vector<Count> counts_;
};

}  // namespace game
