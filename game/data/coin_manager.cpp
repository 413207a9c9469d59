// CoinManager: see the header.
#include "game/data/coin_manager.h"

#include "game/data/data_manager.h"
#include "game/ui/ui_manager.h"

namespace game {

void CoinManager::Start() {
    StartRoutine(WaitForDataAndStartUpdating());
}

engine::Routine CoinManager::WaitForDataAndStartUpdating() {
    for (;;) {
        // Without a data manager there is no record to wait for: no income is paid.
        if (DataManager::instance == nullptr) co_return;
        if (DataManager::instance->playerData) break;
        co_await engine::NextFrame{};
    }
    StartRoutine(UpdateCoinsEverySecond());
}

engine::Routine CoinManager::UpdateCoinsEverySecond() {
    for (;;) {
        // The display is refreshed first, so it shows the balance of the previous tick.
        if (UIManager::instance != nullptr) UIManager::instance->UIGuncelle();
        // Each tick reads the record held at that moment (a later load replaces it).
        if (SaveData* live = LiveRecord()) {
            SaveData& record = *live;
            float income = record.Car_Level * kCarLevelIncome;
            income = record.Coin_per_second + income;
            record.Coin = record.Coin + income;
        }
        co_await engine::WaitSeconds{kIncomeTickSeconds};
    }
}

}  // namespace game
