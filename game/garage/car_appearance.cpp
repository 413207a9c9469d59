// Car_Appearance: see the header.
#include "game/garage/car_appearance.h"

#include <cstddef>

#include "engine/transform.h"

namespace game {

// ---- model helpers

void ShowOnly(const ModelList& models, int index) {
    // Every live entry is hidden first, so at most one model is active afterwards and an unusable
    // index leaves none shown. Null entries are skipped.
    for (const auto& model : models)
        if (engine::GameObject* object = model.Get()) object->SetActive(false);
    // With six models, index 5 shows the last one, while -1 or 6 returns here with all of them
    // hidden.
    if (index < 0 || static_cast<std::size_t>(index) >= models.size()) return;
    if (engine::GameObject* chosen = models[static_cast<std::size_t>(index)].Get()) chosen->SetActive(true);
}

engine::GameObject* FindTopPosition(const ModelList& models) {
    for (const auto& model : models) {
        engine::GameObject* object = model.Get();
        // Hidden models are passed over, so the car has to be shown before a hat is placed on it.
        if (object == nullptr || !object->activeSelf()) continue;
        for (engine::Transform* child : object->transform().children())
            if (child->gameObject().alive() &&
                child->gameObject().CompareTag(Car_Appearance::kTopPositionTag))
                return &child->gameObject();
    }
    return nullptr;
}

bool PlaceOnTopPosition(engine::GameObject& hat, const ModelList& models) {
    engine::GameObject* anchor = FindTopPosition(models);
    if (anchor == nullptr) return false;
    // Only the position is copied, once, so the placement must be repeated after another car is
    // shown.
    hat.transform().SetPosition(anchor->transform().position());
    return true;
}

// ---- component

void Car_Appearance::Start() {
    // Shows the car alone; the hat waits for UploadApperanceHat or SetWhichHat.
    UploadApperance();
}

void Car_Appearance::UploadApperance() {
    ShowOnly(car_appearances, which_car);
}

void Car_Appearance::UploadApperanceHat() {
    ShowOnly(hat_appearances, which_hat);
    Set_Hat_pos();
}

void Car_Appearance::Set_Hat_pos() {
    // Applies the same range test as ShowOnly, which has already hidden every hat when the index
    // fails it.
    if (which_hat < 0 || static_cast<std::size_t>(which_hat) >= hat_appearances.size()) return;
    if (engine::GameObject* hat = hat_appearances[static_cast<std::size_t>(which_hat)].Get())
        PlaceOnTopPosition(*hat, car_appearances);
}

void Car_Appearance::SetWhichCar(int index) {
    which_car = index;
    UploadApperance();
}

// Call this after SetWhichCar, so that the hat is placed on the anchor of the new car.
void Car_Appearance::SetWhichHat(int index) {
    which_hat = index;
    UploadApperanceHat();
}

void Car_Appearance::RegisterOperations(engine::OperationBinder<Car_Appearance>& ops) {
    ops.Add("UploadApperance", &Car_Appearance::UploadApperance);
    ops.Add("UploadApperanceHat", &Car_Appearance::UploadApperanceHat);
    ops.Add("SetWhichCar", &Car_Appearance::SetWhichCar);
    ops.Add("SetWhichHat", &Car_Appearance::SetWhichHat);
    ops.Add("GetWhichCar", &Car_Appearance::GetWhichCar);
    ops.Add("GetWhichHat", &Car_Appearance::GetWhichHat);
}

}  // namespace game
