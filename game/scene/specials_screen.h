// specials_screen: builds the bonus pickups' part of the scene: the RandomSpecials and
// AdMobRewardedAd components, the information line, the advertisement offer panel (watch and
// close buttons), the advertisement overlay of the local stand-in, one pickup template per
// flag, and the two sets of spawn points on the road ahead of the car.
#pragma once

#include <string>

#include "engine/object.h"
#include "engine/scene.h"

namespace platform {
class LocalRewardedAds;
}

namespace game {

class AdMobRewardedAd;
class RandomSpecials;

struct SpecialsOptions {
    // Path of the player's car; the spawn points become its children so they stay ahead of it.
    // When no object has this path the object tagged "araba" is tried, then the scene root.
    std::string carPath = "Car";
};

struct SpecialsParts {
    RandomSpecials* randomSpecials = nullptr;
    AdMobRewardedAd* rewardedAd = nullptr;
    // The stand-in service, registered as the scene's RewardedAds; null when the scene already
    // had a RewardedAds service (tests' fakes).
    platform::LocalRewardedAds* localAds = nullptr;
    engine::GameObject* car = nullptr;  // where the spawn points hang; null: the scene root
    // The tutorial pickup (flag rehber_1), for the meteor of the guided tour; not in either list.
    engine::GameObject* guidePickup = nullptr;
};

// Builds the objects under `canvas` (widgets) and at the root (components, templates). Call
// before scene.BeginPlay(); the scene's RewardedAds service, if any, must be set before.
SpecialsParts BuildSpecials(engine::Scene& scene, engine::GameObject& canvas,
                            const SpecialsOptions& options = {});

}  // namespace game
