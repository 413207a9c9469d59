// Car_Select: the garage. The player browses six cars and six hats, buys them with coins and
// equips one of each; the equipped car's bonuses feed the car statistics, and its model and hat
// are shown on the player's car. Opening and closing switches between the idle camera and the
// garage camera behind a one-second cover.
#pragma once

#include <array>
#include <string_view>
#include <vector>

#include "engine/object.h"
#include "engine/operations.h"
#include "engine/ref.h"
#include "engine/routine.h"
#include "game/garage/car_appearance.h"
#include "game/instance_component.h"

namespace game {

struct SaveData;

class Car_Select : public InstanceComponent<Car_Select> {
public:
    static constexpr std::string_view kTypeName = "Car_Select";
    static constexpr int kItemCount = 6;
    static constexpr float kCoverSeconds = 1.0f;

    // Ownership states of a car or hat in the record.
    static constexpr float kNotOwned = 0.0f;
    static constexpr float kOwned = 1.0f;
    static constexpr float kEquipped = 2.0f;

    // Fixed bonuses of each car, by index: attack, defense, health, bullets.
    struct CarBonus {
        float attack, defense, health, bullet;
    };
    static constexpr std::array<CarBonus, kItemCount> kCarBonuses{{
        {1.0f, 3.0f, 2.0f, 0.0f},
        {50.0f, 40.0f, 40.0f, 2.0f},
        {75.0f, 50.0f, 50.0f, 3.0f},
        {150.0f, 75.0f, 75.0f, 4.0f},
        {25.0f, 20.0f, 20.0f, 1.0f},
        {250.0f, 100.0f, 100.0f, 5.0f},
    }};

    using Group = std::vector<engine::Ref<engine::GameObject>>;

    // ---- fields set by the scene
    engine::Ref<engine::GameObject> acilisekrani;  // cover shown at every camera switch
    engine::Ref<engine::GameObject> camera;        // the idle run's camera object
    engine::Ref<engine::GameObject> Select_Cam;    // the garage camera object
    ModelList game_cars;                           // car models on the player's car
    ModelList game_hats;                           // hat models on the player's car
    ModelList cars;                                // car models in the garage view
    Group cars_uı;                                 // one information panel per car
    Group car1_ui_button, car2_ui_button, car3_ui_button, car4_ui_button, car5_ui_button, car6_ui_button;
    int which_cars = 0;   // the car being browsed
    bool which = true;    // the garage is closed
    int which_layer = 0;  // tab: 0 cars, 1 hats
    engine::Ref<engine::GameObject> Car_UI;
    engine::Ref<engine::GameObject> Hat_UI;
    bool isTransitioning = false;  // a camera switch is pending
    int hangi_gecis = 0;           // last toggle: 0 opening, 1 closing
    int tank_para = 0, traktor_para = 0, ucak_para = 0, motorcycle_para = 0, air_balloon_para = 0;

    float temporary_attack = 0.0f;
    float temporary_defense = 0.0f;
    float temporary_health = 0.0f;
    float temporary_bullet = 0.0f;

    ModelList hats;  // hat models in the garage view
    int which_hats = 0;
    Group hats_uı;
    Group hat1_ui_button, hat2_ui_button, hat3_ui_button, hat4_ui_button, hat5_ui_button, hat6_ui_button;
    int hat2para = 0, hat3para = 0, hat4para = 0, hat5para = 0, hat6para = 0;
    Group degistirmeler;  // tab markers: 0 cars, 1 hats
    Group garaj_ui;       // 0 and 1 shown outside the garage, 2 and 3 inside

    // ---- operations
    void Butun_Verileri_Tekrar_Guncelle();
    void CarsGuncelle(int index);
    void Game_Hats_Guncelle(int index);
    void Cars_Guncelle(int index);
    void Hats_Guncelle(int index);
    void Take_Top_Position_Of_Car();
    void Arttir();
    void Azalt();
    void Hat_Arttir();
    void Hat_Azalt();
    void See_Current_Hat();
    void Layer_Which(int layer);
    void Car_UI_Guncelle();
    void Hat_UI_Guncelle();
    void Car_select_tik();
    void GarageKapat();

    void Car2Buy() { BuyCar(2); }
    void Car3Buy() { BuyCar(3); }
    void Car4Buy() { BuyCar(4); }
    void Car5Buy() { BuyCar(5); }
    void Car6Buy() { BuyCar(6); }
    void Hat2Buy() { BuyHat(2); }
    void Hat3Buy() { BuyHat(3); }
    void Hat4Buy() { BuyHat(4); }
    void Hat5Buy() { BuyHat(5); }
    void Hat6Buy() { BuyHat(6); }
    void Car1_Kusan() { EquipCar(1); }
    void Car2_Kusan() { EquipCar(2); }
    void Car3_Kusan() { EquipCar(3); }
    void Car4_Kusan() { EquipCar(4); }
    void Car5_Kusan() { EquipCar(5); }
    void Car6_Kusan() { EquipCar(6); }
    void Hat1_Kusan() { EquipHat(1); }
    void Hat2_Kusan() { EquipHat(2); }
    void Hat3_Kusan() { EquipHat(3); }
    void Hat4_Kusan() { EquipHat(4); }
    void Hat5_Kusan() { EquipHat(5); }
    void Hat6_Kusan() { EquipHat(6); }

    // Buy or equip car / hat `number` (1 to 6); other numbers do nothing.
    void BuyCar(int number);
    void BuyHat(int number);
    void EquipCar(int number);
    void EquipHat(int number);

    // The price of car / hat `number` (2 to 6), 0 otherwise.
    int CarPrice(int number) const;
    int HatPrice(int number) const;

    void Start() override;
    void Update() override;

    static void RegisterOperations(engine::OperationBinder<Car_Select>& ops);

private:
    // One kind of item (cars or hats): where its states, index, prices and groups live.
    struct ItemKind;
    static const ItemKind kCars;
    static const ItemKind kHats;

    static SaveData* Record();
    void Buy(const ItemKind& kind, int number);
    void Equip(const ItemKind& kind, int number);
    void RefreshGroups(const ItemKind& kind);
    void ShowGarajUi(bool outside);
    engine::Routine AcilisEkraniNum();
};

}  // namespace game
