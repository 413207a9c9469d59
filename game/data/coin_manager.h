// CoinManager: pays the passive income. Once the record is in place it refreshes the main
// display and adds Coin_per_second + Car_Level x 10 to the coins every second of game time.
#pragma once

#include <string_view>

#include "engine/component.h"
#include "engine/routine.h"

namespace game {

class CoinManager : public engine::ComponentOf<CoinManager> {
public:
    static constexpr std::string_view kTypeName = "CoinManager";
    static constexpr float kIncomeTickSeconds = 1.0f;
    static constexpr float kCarLevelIncome = 10.0f;

    void Start() override;

private:
    engine::Routine WaitForDataAndStartUpdating();
    engine::Routine UpdateCoinsEverySecond();
};

}  // namespace game
