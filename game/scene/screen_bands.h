// screen_bands: the horizontal bands of the 9:16 portrait screen that the interface and the
// world share, in pixels of the 1080x1920 reference canvas. The interface lays its bars and
// pages around the world band; the camera frames the car and the zombies ahead inside it.
#pragma once

namespace game::screen_bands {

constexpr float kReferenceWidth = 1080.0f;
constexpr float kReferenceHeight = 1920.0f;

// The top bar with the player's numbers, and the strip of side-menu entries below it.
constexpr float kTopBarHeight = 160.0f;
constexpr float kSideMenuTop = 170.0f;
constexpr float kSideMenuHeight = 110.0f;

// The world shows from below the side-menu strip down to the top of the upgrade pages; with
// the pages collapsed to their tab bar it reaches down to the tab bar.
constexpr float kWorldBandTop = kSideMenuTop + kSideMenuHeight;
constexpr float kUpgradePagesTop = 1000.0f;
constexpr float kTabBarHeight = 200.0f;
constexpr float kWorldBandBottomOpen = kUpgradePagesTop;
constexpr float kWorldBandBottomCollapsed = kReferenceHeight - kTabBarHeight;

}  // namespace game::screen_bands
