// OzellikClick: see the header.
#include "game/run/ozellik_click.h"

#include "engine/scene.h"
#include "game/run/automatic_attack.h"
#include "game/run/random_specials.h"
#include "game/run/zombie_manager.h"
#include "game/ui/ui_manager.h"

namespace game {

namespace {

// Turns a tap on a pickup into its grants. OnTap walks kFlags in table order, reads each flag
// through its member pointer and passes the set ones to Apply, which writes the value into the
// manager that uses it. Rows with an information number are also announced through RandomSpecials.
// The boosts written here last until RandomSpecials clears them when it places its next ordinary
// pickup.
constexpr float kNormalTimeScale = 1.0f;

// A later grant of the same kind overwrites an earlier one: values are set, not added.
constexpr OzellikFlag kFlags[] = {
    {"zombi_plus_2", &OzellikClick::zombi_plus_2, OzellikGrant::Zombies, 2, 0},
    {"zombi_plus_5", &OzellikClick::zombi_plus_5, OzellikGrant::Zombies, 5, 1},
    {"zombi_plus_10", &OzellikClick::zombi_plus_10, OzellikGrant::Zombies, 10, 2},
    {"coin_plus_50", &OzellikClick::coin_plus_50, OzellikGrant::Coin, 50, 3},
    {"coin_plus_100", &OzellikClick::coin_plus_100, OzellikGrant::Coin, 100, 4},
    {"coin_plus_200", &OzellikClick::coin_plus_200, OzellikGrant::Coin, 200, 5},
    {"rank_plus_200", &OzellikClick::rank_plus_200, OzellikGrant::Rank, 200, 6},
    {"rank_plus_500", &OzellikClick::rank_plus_500, OzellikGrant::Rank, 500, 7},
    {"rank_plus_1000", &OzellikClick::rank_plus_1000, OzellikGrant::Rank, 1000, 8},
    {"km_plus_1", &OzellikClick::km_plus_1, OzellikGrant::Km, 1, 9},
    {"km_plus_2", &OzellikClick::km_plus_2, OzellikGrant::Km, 2, 10},
    {"km_plus_3", &OzellikClick::km_plus_3, OzellikGrant::Km, 3, 11},
    {"bullet_plus_1", &OzellikClick::bullet_plus_1, OzellikGrant::Bullet, 1, 12},
    {"bullet_plus_3", &OzellikClick::bullet_plus_3, OzellikGrant::Bullet, 3, 13},
    {"bullet_plus_6", &OzellikClick::bullet_plus_6, OzellikGrant::Bullet, 6, 14},
    {"coin_multiple_2x", &OzellikClick::coin_multiple_2x, OzellikGrant::AdOffer, 0, kNoInformation},
    {"rehber_1", &OzellikClick::rehber_1, OzellikGrant::Guide, 50, 3},
};

// Each case checks its manager first, so a grant whose manager is absent in the scene does
// nothing.
void Apply(engine::Scene& scene, OzellikGrant grant, int value) {
    ZombieManager* zombies = ZombieManager::instance;
    switch (grant) {
        case OzellikGrant::Zombies:
            if (zombies) zombies->EkstraZombie(value);
            break;
        case OzellikGrant::Coin:
            if (zombies) zombies->extra_coin_from_click = value;
            break;
        case OzellikGrant::Rank:
            if (zombies) zombies->extra_rank_from_click = value;
            break;
        case OzellikGrant::Km:
            if (UIManager::instance) UIManager::instance->extra_km_from_click = value;
            break;
        case OzellikGrant::Bullet:
            if (AutomaticAttack::instance) AutomaticAttack::instance->extra_bullet_from_click = value;
            break;
        case OzellikGrant::AdOffer:
            if (RandomSpecials::instance) RandomSpecials::instance->Reklam_Ac();
            break;
        // Uses the same coin field as the Coin grants, so the two overwrite each other. Resetting
        // the time scale ends the tour's slow motion at the tap instead of after Rehber's own
        // wait.
        case OzellikGrant::Guide:
            if (zombies) zombies->extra_coin_from_click = value;
            scene.time().SetTimeScale(kNormalTimeScale);
            break;
    }
}

}  // namespace

// The span views a static array, so callers may keep it.
std::span<const OzellikFlag> OzellikFlags() {
    return kFlags;
}

void OzellikClick::Awake() {
    scene().Destroy(gameObject(), kLifetimeSeconds);
}

void OzellikClick::OnTap() {
    for (const OzellikFlag& row : kFlags) {
        if (!(this->*row.member)) continue;
        Apply(scene(), row.grant, row.value);
        // The advertisement offer has no text at this point; its line is shown by Reklam_Oduller
        // once the reward is given.
        if (row.which != kNoInformation && RandomSpecials::instance != nullptr) {
            // Has to be set before Information_Ac, whose routine looks the text up from it.
            RandomSpecials::instance->which = static_cast<float>(row.which);
            RandomSpecials::instance->Information_Ac();
        }
    }
    // Comes after the loop, so a pickup with several flags gives them all, and one with none still
    // disappears.
    scene().Destroy(gameObject());
}

}  // namespace game
