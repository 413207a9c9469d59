// UpgradeButtons: how the coin upgrade buttons answer the player. A button the balance (and the
// upgrade's cap) allows shows bright with a gold price; one it does not shows dim with a grey
// price; a purchase flashes its button and plays the click. Held by the UIManager, refreshed with
// the main display.
#pragma once

#include <vector>

#include "engine/math.h"
#include "engine/ref.h"
#include "engine/widgets.h"

namespace game {

struct SaveData;
enum class CoinUpgrade;

class UpgradeButtons {
public:
    static constexpr int kZombieLevel = -1;  // the row of the zombie-level upgrade
    static constexpr float kFlashSeconds = 0.3f;
    static constexpr engine::Color kAffordable{0.18f, 0.42f, 0.26f, 1.0f};
    static constexpr engine::Color kUnaffordable{0.17f, 0.18f, 0.22f, 1.0f};
    static constexpr engine::Color kFlash{0.95f, 0.85f, 0.35f, 1.0f};
    static constexpr engine::Color kAffordablePrice{1.0f, 0.85f, 0.3f, 1.0f};
    static constexpr engine::Color kUnaffordablePrice{0.55f, 0.55f, 0.6f, 1.0f};

    // One button: its picture, its price text and its upgrade (a CoinUpgrade, or kZombieLevel),
    // and the text of the value it raises, if it shows one.
    void Add(engine::Image* background, engine::Text* price, int upgrade, engine::Text* value = nullptr);
    // The value text of the button of `upgrade`; null when it has none.
    engine::Text* ValueOf(int upgrade) const;
    // Colors every button by whether the record can buy it now.
    void Refresh(const SaveData& record, std::size_t zombieTemplates);
    // The button of `upgrade` was bought: it flashes (and the click plays).
    void Bought(int upgrade);
    // Counts the flashes down; true when one ended (the colors are due again).
    bool Update(float deltaSeconds);

private:
    struct Entry {
        engine::Ref<engine::Image> background;
        engine::Ref<engine::Text> price;
        int upgrade = 0;
        engine::Ref<engine::Text> value;
        float flash = 0.0f;
        bool affordable = false;
    };
    void Paint(Entry& entry) const;
    std::vector<Entry> entries_;
};

}  // namespace game
