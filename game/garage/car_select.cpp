// Car_Select: see the header.
#include "game/garage/car_select.h"

#include <cstddef>

#include "engine/input.h"
#include "engine/scene.h"
#include "game/data/data_manager.h"
#include "game/data/save_data.h"
#include "game/run/camera_rotation.h"
#include "game/ui/ui_manager.h"

namespace game {

// ---- item tables

struct Car_Select::ItemKind {
    // The member pointers let Buy, Equip and RefreshGroups serve cars and hats with the same code.
    // Position i in each array belongs to item i + 1.
    std::array<float SaveData::*, kItemCount> states;  // ownership state of item 1 to 6
    float SaveData::*number;                           // equipped index
    // Entry 0 is null and must not be dereferenced, which is why the price lookups and Buy reject
    // numbers below 2.
    std::array<int Car_Select::*, kItemCount> prices;  // item 1 has none
    std::array<Group Car_Select::*, kItemCount> groups;
};

// The three arrays must keep the same order: position 1 ties car2_save, tank_para and
// car2_ui_button together as car 2.
const Car_Select::ItemKind Car_Select::kCars{
    {&SaveData::car1_save, &SaveData::car2_save, &SaveData::car3_save, &SaveData::car4_save,
     &SaveData::car5_save, &SaveData::car6_save},
    &SaveData::car_number,
    {nullptr, &Car_Select::tank_para, &Car_Select::traktor_para, &Car_Select::ucak_para,
     &Car_Select::motorcycle_para, &Car_Select::air_balloon_para},
    {&Car_Select::car1_ui_button, &Car_Select::car2_ui_button, &Car_Select::car3_ui_button,
     &Car_Select::car4_ui_button, &Car_Select::car5_ui_button, &Car_Select::car6_ui_button},
};

// Follows the same layout as kCars, so hat 2 is position 1 in each array and a reordered entry
// would charge or mark the wrong hat.
const Car_Select::ItemKind Car_Select::kHats{
    {&SaveData::hat1_save, &SaveData::hat2_save, &SaveData::hat3_save, &SaveData::hat4_save,
     &SaveData::hat5_save, &SaveData::hat6_save},
    &SaveData::hat_number,
    {nullptr, &Car_Select::hat2para, &Car_Select::hat3para, &Car_Select::hat4para, &Car_Select::hat5para,
     &Car_Select::hat6para},
    {&Car_Select::hat1_ui_button, &Car_Select::hat2_ui_button, &Car_Select::hat3_ui_button,
     &Car_Select::hat4_ui_button, &Car_Select::hat5_ui_button, &Car_Select::hat6_ui_button},
};

namespace {

// Used for equipping, where item 1 is valid; buying has its own lower limit of 2.
bool IsItemNumber(int number) {
    return number >= 1 && number <= Car_Select::kItemCount;
}

void SetShown(const engine::Ref<engine::GameObject>& ref, bool shown) {
    if (engine::GameObject* object = ref.Get()) object->SetActive(shown);
}

// Shows or hides the group's entries; entries the group lacks are skipped.
void SetGroup(const Car_Select::Group& group, std::initializer_list<bool> shown) {
    std::size_t i = 0;
    for (bool entry : shown) {
        // A group of two entries given three flags takes the first two and stops. Entries beyond
        // the flags keep their current visibility.
        if (i >= group.size()) return;
        SetShown(group[i++], entry);
    }
}

void RequestSave() {
    // Without a DataManager no save is requested and the change stays in the live record.
    if (DataManager::instance != nullptr) DataManager::instance->Kaydet();
}

void RefreshStatistics() {
    if (UIManager::instance != nullptr) UIManager::instance->UIGuncelle();
}

void SetOrbit(bool allowed) {
    if (CameraRotation::instance != nullptr) CameraRotation::instance->isTurnActive = allowed;
}

}  // namespace

SaveData* Car_Select::Record() {
    // The result can be null, so public operations test it before they use the record or call
    // Equip.
    return LiveRecord();
}

int Car_Select::CarPrice(int number) const {
    // The range test comes before the member pointer is followed, because prices[0] is null.
    // Number 2 reads prices[1], which is tank_para.
    return number >= 2 && number <= kItemCount ? this->*kCars.prices[number - 1] : 0;
}

int Car_Select::HatPrice(int number) const {
    return number >= 2 && number <= kItemCount ? this->*kHats.prices[number - 1] : 0;
}

// ---- start and the record

void Car_Select::Start() {
    // Start sets up the closed garage at the first car and hat without reading the record. The
    // equipped items and their bonuses come in through Butun_Verileri_Tekrar_Guncelle or the equip
    // operations.
    which_cars = 0;
    which_hats = 0;
    which_layer = 0;
    temporary_attack = temporary_defense = temporary_health = temporary_bullet = 0.0f;
    which = true;
    // The car goes first, because Hats_Guncelle places the hat on whichever garage car is active.
    Cars_Guncelle(0);
    Hats_Guncelle(0);
    ShowGarajUi(true);
    SetShown(acilisekrani, false);
    SetShown(Select_Cam, false);
    SetShown(camera, true);
}

void Car_Select::Butun_Verileri_Tekrar_Guncelle() {
    SaveData* record = Record();
    if (record == nullptr) return;
    Car_UI_Guncelle();
    // Applies the current tab again, which also refreshes the widget groups of that tab.
    Layer_Which(which_layer);
    // The record holds indexes as floats, hence the casts. The car must be shown before the hat,
    // whose position is taken from the active car model.
    CarsGuncelle(static_cast<int>(record->car_number));
    Game_Hats_Guncelle(static_cast<int>(record->hat_number));
}

// ---- showing models

void Car_Select::CarsGuncelle(int index) {
    ShowOnly(game_cars, index);
    // An index outside 0 to 5 leaves the previous bonuses in place. Index 1, for example, gives
    // attack 50, defense 40, health 40 and 2 bullets.
    if (index >= 0 && index < kItemCount) {
        const CarBonus& bonus = kCarBonuses[static_cast<std::size_t>(index)];
        temporary_attack = bonus.attack;
        temporary_defense = bonus.defense;
        temporary_health = bonus.health;
        temporary_bullet = bonus.bullet;
    }
    // Comes after the bonuses are stored, so the statistics are refreshed with the new car's
    // values already in the fields.
    RefreshStatistics();
}

void Car_Select::Game_Hats_Guncelle(int index) {
    ShowOnly(game_hats, index);
    // ShowOnly has already hidden all hats for such an index, so there is nothing to place.
    if (index < 0 || static_cast<std::size_t>(index) >= game_hats.size()) return;
    if (engine::GameObject* hat = game_hats[static_cast<std::size_t>(index)].Get())
        PlaceOnTopPosition(*hat, game_cars);
}

void Car_Select::Cars_Guncelle(int index) {
    ShowOnly(cars, index);
    // Group and ModelList are the same vector type, so the information panels can go through
    // ShowOnly like the models.
    ShowOnly(cars_uı, index);
}

void Car_Select::Hats_Guncelle(int index) {
    ShowOnly(hats, index);
    // Must follow ShowOnly, since only an active hat gets moved.
    Take_Top_Position_Of_Car();
    ShowOnly(hats_uı, which_hats);
}

void Car_Select::Take_Top_Position_Of_Car() {
    // After ShowOnly at most one hat is active, so looking for the active one finds the hat to
    // move without needing its index.
    for (const auto& ref : hats)
        if (engine::GameObject* hat = ref.Get(); hat != nullptr && hat->activeSelf())
            PlaceOnTopPosition(*hat, cars);
}

// ---- browsing and tabs

void Car_Select::Arttir() {
    // Browsing stops at the last car instead of wrapping: with six cars, which_cars stays at 5.
    // The cast to int makes the limit -1 for an empty list, where an unsigned size would wrap to a
    // huge number.
    if (which_cars < static_cast<int>(cars.size()) - 1) ++which_cars;
    Cars_Guncelle(which_cars);
    // The hat is placed again because the newly shown car has its own anchor.
    Hats_Guncelle(which_hats);
}

void Car_Select::Azalt() {
    // Stops at the first car, so the index cannot become negative here.
    if (which_cars > 0) --which_cars;
    Cars_Guncelle(which_cars);
    Hats_Guncelle(which_hats);
}

// The browsed car stays as it is, so only the hat is switched and placed on the car already shown.
void Car_Select::Hat_Arttir() {
    if (which_hats < static_cast<int>(hats.size()) - 1) ++which_hats;
    Hats_Guncelle(which_hats);
    Hat_UI_Guncelle();
}

void Car_Select::Hat_Azalt() {
    if (which_hats > 0) --which_hats;
    Hats_Guncelle(which_hats);
    Hat_UI_Guncelle();
}

// Shows the equipped pair in the garage view but leaves which_cars and which_hats alone, so the
// next browsing step continues from the browsed index.
void Car_Select::See_Current_Hat() {
    SaveData* record = Record();
    if (record == nullptr) return;
    Cars_Guncelle(static_cast<int>(record->car_number));
    Hats_Guncelle(static_cast<int>(record->hat_number));
}

void Car_Select::Layer_Which(int layer) {
    which_layer = layer;
    // Another number is remembered in which_layer but changes nothing on screen.
    if (layer != 0 && layer != 1) return;
    const bool hatTab = layer == 1;
    // Each marker is checked for separately, so a list with one marker or none still lets the
    // panels switch.
    if (!degistirmeler.empty()) SetShown(degistirmeler[0], !hatTab);
    if (degistirmeler.size() > 1) SetShown(degistirmeler[1], hatTab);
    SetShown(Car_UI, !hatTab);
    SetShown(Hat_UI, hatTab);
    if (hatTab)
        Hat_UI_Guncelle();
    else
        Car_UI_Guncelle();
}

// ---- widget groups

void Car_Select::Car_UI_Guncelle() {
    RefreshGroups(kCars);
}

void Car_Select::Hat_UI_Guncelle() {
    RefreshGroups(kHats);
}

// Brings the widgets of all six items in line with the record. It only reads the record, so it has
// to run after a purchase or equip has written the new state.
void Car_Select::RefreshGroups(const ItemKind& kind) {
    const SaveData* record = Record();
    if (record == nullptr) return;
    for (int i = 0; i < kItemCount; ++i) {
        // The states are compared exactly, which works because 0, 1 and 2 are exact as floats. Any
        // other value matches no branch and leaves the group as it was.
        const float state = record->*kind.states[static_cast<std::size_t>(i)];
        const Group& group = this->*kind.groups[static_cast<std::size_t>(i)];
        if (i == 0) {  // the first item is always owned: owned mark, equip control, equipped mark
            if (state == kOwned)
                SetGroup(group, {true, true, false});
            else if (state == kEquipped)
                SetGroup(group, {true, false, true});
            continue;
        }
        // Entry 0 shows only while the item is not owned, entry 1 once it is owned, entry 2 while
        // it is owned but not equipped, and entry 3 while it is equipped.
        if (state == kNotOwned)
            SetGroup(group, {true, false, false, false});
        else if (state == kOwned)
            SetGroup(group, {false, true, true, false});
        else if (state == kEquipped)
            SetGroup(group, {false, true, false, true});
    }
}

// ---- buying and equipping

void Car_Select::BuyCar(int number) {
    Buy(kCars, number);
}

void Car_Select::BuyHat(int number) {
    Buy(kHats, number);
}

// All checks come before the first write, so a refused purchase leaves both coins and state
// untouched.
void Car_Select::Buy(const ItemKind& kind, int number) {
    SaveData* record = Record();
    // Number 1 is refused because the first item has no price pointer to follow.
    if (record == nullptr || number < 2 || number > kItemCount) return;
    // A reference into the live record, so assigning to it below changes the record itself.
    float& state = record->*kind.states[static_cast<std::size_t>(number - 1)];
    // Stops a second charge for an owned item and keeps an equipped one from dropping back to
    // owned.
    if (state != kNotOwned) return;
    const float price = static_cast<float>(this->*kind.prices[static_cast<std::size_t>(number - 1)]);
    // For a price of 500, a balance of 501 buys the item and leaves 1 coin. The negated form also
    // refuses a not-a-number balance.
    if (!(record->Coin > price)) return;  // an equal balance is not enough
    record->Coin -= price;
    // Buying does not equip; that takes a separate EquipCar or EquipHat call.
    state = kOwned;
    // Requested once coins and state have both changed, so the save covers the two together.
    RequestSave();
    RefreshGroups(kind);
}

// Expects the caller to have checked that the record exists and that number is 1 to 6; neither is
// tested here.
void Car_Select::Equip(const ItemKind& kind, int number) {
    SaveData& record = *Record();
    for (int other = 1; other <= kItemCount; ++other) {
        float& state = record.*kind.states[static_cast<std::size_t>(other - 1)];
        // Takes the equipped mark off the other items while unowned ones stay at 0. With states 1,
        // 2, 0 for the first three, equipping item 1 gives 2, 1, 0.
        if (other != number && state >= kOwned) state = kOwned;
    }
    // The record stores a zero-based index, so item 3 is written as 2.
    record.*kind.number = static_cast<float>(number - 1);
    record.*kind.states[static_cast<std::size_t>(number - 1)] = kEquipped;
    RequestSave();
}

void Car_Select::EquipCar(int number) {
    SaveData* record = Record();
    if (record == nullptr || !IsItemNumber(number)) return;
    Equip(kCars, number);
    CarsGuncelle(number - 1);
    Car_UI_Guncelle();
    // Comes after CarsGuncelle has shown the new car, because the hat is positioned from that
    // car's anchor.
    Game_Hats_Guncelle(static_cast<int>(record->hat_number));
}

void Car_Select::EquipHat(int number) {
    SaveData* record = Record();
    if (record == nullptr || !IsItemNumber(number)) return;
    Equip(kHats, number);
    Hat_UI_Guncelle();
    Game_Hats_Guncelle(number - 1);
    // The equipped car is unchanged; this call sets its bonuses again and refreshes the
    // statistics.
    CarsGuncelle(static_cast<int>(record->car_number));
}

// ---- opening and closing

void Car_Select::ShowGarajUi(bool outside) {
    // When outside is true, entries 0 and 1 show and 2 and 3 hide; false reverses that. Entries
    // from 4 on are not touched.
    for (std::size_t i = 0; i < garaj_ui.size() && i < 4; ++i) SetShown(garaj_ui[i], (i < 2) == outside);
}

// Switches the interface and the orbit at once but only requests the camera change, which the next
// Update carries out through isTransitioning and hangi_gecis.
void Car_Select::Car_select_tik() {
    if (which) {
        ShowGarajUi(false);
        hangi_gecis = 0;
        SetOrbit(false);
    } else {
        ShowGarajUi(true);
        hangi_gecis = 1;
        SetOrbit(true);
    }
    isTransitioning = true;
    // Flipped last, because the branch above needs the state from before the toggle.
    which = !which;
}

void Car_Select::Update() {
    if (isTransitioning) {
        StartRoutine(AcilisEkraniNum());
        if (hangi_gecis == 0) {
            // The old camera object is switched off before the new one goes on, so this switch
            // does not have both active together.
            SetShown(camera, false);
            SetShown(Select_Cam, true);
        } else if (hangi_gecis == 1) {
            SetShown(Select_Cam, false);
            SetShown(camera, true);
        }
        // Clearing the request makes the cover and the camera switch run once per toggle rather
        // than every frame.
        isTransitioning = false;
    }
    if (hangi_gecis == 0 && scene().input().GetKey(engine::KeyCode::Escape)) Car_select_tik();
}

void Car_Select::GarageKapat() {
    StartRoutine(AcilisEkraniNum());
    SetShown(Select_Cam, false);
    SetShown(camera, true);
    // Drops a switch still waiting for Update; a pending opening would otherwise bring the garage
    // camera back.
    isTransitioning = false;
}

engine::Routine Car_Select::AcilisEkraniNum() {
    SetShown(acilisekrani, true);
    // The routine is suspended here instead of blocking, so the game keeps running while the cover
    // is up.
    co_await engine::WaitSeconds{kCoverSeconds};
    SetShown(acilisekrani, false);
}

// ---- operations

void Car_Select::RegisterOperations(engine::OperationBinder<Car_Select>& ops) {
    // The names are bound to member functions here. Buying and equipping are offered through the
    // wrappers without arguments, one per item, and BuyCar, BuyHat, EquipCar and EquipHat are not
    // registered themselves. Item 1 has no buying entry, only an equipping one.
    ops.Add("Butun_Verileri_Tekrar_Guncelle", &Car_Select::Butun_Verileri_Tekrar_Guncelle);
    ops.Add("CarsGuncelle", &Car_Select::CarsGuncelle);
    ops.Add("Game_Hats_Guncelle", &Car_Select::Game_Hats_Guncelle);
    ops.Add("Cars_Guncelle", &Car_Select::Cars_Guncelle);
    ops.Add("Hats_Guncelle", &Car_Select::Hats_Guncelle);
    ops.Add("Take_Top_Position_Of_Car", &Car_Select::Take_Top_Position_Of_Car);
    ops.Add("Arttir", &Car_Select::Arttir);
    ops.Add("Azalt", &Car_Select::Azalt);
    ops.Add("Hat_Arttir", &Car_Select::Hat_Arttir);
    ops.Add("Hat_Azalt", &Car_Select::Hat_Azalt);
    ops.Add("See_Current_Hat", &Car_Select::See_Current_Hat);
    ops.Add("Layer_Which", &Car_Select::Layer_Which);
    ops.Add("Car_UI_Guncelle", &Car_Select::Car_UI_Guncelle);
    ops.Add("Hat_UI_Guncelle", &Car_Select::Hat_UI_Guncelle);
    ops.Add("Car_select_tik", &Car_Select::Car_select_tik);
    ops.Add("GarageKapat", &Car_Select::GarageKapat);
    ops.Add("Car2Buy", &Car_Select::Car2Buy);
    ops.Add("Car3Buy", &Car_Select::Car3Buy);
    ops.Add("Car4Buy", &Car_Select::Car4Buy);
    ops.Add("Car5Buy", &Car_Select::Car5Buy);
    ops.Add("Car6Buy", &Car_Select::Car6Buy);
    ops.Add("Hat2Buy", &Car_Select::Hat2Buy);
    ops.Add("Hat3Buy", &Car_Select::Hat3Buy);
    ops.Add("Hat4Buy", &Car_Select::Hat4Buy);
    ops.Add("Hat5Buy", &Car_Select::Hat5Buy);
    ops.Add("Hat6Buy", &Car_Select::Hat6Buy);
    ops.Add("Car1_Kusan", &Car_Select::Car1_Kusan);
    ops.Add("Car2_Kusan", &Car_Select::Car2_Kusan);
    ops.Add("Car3_Kusan", &Car_Select::Car3_Kusan);
    ops.Add("Car4_Kusan", &Car_Select::Car4_Kusan);
    ops.Add("Car5_Kusan", &Car_Select::Car5_Kusan);
    ops.Add("Car6_Kusan", &Car_Select::Car6_Kusan);
    ops.Add("Hat1_Kusan", &Car_Select::Hat1_Kusan);
    ops.Add("Hat2_Kusan", &Car_Select::Hat2_Kusan);
    ops.Add("Hat3_Kusan", &Car_Select::Hat3_Kusan);
    ops.Add("Hat4_Kusan", &Car_Select::Hat4_Kusan);
    ops.Add("Hat5_Kusan", &Car_Select::Hat5_Kusan);
    ops.Add("Hat6_Kusan", &Car_Select::Hat6_Kusan);
}

}  // namespace game
