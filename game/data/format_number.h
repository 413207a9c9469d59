// FormatNumber: the scene's formatter of large values in the short number form shown on
// screen (one decimal and a thousands suffix: "1.5K", "2.0M", ... "Ae").
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "engine/component.h"

namespace game {

class FormatNumber : public engine::ComponentOf<FormatNumber> {
public:
    static constexpr std::string_view kTypeName = "FormatNumber";
    static inline FormatNumber* instance = nullptr;

    // Entry g - 1 is the suffix for 1000 to the power g.
    std::vector<std::string> numberFormats{"K", "M", "B", "T", "Aa", "Ab", "Ac", "Ad", "Ae"};

    // The short number form of `number` in the current culture; negative values give "0".
    std::string GetNumberFormat(double number) const;

    void Awake() override;
    void OnDestroy() override;
};

}  // namespace game
