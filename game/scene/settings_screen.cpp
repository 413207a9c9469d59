// settings_screen: see the header.
#include "game/scene/settings_screen.h"

#include <string>

#include "engine/widgets.h"
#include "game/scene/ui_parts.h"

namespace game {
namespace {

using ui_parts::Place;

// Width of the camera row; the fallback panel is 1080 wide, so 40 stay free on each side.
constexpr float kPanelWidth = 1000.0f;

// The camera places relative to where the camera stands (local to its parent): angle 0 low and
// close behind, angle 1 the camera's own place, angle 2 high and far, looking down more.
struct AnglePlace {
    // Added to the camera's local position along the parent's axes, not turned with the camera.
    engine::Vec3 shift;
    // Positive pitch looks further down; it is applied on top of the camera's own rotation.
    engine::Vec3 extraPitchDegrees;
};
// The index is the angle number used in the button names, the handler names and camera_transforms.
// The loops below count to three by themselves, so a new entry means changing them as well.
constexpr AnglePlace kAnglePlaces[] = {
    {{0.0f, -3.0f, 4.0f}, {-10.0f, 0.0f, 0.0f}},
    {{0.0f, 0.0f, 0.0f}, {0.0f, 0.0f, 0.0f}},
    {{0.0f, 6.0f, -6.0f}, {15.0f, 0.0f, 0.0f}},
};

// A panel handed in by the caller wins, then the existing side panel; only when both are absent is
// a new one made on the canvas.
engine::GameObject& PanelFor(engine::Scene& scene, engine::GameObject& canvas, const SettingsParts& parts) {
    if (parts.panel != nullptr) return *parts.panel;
    if (engine::GameObject* side = scene.Find(kSettingsSidePanelPath)) return *side;
    return ui_parts::Panel(scene, canvas, "Settings", {{0.0f, 0.0f}, {1080.0f, 1560.0f}},
                           Look().settingsPanel)
        .gameObject();
}

void BuildSliders(engine::Scene& scene, engine::GameObject& panel, settings& component) {
    // The listeners hold this reference instead of the raw pointer and test it at each event, so a
    // slider moved when the component is gone does nothing.
    engine::Ref<settings> target(&component);
    engine::Slider& music =
        ui_parts::Slider(scene, panel, "MusicSlider", "Music",
                         {{0.0f, 260.0f}, {800.0f, 70.0f}, {0.5f, 0.0f}, {0.5f, 0.0f}}, 0.0f, 1.0f);
    // Slider events pass the value; the settings read it from the slider themselves.
    music.onValueChanged.AddListener([target](float) {
        if (settings* s = target.Get()) s->Guncelle();
    });
    engine::Slider& sound =
        ui_parts::Slider(scene, panel, "SoundSlider", "Sound",
                         {{0.0f, 430.0f}, {800.0f, 70.0f}, {0.5f, 0.0f}, {0.5f, 0.0f}}, 0.0f, 1.0f);
    sound.onValueChanged.AddListener([target](float) {
        if (settings* s = target.Get()) s->Guncelle_Sound();
    });
    // The update methods read the values through these pointers, so they must be set before the
    // first slider event.
    component.music_slider = &music;
    component.sound_slider = &sound;
}

void BuildAngleButtons(engine::Scene& scene, engine::GameObject& panel, settings& component) {
    engine::GameObject& row = ui_parts::Group(
        scene, panel, "CameraAngles", {{0.0f, 560.0f}, {kPanelWidth, 220.0f}, {0.5f, 0.0f}, {0.5f, 0.0f}});
    ui_parts::Label(scene, row, "Caption", "Camera",
                    {{0.0f, 0.0f}, {800.0f, 60.0f}, {0.5f, 0.0f}, {0.5f, 0.0f}}, Look().labelSize);
    // Emptied first so that position i always belongs to angle i, even if the interface is built
    // again.
    component.camera_angle_buttons.clear();
    for (int angle = 0; angle < 3; ++angle) {
        // Gives -320, 0 and 320; at a width of 280 the buttons stand 40 apart and reach from -460
        // to 460 within the row.
        const float x = (static_cast<float>(angle) - 1.0f) * 320.0f;
        // Names and handlers count from 0 but captions from 1: the first button is Angle0, shows
        // "1" and calls Camera_angle_0.
        engine::Button& button =
            ui_parts::Button(scene, row, "Angle" + std::to_string(angle), std::to_string(angle + 1),
                             {{x, 80.0f}, {280.0f, 130.0f}, {0.5f, 0.0f}, {0.5f, 0.0f}}, Look().settingsAngle,
                             &component, "Camera_angle_" + std::to_string(angle));
        auto& outline = button.gameObject().AddComponent<engine::Outline>();
        outline.effectColor = Look().outline;
        outline.effectDistance = {6.0f, -6.0f};
        // Off at first for all three, so no button shows an outline until its component is
        // enabled.
        outline.SetEnabled(false);
        component.camera_angle_buttons.emplace_back(&button);
    }
}

void BuildCredits(engine::Scene& scene, engine::GameObject& panel, settings& component) {
    ui_parts::Button(scene, panel, "CreditsButton", "Credits",
                     {{-230.0f, 860.0f}, {420.0f, 130.0f}, {0.5f, 0.0f}, {0.5f, 0.0f}}, Look().button,
                     &component, "Credits_Ac");
    ui_parts::Button(scene, panel, "PrivacyButton", "Privacy policy",
                     {{230.0f, 860.0f}, {420.0f, 130.0f}, {0.5f, 0.0f}, {0.5f, 0.0f}}, Look().button,
                     &component, "Privacy_Policy");

    // Made after the other controls so that it covers them. BuildSignIn and the modal list find it
    // by the name "Credits", so a rename must reach them too.
    engine::GameObject& credits =
        ui_parts::Panel(scene, panel, "Credits", {{0.0f, 0.0f}, {900.0f, 1100.0f}}, Look().settingsPanel)
            .gameObject();
    ui_parts::Label(scene, credits, "Title", "Credits",
                    {{0.0f, 40.0f}, {800.0f, 100.0f}, {0.5f, 0.0f}, {0.5f, 0.0f}}, Look().subtitleSize);
    ui_parts::Label(scene, credits, "Body",
                    "Zedroad\nGame design, code and art by the Zedroad team.\nIcons by Icons8.",
                    {{0.0f, 180.0f}, {800.0f, 500.0f}, {0.5f, 0.0f}, {0.5f, 0.0f}}, Look().labelSize,
                    engine::TextAnchor::UpperCenter);
    // Anchored to the panel's bottom edge: offsets -220 and -70 are 150 apart, which leaves 30
    // between two buttons 120 high.
    ui_parts::Button(scene, credits, "IconsButton", "Icons8",
                     {{0.0f, -220.0f}, {420.0f, 120.0f}, {0.5f, 1.0f}}, Look().button, &component,
                     "Icons8Url");
    ui_parts::Button(scene, credits, "Close", "Close", {{0.0f, -70.0f}, {420.0f, 120.0f}, {0.5f, 1.0f}},
                     Look().button, &component, "Credits_Kapa");
    component.credits_obj = &credits;
}

// Three places beside the camera, so they follow whatever carries it.
void BuildCameraPlaces(engine::Scene& scene, engine::GameObject* camera, settings& component) {
    // Without a camera the three places are still made, at the scene's root and around the origin,
    // so the list has an entry for each angle either way.
    component.camera_obj = camera;
    component.camera_transforms.clear();
    // The places share the camera's parent because the position and rotation copied from it are
    // local to that parent.
    engine::Transform* parent = camera != nullptr ? camera->transform().parent() : nullptr;
    const engine::Vec3 base = camera != nullptr ? camera->transform().localPosition() : engine::Vec3(0.0f);
    const engine::Quat turn =
        camera != nullptr ? camera->transform().localRotation() : engine::Quat(1, 0, 0, 0);
    for (int angle = 0; angle < 3; ++angle) {
        engine::GameObject& place = scene.CreateGameObject(
            "CameraAngle" + std::to_string(angle), parent != nullptr ? &parent->gameObject() : nullptr);
        const AnglePlace& shape = kAnglePlaces[angle];
        // For example, a camera at (0, 10, -12) gives (0, 7, -8), (0, 10, -12) and (0, 16, -18).
        place.transform().SetLocalPosition(base + shape.shift);
        // The extra pitch stands on the right, so it turns about the camera's own sideways axis: a
        // camera pitched 20 degrees down gives 10, 20 and 35.
        place.transform().SetLocalRotation(turn * engine::QuatFromEuler(shape.extraPitchDegrees));
        component.camera_transforms.emplace_back(&place);
    }
}

}  // namespace

void BuildSettingsInterface(engine::Scene& scene, engine::GameObject& canvas, settings& component,
                            const SettingsParts& parts) {
    engine::GameObject& panel = PanelFor(scene, canvas, parts);
    BuildSliders(scene, panel, component);
    BuildAngleButtons(scene, panel, component);
    BuildCredits(scene, panel, component);
    // The tag search is only a fallback and may find nothing; BuildCameraPlaces accepts null.
    engine::GameObject* camera = parts.camera != nullptr ? parts.camera : scene.FindWithTag("MainCamera");
    BuildCameraPlaces(scene, camera, component);
}

}  // namespace game
