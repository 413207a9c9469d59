// settings_screen: builds the settings panel's widgets and hands them to the settings component: the
// music and sound sliders (0..1), three camera-angle buttons with outlines, the credits panel,
// the privacy and credits link buttons, and the three camera places the angles move to.
#pragma once

#include <string_view>

#include "engine/object.h"
#include "engine/scene.h"
#include "game/account/settings.h"

namespace game {

// The main interface's settings side panel; the widgets go into it when it exists.
inline constexpr std::string_view kSettingsSidePanelPath = "Canvas/SidePanels/Settings";

struct SettingsParts {
    // Where the widgets go; null: the side panel above, or else a new panel "Canvas/Settings".
    engine::GameObject* panel = nullptr;
    // The camera the angles move; null: the object tagged "MainCamera" (none: no camera is moved).
    engine::GameObject* camera = nullptr;
};

// Call before scene.BeginPlay(), after the camera and the main interface exist. Children of the
// panel: "MusicSlider", "SoundSlider", "CameraAngles/Angle0".."Angle2", "CreditsButton",
// "PrivacyButton", "Credits" (with "Credits/IconsButton" and "Credits/Close"). The camera places
// "CameraAngle0".."CameraAngle2" sit beside the camera (same parent), place 1 where it stands.
void BuildSettingsInterface(engine::Scene& scene, engine::GameObject& canvas, settings& panel,
                            const SettingsParts& parts = {});

}  // namespace game
