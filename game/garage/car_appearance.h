// Car_Appearance: shows one chosen car model and hat on a car object (the opponent car of a
// versus battle), with the hat placed on the model's "top_pos" point. Also the two small model
// helpers the garage shares with it.
#pragma once

#include <string_view>
#include <vector>

#include "engine/component.h"
#include "engine/object.h"
#include "engine/operations.h"
#include "engine/ref.h"

namespace game {

using ModelList = std::vector<engine::Ref<engine::GameObject>>;

// Hides every live entry of the list and shows the one at the index (none when out of range).
void ShowOnly(const ModelList& models, int index);

// The direct child tagged "top_pos" of the first shown model that has one, or null.
engine::GameObject* FindTopPosition(const ModelList& models);

// Moves the object to the hat anchor of the first shown model that has one; false when none.
bool PlaceOnTopPosition(engine::GameObject& hat, const ModelList& models);

class Car_Appearance : public engine::ComponentOf<Car_Appearance> {
public:
    static constexpr std::string_view kTypeName = "Car_Appearance";
    static constexpr std::string_view kTopPositionTag = "top_pos";

    ModelList car_appearances;
    ModelList hat_appearances;

    void Start() override;

    void UploadApperance();
    void UploadApperanceHat();
    void SetWhichCar(int index);
    void SetWhichHat(int index);
    int GetWhichCar() const { return which_car; }
    int GetWhichHat() const { return which_hat; }

    static void RegisterOperations(engine::OperationBinder<Car_Appearance>& ops);

private:
    void Set_Hat_pos();

    int which_car = 0;
    int which_hat = 0;
};

}  // namespace game
