// settings: the settings panel. Music and sound sliders, three camera angles (each button with an
// outline marking the chosen one), the credits panel and two outside links. The volumes and the
// angle live in the player record, so they travel with the cloud save.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "engine/object.h"
#include "engine/operations.h"
#include "engine/ref.h"
#include "engine/widgets.h"
#include "game/instance_component.h"

namespace game {

class settings : public InstanceComponent<settings> {
public:
    static constexpr std::string_view kTypeName = "settings";
    static constexpr std::string_view kLinkFailedLog = "Link could not be opened: ";

    engine::Ref<engine::Slider> music_slider;
    engine::Ref<engine::Slider> sound_slider;
    engine::Ref<engine::GameObject> camera_obj;                      // moved by the chosen angle
    std::vector<engine::Ref<engine::GameObject>> camera_transforms;  // one place per angle, 0 to 2
    std::vector<engine::Ref<engine::Button>> camera_angle_buttons;   // each with an Outline
    engine::Ref<engine::GameObject> credits_obj;

    // Applies the record: sliders, camera angle, then the volumes.
    void Yukle();
    void Kaydet() {}

    // ---- bound to the panel's widgets
    void Guncelle();        // music slider changed
    void Guncelle_Sound();  // sound slider changed
    void Guncelle_Camera_Angle();
    void Camera_angle_0() { ChooseCameraAngle(0); }
    void Camera_angle_1() { ChooseCameraAngle(1); }
    void Camera_angle_2() { ChooseCameraAngle(2); }
    void Credits_Ac();
    void Credits_Kapa();
    void Privacy_Policy();
    void Icons8Url();

    void Start() override;

    static void RegisterOperations(engine::OperationBinder<settings>& ops);

private:
    void ChooseCameraAngle(int angle);
    void OpenLink(const std::string& url);
};

}  // namespace game
