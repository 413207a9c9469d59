// Tests of the garage: buying against the exact price, equipping (states, index, bonuses, the
// model and hat on the player's car), the widget groups, browsing, tabs, opening and closing
// with the cover, the cameras and the orbit switch, and the back key.
#include "game/garage/car_select.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/input.h"
#include "engine/operations.h"
#include "engine/scene.h"
#include "game/data/data_manager.h"
#include "game/data/save_data.h"
#include "game/run/camera_rotation.h"
#include "garage_test_scene.h"

namespace game {
namespace {

using Group = Car_Select::Group;
// Drives Car_Select through a complete small garage: a fresh player record, one row of cars and
// hats on the player's car, another in the showroom, the item panels, and two cameras. Tests
// change the record directly, call the garage's methods or run frames, then compare the record,
// the bonuses and the active objects. The garage changes some things at once and leaves others to
// the next frame, so the frame counts matter. A step of 0.125 s is exact in binary, so six frames
// make exactly 0.75 s.
constexpr float kFrame = 0.125f;

class GarageTest : public ::testing::Test {
protected:
    GarageTest() {
        auto& data = scene.CreateGameObject("DataManager").AddComponent<DataManager>();
        data.playerData = std::make_unique<SaveData>(NewPlayerSaveData());
        // The data manager owns the record; this pointer only borrows it. It stays valid as long
        // as playerData isn't replaced, and writes through it are what the garage sees.
        record = data.playerData.get();

        idleCamera = &scene.CreateGameObject("IdleCamera");
        orbit = &idleCamera->AddComponent<CameraRotation>();

        auto& garageObject = scene.CreateGameObject("Garage");
        garage = &garageObject.AddComponent<Car_Select>();
        auto& playerCar = scene.CreateGameObject("PlayerCar");
        playerCar.transform().SetPosition({0.0f, 0.0f, 12.0f});
        garage->game_cars = gametest::MakeModels(scene, playerCar, "Car", true);
        garage->game_hats = gametest::MakeModels(scene, playerCar, "Hat", false);
        auto& showroom = scene.CreateGameObject("Showroom");
        // The showroom stands 500 units away from the player's car, so a hat placed on the wrong
        // row of cars can't match the expected position.
        showroom.transform().SetPosition({500.0f, 0.0f, 0.0f});
        garage->cars = gametest::MakeModels(scene, showroom, "Car", true);
        garage->hats = gametest::MakeModels(scene, showroom, "Hat", false);

        auto& canvas = scene.CreateGameObject("Canvas");
        garage->cars_uı = gametest::MakeModels(scene, canvas, "CarPanel", false);
        garage->hats_uı = gametest::MakeModels(scene, canvas, "HatPanel", false);
        Group* carGroups[] = {&garage->car1_ui_button, &garage->car2_ui_button, &garage->car3_ui_button,
                              &garage->car4_ui_button, &garage->car5_ui_button, &garage->car6_ui_button};
        Group* hatGroups[] = {&garage->hat1_ui_button, &garage->hat2_ui_button, &garage->hat3_ui_button,
                              &garage->hat4_ui_button, &garage->hat5_ui_button, &garage->hat6_ui_button};
        // Item 1 gets three entries and the others four, because the first item has no buy entry.
        // With four, the order is buy, owned mark, equip control, equipped mark; with three, the
        // same order starts at the owned mark.
        for (int i = 0; i < 6; ++i) {
            *carGroups[i] = gametest::MakeModels(scene, *garage->cars_uı[i], "Entry", false, i == 0 ? 3 : 4);
            *hatGroups[i] = gametest::MakeModels(scene, *garage->hats_uı[i], "Entry", false, i == 0 ? 3 : 4);
        }
        garage->Car_UI = &scene.CreateGameObject("CarTab", &canvas);
        garage->Hat_UI = &scene.CreateGameObject("HatTab", &canvas);
        garage->degistirmeler = gametest::MakeModels(scene, canvas, "Marker", false, 2);
        garage->garaj_ui = gametest::MakeModels(scene, canvas, "GarajUi", false, 4);
        garage->acilisekrani = &scene.CreateGameObject("Cover", &canvas);
        garage->camera = idleCamera;
        garage->Select_Cam = &scene.CreateGameObject("GarageCamera");

        // No two prices are equal, so charging for the wrong item would leave a different coin
        // balance.
        garage->tank_para = 100;
        garage->traktor_para = 200;
        garage->ucak_para = 300;
        garage->motorcycle_para = 400;
        garage->air_balloon_para = 500;
        garage->hat2para = 20;
        garage->hat3para = 30;
        garage->hat4para = 40;
        garage->hat5para = 50;
        garage->hat6para = 60;

        // All lists and references must be set before this point, since the start already selects
        // the models, panels and entries to show.
        scene.BeginPlay();
        scene.Frame(kFrame);
    }

    // Looks the method up by its registered name, so a missing registration fails here too. A
    // fatal assertion leaves only this helper, so the calling test carries on after a failure.
    void Call(const std::string& operation) {
        const auto result = engine::OperationRegistry::Instance().Call(*garage, operation, {});
        ASSERT_TRUE(result.ok) << operation << ": " << result.error;
    }
    void Frames(int count) {
        for (int i = 0; i < count; ++i) scene.Frame(kFrame);
    }
    // Which entries of a group are shown, e.g. "1001".
    static std::string Shown(const Group& group) {
        // Builds one digit per entry in list order, so a failed comparison shows the state of the
        // whole group at once.
        std::string shown;
        for (const auto& entry : group) shown += entry->activeSelf() ? '1' : '0';
        return shown;
    }
    static int OnlyShown(const ModelList& models) {
        // Gives -1 when nothing is shown and -2 when more than one is, so comparing with an index
        // also checks that the rest are hidden.
        int shown = -1;
        for (std::size_t i = 0; i < models.size(); ++i)
            if (models[i]->activeSelf()) shown = shown == -1 ? static_cast<int>(i) : -2;
        return shown;
    }
    bool Shown(const engine::Ref<engine::GameObject>& object) const { return object->activeSelf(); }

    engine::Scene scene;
    SaveData* record = nullptr;
    engine::GameObject* idleCamera = nullptr;
    CameraRotation* orbit = nullptr;
    Car_Select* garage = nullptr;
};

// ---- bonuses and the record

TEST_F(GarageTest, BonusesStayZeroUntilTheRecordIsApplied) {
    // Running frames alone must not fill the bonuses; the values below appear only after the
    // explicit update call, and are those of car 1.
    Frames(4);
    EXPECT_EQ(garage->temporary_attack, 0.0f);
    EXPECT_EQ(garage->temporary_defense, 0.0f);
    EXPECT_EQ(garage->temporary_health, 0.0f);
    EXPECT_EQ(garage->temporary_bullet, 0.0f);
    garage->Butun_Verileri_Tekrar_Guncelle();
    EXPECT_EQ(garage->temporary_attack, 1.0f);
    EXPECT_EQ(garage->temporary_defense, 3.0f);
    EXPECT_EQ(garage->temporary_health, 2.0f);
    EXPECT_EQ(garage->temporary_bullet, 0.0f);
}

TEST_F(GarageTest, StartShowsTheFirstCarAndHatAndTheOutsideEntries) {
    EXPECT_EQ(OnlyShown(garage->cars), 0);
    EXPECT_EQ(OnlyShown(garage->cars_uı), 0);
    EXPECT_EQ(OnlyShown(garage->hats), 0);
    // The first two entries belong to the closed garage and the last two to the open one, so
    // opening turns this into 0011.
    EXPECT_EQ(Shown(garage->garaj_ui), "1100");
    EXPECT_FALSE(Shown(garage->acilisekrani));
    EXPECT_FALSE(Shown(garage->Select_Cam));
    EXPECT_TRUE(Shown(garage->camera));
    // True means closed: the flag turns false on opening and true again on closing.
    EXPECT_TRUE(garage->which);
}

TEST_F(GarageTest, FreshPlayerSeesCarOneEquippedAndOnlyTheBuyEntryOfTheOthers) {
    garage->Butun_Verileri_Tekrar_Guncelle();
    // Reads as owned mark on, equip control off, equipped mark on.
    EXPECT_EQ(Shown(garage->car1_ui_button), "101");
    for (const Group* group : {&garage->car2_ui_button, &garage->car3_ui_button, &garage->car4_ui_button,
                               &garage->car5_ui_button, &garage->car6_ui_button})
        EXPECT_EQ(Shown(*group), "1000");
    EXPECT_EQ(OnlyShown(garage->game_cars), 0);
    EXPECT_EQ(OnlyShown(garage->game_hats), 0);
}

// ---- buying

TEST_F(GarageTest, BuyingNeedsMoreThanThePriceAndAnUnownedItem) {
    struct Case {
        const char* name;
        const char* buy;  // operation, called by name as a button would
        // A pointer to member lets each row of the table name the record field that its purchase
        // should change.
        float SaveData::*state;
        // 0 is not owned, 1 is owned and 2 is equipped. Only an item at 0 can be bought.
        float stateBefore;
        float coin;
        float stateAfter;
        float coinAfter;
    };
    // The coins must exceed the price: 100 coins don't buy the item costing 100, while 100.5 do
    // and leave 0.5. The fractions used are exact in a float, so the balances can be compared
    // without a tolerance.
    const Case cases[] = {
        {"car exactly the price", "Car2Buy", &SaveData::car2_save, 0, 100.0f, 0, 100.0f},
        {"car a fraction above", "Car2Buy", &SaveData::car2_save, 0, 100.5f, 1, 0.5f},
        {"last car", "Car6Buy", &SaveData::car6_save, 0, 1234.25f, 1, 734.25f},
        {"car short", "Car4Buy", &SaveData::car4_save, 0, 299.0f, 0, 299.0f},
        {"car already owned", "Car3Buy", &SaveData::car3_save, 1, 1000.0f, 1, 1000.0f},
        {"car in use", "Car5Buy", &SaveData::car5_save, 2, 1000.0f, 2, 1000.0f},
        {"hat exactly the price", "Hat3Buy", &SaveData::hat3_save, 0, 30.0f, 0, 30.0f},
        {"hat above", "Hat6Buy", &SaveData::hat6_save, 0, 61.0f, 1, 1.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The record is shared by all cases, so each one first sets its own item state and coins
        // again.
        record->*c.state = c.stateBefore;
        record->Coin = c.coin;
        Call(c.buy);
        EXPECT_EQ(record->*c.state, c.stateAfter);
        EXPECT_EQ(record->Coin, c.coinAfter);
    }
}

TEST_F(GarageTest, BuyingShowsTheOwnedMarkAndTheEquipControl) {
    garage->Butun_Verileri_Tekrar_Guncelle();
    record->Coin = 1000.0f;
    garage->Car3Buy();
    // The buy entry goes away, and the owned mark and equip control appear. Buying alone doesn't
    // equip the car.
    EXPECT_EQ(Shown(garage->car3_ui_button), "0110");
    garage->Car3_Kusan();
    EXPECT_EQ(Shown(garage->car3_ui_button), "0101");
    // Equipping car 3 puts car 1 back to merely owned, so its group changes from 101 to 110
    // without a separate update call.
    EXPECT_EQ(Shown(garage->car1_ui_button), "110");
}

// ---- equipping

TEST_F(GarageTest, EquippingCarFourWhileCarTwoIsEquipped) {
    record->car1_save = 1;
    record->car2_save = 2;
    // The record counts cars from zero, so 1 stands for car 2 and the 3 expected below for car 4.
    record->car_number = 1;
    record->car4_save = 1;
    garage->Car4_Kusan();
    EXPECT_EQ(record->car1_save, 1.0f);
    // Only the car that was equipped drops from 2 to 1. Car 3 was not owned and has to stay at 0
    // rather than be raised to owned.
    EXPECT_EQ(record->car2_save, 1.0f);
    EXPECT_EQ(record->car3_save, 0.0f);
    EXPECT_EQ(record->car4_save, 2.0f);
    EXPECT_EQ(record->car_number, 3.0f);
    EXPECT_EQ(garage->temporary_attack, 150.0f);
    EXPECT_EQ(garage->temporary_defense, 75.0f);
    EXPECT_EQ(garage->temporary_health, 75.0f);
    EXPECT_EQ(garage->temporary_bullet, 4.0f);
    EXPECT_EQ(OnlyShown(garage->game_cars), 3);
}

TEST_F(GarageTest, EquippingMovesTheMarkTheModelAndTheBonuses) {
    garage->Butun_Verileri_Tekrar_Guncelle();
    const char* equip[] = {"Car1_Kusan", "Car2_Kusan", "Car3_Kusan",
                           "Car4_Kusan", "Car5_Kusan", "Car6_Kusan"};
    float SaveData::*states[] = {&SaveData::car1_save, &SaveData::car2_save, &SaveData::car3_save,
                                 &SaveData::car4_save, &SaveData::car5_save, &SaveData::car6_save};
    for (float SaveData::*state : states) record->*state = 1;
    // Visits each index once and never steps to a neighbour, so code that only clears the mark of
    // an adjacent car would fail.
    for (int car : {5, 2, 0, 4, 1, 3}) {
        SCOPED_TRACE(testing::Message() << "car index " << car);
        Call(equip[car]);
        for (int other = 0; other < 6; ++other) EXPECT_EQ(record->*states[other], other == car ? 2.0f : 1.0f);
        // Compares with the garage's own table, so this checks that the right row is used. The
        // literal numbers for car 4 are checked in the test above.
        const auto& bonus = Car_Select::kCarBonuses[car];
        EXPECT_EQ(garage->temporary_attack, bonus.attack);
        EXPECT_EQ(garage->temporary_defense, bonus.defense);
        EXPECT_EQ(garage->temporary_health, bonus.health);
        EXPECT_EQ(garage->temporary_bullet, bonus.bullet);
        EXPECT_EQ(OnlyShown(garage->game_cars), car);
    }
}

TEST_F(GarageTest, TheHatFollowsTheNewCarsTopPosition) {
    garage->Butun_Verileri_Tekrar_Guncelle();
    record->hat3_save = 1;
    garage->Hat3_Kusan();
    EXPECT_EQ(record->hat_number, 2.0f);
    EXPECT_EQ(record->hat1_save, 1.0f);
    EXPECT_EQ(OnlyShown(garage->game_hats), 2);
    // Car index 0 has its anchor at height 1, so the hat goes to (0, 1, 12) on the player's car.
    EXPECT_EQ(garage->game_hats[2]->transform().position(), gametest::TopOf(garage->game_cars, 0));
    record->car5_save = 1;
    garage->Car5_Kusan();
    // No hat method is called in between: equipping the car must itself move the hat, here up to
    // height 3 for car index 4.
    EXPECT_EQ(garage->game_hats[2]->transform().position(), gametest::TopOf(garage->game_cars, 4));
    EXPECT_EQ(OnlyShown(garage->game_hats), 2);
}

// ---- browsing and tabs

TEST_F(GarageTest, BrowsingStopsAtTheEnds) {
    garage->Azalt();
    EXPECT_EQ(garage->which_cars, 0);
    // Eight steps from 0 would reach 8, but the index has to stop at 5, the last item, without
    // wrapping round.
    for (int i = 0; i < 8; ++i) garage->Arttir();
    EXPECT_EQ(garage->which_cars, 5);
    EXPECT_EQ(OnlyShown(garage->cars), 5);
    EXPECT_EQ(OnlyShown(garage->cars_uı), 5);
    // Browsing cars also carries the shown hat along, here to the anchor of car 5 at height 3.5.
    EXPECT_EQ(garage->hats[0]->transform().position(), gametest::TopOf(garage->cars, 5));

    garage->Hat_Azalt();
    EXPECT_EQ(garage->which_hats, 0);
    for (int i = 0; i < 8; ++i) garage->Hat_Arttir();
    EXPECT_EQ(garage->which_hats, 5);
    EXPECT_EQ(OnlyShown(garage->hats), 5);
    EXPECT_EQ(OnlyShown(garage->hats_uı), 5);
    // One step back from the end must give 4 at once, which shows that the extra steps forward
    // were not counted.
    garage->Hat_Azalt();
    EXPECT_EQ(garage->which_hats, 4);
}

TEST_F(GarageTest, SeeCurrentHatShowsTheEquippedItemsWithoutMovingTheBrowsing) {
    record->car_number = 3;
    record->hat_number = 4;
    // Moves the browsing to car 1 while the record says car 3 is equipped, so the two indices can
    // be told apart below.
    garage->Arttir();
    garage->See_Current_Hat();
    EXPECT_EQ(OnlyShown(garage->cars), 3);
    EXPECT_EQ(OnlyShown(garage->hats), 4);
    EXPECT_EQ(OnlyShown(garage->hats_uı), 0);  // the browsed hat's panel
    EXPECT_EQ(garage->which_cars, 1);
}

TEST_F(GarageTest, TabsSwitchPanelsAndMarkers) {
    record->hat2_save = 1;
    garage->Layer_Which(1);
    EXPECT_EQ(Shown(garage->degistirmeler), "01");
    EXPECT_FALSE(Shown(garage->Car_UI));
    EXPECT_TRUE(Shown(garage->Hat_UI));
    // hat2_save was written straight to the record, so this group is right only if switching the
    // tab refreshes it.
    EXPECT_EQ(Shown(garage->hat2_ui_button), "0110");
    // There are two tabs, 0 and 1. Any other number has to leave the markers as they were.
    garage->Layer_Which(7);
    EXPECT_EQ(Shown(garage->degistirmeler), "01");
    garage->Layer_Which(0);
    EXPECT_EQ(Shown(garage->degistirmeler), "10");
    EXPECT_TRUE(Shown(garage->Car_UI));
    EXPECT_FALSE(Shown(garage->Hat_UI));
}

// ---- opening and closing

TEST_F(GarageTest, OpeningAndClosingSwitchCamerasBehindTheCover) {
    garage->Car_select_tik();
    // The flags, the orbit and the entries change within the call itself; the cover and the
    // cameras follow in the next frame.
    EXPECT_FALSE(garage->which);
    // 0 marks a switch into the garage and 1 a switch back out.
    EXPECT_EQ(garage->hangi_gecis, 0);
    EXPECT_FALSE(orbit->isTurnActive);
    EXPECT_EQ(Shown(garage->garaj_ui), "0011");
    Frames(1);
    EXPECT_FALSE(garage->isTransitioning);
    EXPECT_TRUE(Shown(garage->acilisekrani));
    EXPECT_FALSE(Shown(garage->camera));
    EXPECT_TRUE(Shown(garage->Select_Cam));
    Frames(6);  // 0.75 s
    EXPECT_TRUE(Shown(garage->acilisekrani));
    // Nine frames after the cover appeared, 1.125 s have passed. The cover must therefore last
    // longer than 0.75 s but be gone by then.
    Frames(3);
    EXPECT_FALSE(Shown(garage->acilisekrani));

    garage->Car_select_tik();
    EXPECT_TRUE(garage->which);
    EXPECT_EQ(garage->hangi_gecis, 1);
    EXPECT_EQ(Shown(garage->garaj_ui), "1100");
    Frames(1);
    EXPECT_TRUE(Shown(garage->acilisekrani));
    EXPECT_TRUE(Shown(garage->camera));
    EXPECT_FALSE(Shown(garage->Select_Cam));
    EXPECT_TRUE(orbit->isTurnActive);
}

TEST_F(GarageTest, TheBackKeyClosesAnOpenGarage) {
    garage->Car_select_tik();
    Frames(2);
    // No key release follows, so the key counts as held in every later frame of this test.
    scene.input().KeyDown(engine::KeyCode::Escape);
    Frames(1);
    EXPECT_TRUE(garage->which);
    EXPECT_EQ(garage->hangi_gecis, 1);
    Frames(3);  // still held: a closed garage ignores it
    EXPECT_TRUE(garage->which);
    EXPECT_TRUE(Shown(garage->camera));
    EXPECT_TRUE(orbit->isTurnActive);
}

TEST_F(GarageTest, TheBackKeyBeforeAnyUseOpensThenClosesAgain) {
    scene.input().KeyDown(engine::KeyCode::Escape);
    // The key stays down for all five frames: the first opens the garage, the second closes it,
    // and the last three must change nothing.
    Frames(1);
    EXPECT_FALSE(garage->which);
    EXPECT_EQ(garage->hangi_gecis, 0);
    Frames(1);
    EXPECT_TRUE(garage->which);
    EXPECT_EQ(garage->hangi_gecis, 1);
    Frames(3);
    EXPECT_TRUE(garage->which);
}

TEST_F(GarageTest, ClosingForABattleKeepsTheToggleState) {
    garage->Car_select_tik();
    Frames(1);
    garage->GarageKapat();
    // No frame runs after GarageKapat, so the cameras and the cover must have switched inside the
    // call.
    EXPECT_TRUE(Shown(garage->camera));
    EXPECT_FALSE(Shown(garage->Select_Cam));
    EXPECT_TRUE(Shown(garage->acilisekrani));
    // The flag, the direction, the orbit and the entries all keep their open-garage values; only
    // the cameras and the cover go back.
    EXPECT_FALSE(garage->which);
    EXPECT_EQ(garage->hangi_gecis, 0);
    EXPECT_FALSE(orbit->isTurnActive);
    EXPECT_EQ(Shown(garage->garaj_ui), "0011");
}

}  // namespace
}  // namespace game
