// settings: see the header.
#include "game/account/settings.h"

#include <cstddef>
#include <string>

#include "engine/application.h"
#include "engine/log.h"
#include "engine/scene.h"
#include "game/config/config.h"
#include "game/data/data_manager.h"
#include "game/data/save_data.h"
#include "game/run/audio_manager.h"

namespace game {
namespace {

// Moves values between the live player record and the panel. A slider or angle button writes the
// record first and then has the sound or camera follow it, while Yukle goes the other way and sets
// the widgets from the record. Each of these paths asks for LiveRecord() anew and does nothing
// while there is no record. Storing the record is not part of any path here: a change stays in the
// live record.
void ApplyVolumes() {
    if (audioManager::instance != nullptr) audioManager::instance->SesAyarla();
}

// Stores the slider's value as one of the record's volumes and applies the volumes.
void TakeVolume(const engine::Ref<engine::Slider>& slider, float SaveData::*volume) {
    SaveData* record = LiveRecord();
    const engine::Slider* source = slider.Get();
    if (record == nullptr || source == nullptr) return;
    // The member pointer lets one routine serve both volumes. The value is stored as the slider
    // gives it, without clamping, so the slider's own limits set the range.
    record->*volume = source->value();
    // SesAyarla takes no volume as an argument, so the record has to be written before this call.
    ApplyVolumes();
}

void SetOutlined(const engine::Ref<engine::Button>& button, bool outlined) {
    if (engine::Button* b = button.Get())
        if (auto* outline = b->gameObject().GetComponent<engine::Outline>()) outline->SetEnabled(outlined);
}

}  // namespace

// ---- lifecycle

void settings::Start() {
    if (engine::GameObject* credits = credits_obj.Get()) credits->SetActive(false);
}

void settings::Yukle() {
    const SaveData* record = LiveRecord();
    if (record == nullptr) return;
    // The silent setter matters: a notifying one would run the slider's bound handler and write
    // back into the record that is being read.
    if (engine::Slider* slider = music_slider.Get()) slider->SetValueWithoutNotify(record->music_volume);
    if (engine::Slider* slider = sound_slider.Get()) slider->SetValueWithoutNotify(record->sound_volume);
    Guncelle_Camera_Angle();
    ApplyVolumes();
}

// ---- volumes

void settings::Guncelle() {
    TakeVolume(music_slider, &SaveData::music_volume);
}

void settings::Guncelle_Sound() {
    TakeVolume(sound_slider, &SaveData::sound_volume);
}

// ---- camera angle

void settings::Guncelle_Camera_Angle() {
    const SaveData* record = LiveRecord();
    if (record == nullptr) return;
    // Clearing every outline first leaves at most one button marked, and none when the stored
    // angle has no button.
    for (const auto& button : camera_angle_buttons) SetOutlined(button, false);
    const int angle = record->camera_angle;
    if (angle < 0) return;
    const auto index = static_cast<std::size_t>(angle);
    // Camera places and buttons are checked against their own lists. With three places and two
    // buttons, angle 2 moves the camera but marks nothing.
    if (index < camera_transforms.size()) {
        engine::GameObject* camera = camera_obj.Get();
        const engine::GameObject* place = camera_transforms[index].Get();
        if (camera != nullptr && place != nullptr) {
            camera->transform().SetPosition(place->transform().position());
            camera->transform().SetRotation(place->transform().rotation());
        }
    }
    if (index < camera_angle_buttons.size()) SetOutlined(camera_angle_buttons[index], true);
}

void settings::ChooseCameraAngle(int angle) {
    SaveData* record = LiveRecord();
    if (record == nullptr) return;
    // The angle is stored unchecked; the range is tested when Guncelle_Camera_Angle reads it back.
    record->camera_angle = angle;
    Guncelle_Camera_Angle();
}

// ---- credits and links

void settings::Credits_Ac() {
    if (engine::GameObject* credits = credits_obj.Get()) credits->SetActive(true);
}

void settings::Credits_Kapa() {
    if (engine::GameObject* credits = credits_obj.Get()) credits->SetActive(false);
}

void settings::Privacy_Policy() {
    if (const Config* config = scene().GetService<Config>()) OpenLink(config->privacyPolicyUrl);
}

void settings::Icons8Url() {
    if (const Config* config = scene().GetService<Config>()) OpenLink(config->creditsUrl);
}

void settings::OpenLink(const std::string& url) {
    const engine::OpenUrlResult opened = engine::Application::OpenURL(url);
    // A failed open is only logged, and the panel carries on.
    if (!opened.ok) engine::Log::Warning(std::string(kLinkFailedLog) + opened.error);
}

void settings::RegisterOperations(engine::OperationBinder<settings>& ops) {
    // Each operation name is a separate string, so renaming a method does not rename its
    // operation.
    ops.Add("Yukle", &settings::Yukle);
    ops.Add("Kaydet", &settings::Kaydet);
    ops.Add("Guncelle", &settings::Guncelle);
    ops.Add("Guncelle_Sound", &settings::Guncelle_Sound);
    ops.Add("Guncelle_Camera_Angle", &settings::Guncelle_Camera_Angle);
    ops.Add("Camera_angle_0", &settings::Camera_angle_0);
    ops.Add("Camera_angle_1", &settings::Camera_angle_1);
    ops.Add("Camera_angle_2", &settings::Camera_angle_2);
    ops.Add("Credits_Ac", &settings::Credits_Ac);
    ops.Add("Credits_Kapa", &settings::Credits_Kapa);
    ops.Add("Privacy_Policy", &settings::Privacy_Policy);
    ops.Add("Icons8Url", &settings::Icons8Url);
}

}  // namespace game
