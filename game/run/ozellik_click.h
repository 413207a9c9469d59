// OzellikClick: the component of every bonus pickup. Its flags, set per template, name the
// grants a tap gives; a pickup not tapped within 10 seconds of being placed removes itself.
#pragma once

#include <span>
#include <string_view>

#include "engine/component.h"
#include "engine/operations.h"

namespace game {

class OzellikClick : public engine::ComponentOf<OzellikClick> {
public:
    static constexpr std::string_view kTypeName = "OzellikClick";
    static constexpr float kLifetimeSeconds = 10.0f;

    bool zombi_plus_2 = false;
    bool zombi_plus_5 = false;
    bool zombi_plus_10 = false;
    bool coin_plus_50 = false;
    bool coin_plus_100 = false;
    bool coin_plus_200 = false;
    bool rank_plus_200 = false;
    bool rank_plus_500 = false;
    bool rank_plus_1000 = false;
    bool km_plus_1 = false;
    bool km_plus_2 = false;
    bool km_plus_3 = false;
    bool bullet_plus_1 = false;
    bool bullet_plus_3 = false;
    bool bullet_plus_6 = false;
    bool coin_multiple_2x = false;
    bool rehber_1 = false;

    // Grants every flag that is set, in the order above, then removes the pickup.
    void OnTap() override;
    void Awake() override;
};

enum class OzellikGrant { Zombies, Coin, Rank, Km, Bullet, AdOffer, Guide };

struct OzellikFlag {
    std::string_view name;
    bool OzellikClick::*member;
    OzellikGrant grant;
    int value;  // zombies added, or the boost value set
    int which;  // information text announced, or kNoInformation
};

inline constexpr int kNoInformation = -1;

// Every flag in the order a tap examines them, with what it grants.
std::span<const OzellikFlag> OzellikFlags();

}  // namespace game
