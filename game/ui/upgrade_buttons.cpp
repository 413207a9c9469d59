// UpgradeButtons: see the header.
#include "game/ui/upgrade_buttons.h"

#include "game/data/save_data.h"
#include "game/run/audio_manager.h"
#include "game/ui/economy.h"

namespace game {
namespace {

// Whether the purchase would go through now: tried on a copy of the record.
bool CanBuy(const SaveData& record, int upgrade, std::size_t zombieTemplates) {
    SaveData probe = record;
    // kZombieLevel is -1 and has its own buy function, so it must be caught before the cast below
    // treats the number as a CoinUpgrade.
    if (upgrade == UpgradeButtons::kZombieLevel) return BuyZombieLevel(probe, zombieTemplates);
    return BuyCoinUpgrade(probe, static_cast<CoinUpgrade>(upgrade));
}

}  // namespace

void UpgradeButtons::Add(engine::Image* background, engine::Text* price, int upgrade, engine::Text* value) {
    entries_.push_back({background, price, upgrade, value});
}

engine::Text* UpgradeButtons::ValueOf(int upgrade) const {
    // The first matching row decides, even when its value text is unset.
    for (const Entry& e : entries_)
        if (e.upgrade == upgrade) return e.value.Get();
    return nullptr;
}

void UpgradeButtons::Paint(Entry& e) const {
    // A running flash outranks affordability for the background, while the price color ignores the
    // flash. Unset widgets are skipped.
    if (engine::Image* image = e.background.Get())
        image->color = e.flash > 0.0f ? kFlash : e.affordable ? kAffordable : kUnaffordable;
    if (engine::Text* text = e.price.Get())
        text->color = e.affordable ? kAffordablePrice : kUnaffordablePrice;
}

void UpgradeButtons::Refresh(const SaveData& record, std::size_t zombieTemplates) {
    for (Entry& e : entries_) {
        // The result is stored because Paint also runs from Bought and Update, which have no
        // record to test against. A running flash is left alone.
        e.affordable = CanBuy(record, e.upgrade, zombieTemplates);
        Paint(e);
    }
}

void UpgradeButtons::Bought(int upgrade) {
    for (Entry& e : entries_)
        if (e.upgrade == upgrade) {
            e.flash = kFlashSeconds;
            Paint(e);
        }
    if (audioManager::instance != nullptr) audioManager::instance->Click_Calistir();
}

bool UpgradeButtons::Update(float deltaSeconds) {
    bool ended = false;
    for (Entry& e : entries_) {
        // Idle rows are skipped so that they neither repaint nor report an end. With steps of 0.2
        // s, a flash of 0.3 drops to about 0.1, then below zero, and only that second call returns
        // true.
        if (e.flash <= 0.0f) continue;
        e.flash -= deltaSeconds;
        if (e.flash <= 0.0f) {
            Paint(e);
            ended = true;
        }
    }
    return ended;
}

}  // namespace game
