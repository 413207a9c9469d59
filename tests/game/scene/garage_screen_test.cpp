// Tests of the garage builder: the content file and its errors, the wiring of every control to a
// garage operation, and a player buying and equipping through the built widgets.
#include "game/scene/garage_screen.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <memory>
#include <string>

#include "engine/camera.h"
#include "engine/operations.h"
#include "engine/scene.h"
#include "engine/widgets.h"
#include "game/data/data_manager.h"
#include "game/data/number_forms.h"
#include "game/data/save_data.h"

namespace game {
namespace {

// Follows the garage from its price file to a player using it: parsing and error messages first,
// then the widgets and models BuildGarage creates, then a purchase made by pressing the built
// buttons. This small valid file serves both halves: the error cases each spoil one passage of it,
// and the fixture builds its garage from it, so the prices in the later checks are known. The
// fixture prepares the scene, and each of its tests calls Build before touching a widget. State is
// then checked in the Car_Select fields, the player's record and the visibility of objects found
// by path.
constexpr std::string_view kValid = R"(
[cars]
names = ["A", "B", "C", "D", "E", "F"]
tank_para = 10
traktor_para = 20
ucak_para = 30
motorcycle_para = 40
air_balloon_para = 50
[hats]
names = ["a", "b", "c", "d", "e", "f"]
hat2para = 1
hat3para = 2
hat4para = 3
hat5para = 4
hat6para = 5
)";

// Replaces the first occurrence only. If the passage is absent, std::string::replace throws
// std::out_of_range, so an outdated case fails instead of testing the unchanged text.
std::string Replace(std::string text, const std::string& from, const std::string& to) {
    text.replace(text.find(from), from.size(), to);
    return text;
}

// ---- content

TEST(GarageContent, ShippedFileLoadsWithTheFirstCarInReachWithinMinutes) {
    const GarageContentResult loaded = LoadGarageContent(DefaultGarageContentPath());
    ASSERT_TRUE(loaded.ok) << loaded.error;
    constexpr float kStartIncome = 11.0f;  // coins per second of a new player
    int cheapest = loaded.content.carPrices[0], dearest = cheapest;
    for (int price : loaded.content.carPrices)
        cheapest = std::min(cheapest, price), dearest = std::max(dearest, price);
    // At 11 coins per second, 15 minutes bring 9,900 coins, so the cheapest car must cost less
    // than that.
    EXPECT_LT(cheapest / kStartIncome, 15 * 60.0f);
    // Ten hours at the starting income bring 396,000 coins, and the dearest car must cost more.
    EXPECT_GT(dearest / kStartIncome, 10 * 3600.0f);  // far beyond the start: it takes a grown income
}

TEST(GarageContent, ParsesPricesAndNamesInOrder) {
    const GarageContentResult parsed = ParseGarageContent(kValid, "test.toml");
    ASSERT_TRUE(parsed.ok) << parsed.error;
    // Five prices for six names, because the first car and the first hat are not sold. Price 0
    // therefore belongs to car 2, and price 3 to car 5.
    EXPECT_EQ(parsed.content.carPrices, (std::array<int, 5>{10, 20, 30, 40, 50}));
    EXPECT_EQ(parsed.content.hatPrices, (std::array<int, 5>{1, 2, 3, 4, 5}));
    EXPECT_EQ(parsed.content.carNames[5], "F");
    EXPECT_EQ(parsed.content.hatNames[0], "a");
}

TEST(GarageContent, ErrorsNameTheKeyAtFault) {
    const std::string valid(kValid);
    struct Case {
        std::string text;
        // Only a part of the message, so a case can leave out the file name or the wording it does
        // not care about.
        std::string expected;
    };
    // Both ends of the price range share one message: -3 is too low, and 16777217, which is 2^24 +
    // 1 and the first whole number a float cannot hold, is too high. Quoted and fractional prices
    // are refused as not whole, without conversion. The unclosed [cars header is checked only for
    // the file name, since the rest of that message is the syntax error's own.
    const Case cases[] = {
        {Replace(valid, "tank_para = 10\n", ""), "test.toml: cars.tank_para: missing"},
        {Replace(valid, "ucak_para = 30", "ucak_para = 1.5"), "cars.ucak_para: must be a whole number"},
        {Replace(valid, "hat4para = 3", "hat4para = -3"), "hats.hat4para: must be above 0"},
        {Replace(valid, "hat6para = 5", "hat6para = 16777217"), "hats.hat6para: must be above 0"},
        {Replace(valid, "tank_para = 10", "tank_para = \"10\""), "cars.tank_para: must be a whole number"},
        {Replace(valid, "\"E\", \"F\"", "\"E\""), "cars.names: must be a list of 6 texts"},
        {Replace(valid, "\"e\", \"f\"", "\"e\", 6"), "hats.names: must be a list of 6 texts"},
        {Replace(valid, "[hats]", "[hat]"), "test.toml: [hats]: missing"},
        {Replace(valid, "[cars]", "[cars"), "test.toml: "},
    };
    for (const Case& c : cases) {
        // Adds the expected text to any failure in this pass, which shows which case of the loop
        // broke.
        SCOPED_TRACE(c.expected);
        const GarageContentResult parsed = ParseGarageContent(c.text, "test.toml");
        EXPECT_FALSE(parsed.ok);
        EXPECT_NE(parsed.error.find(c.expected), std::string::npos) << parsed.error;
    }
}

TEST(GarageContent, MissingFileIsAnErrorValue) {
    const GarageContentResult loaded = LoadGarageContent("/nonexistent/garage.toml");
    EXPECT_FALSE(loaded.ok);
    EXPECT_NE(loaded.error.find("/nonexistent/garage.toml"), std::string::npos);
}

// ---- the built garage

class BuiltGarage : public ::testing::Test {
protected:
    // Prepares what BuildGarage needs but does not build yet, so that a test can still add
    // children to the car first.
    BuiltGarage() {
        auto& data = scene.CreateGameObject("DataManager").AddComponent<DataManager>();
        data.playerData = std::make_unique<SaveData>(NewPlayerSaveData());
        record = data.playerData.get();
        idleCamera = &scene.CreateGameObject("IdleCamera");
        // This camera is not passed to BuildGarage; the garage has to pick it up itself, and a
        // later test expects garage->camera to be this object.
        idleCamera->SetTag(engine::Camera::kMainCameraTag);
        idleCamera->AddComponent<engine::Camera>();
        garage = &scene.CreateGameObject("Managers").AddComponent<Car_Select>();
        canvas = &scene.CreateGameObject("Canvas");
        car = &scene.CreateGameObject("Car");
        car->transform().SetPosition({0.0f, 0.0f, 30.0f});
        content = ParseGarageContent(kValid, "test.toml").content;
    }
    // The garage is built before play begins, so its objects start together with the rest of the
    // scene; one frame then passes before the garage is told to refresh. Anything a test adds for
    // the builder to find must be in the scene before this call.
    void Build() {
        BuildGarage(scene, *canvas, *car, *garage, content);
        scene.BeginPlay();
        scene.Frame(0.1f);
        garage->Butun_Verileri_Tekrar_Guncelle();
    }
    // Presses a button the way a player would, and fails if the path finds nothing or the button
    // does not accept the press. A failed assertion leaves only this helper, so the test goes on;
    // the printed path tells which press failed.
    void Click(const std::string& path) {
        engine::GameObject* object = scene.Find(path);
        ASSERT_NE(object, nullptr) << path;
        ASSERT_TRUE(object->GetComponent<engine::Button>()->Click()) << path;
    }
    // An object that does not exist counts as not shown. Parents matter too: an active label
    // inside a closed page is not shown.
    bool Shown(const std::string& path) {
        engine::GameObject* object = scene.Find(path);
        return object != nullptr && object->activeInHierarchy();
    }

    engine::Scene scene;
    // Owned by the DataManager through playerData; this pointer holds only as long as that record
    // is not replaced.
    SaveData* record = nullptr;
    engine::GameObject* idleCamera = nullptr;
    Car_Select* garage = nullptr;
    engine::GameObject* canvas = nullptr;
    engine::GameObject* car = nullptr;
    GarageContent content;
};

TEST_F(BuiltGarage, EveryControlCallsAGarageOperation) {
    Build();
    int buttons = 0;
    // The true argument includes inactive objects; without it the buttons of the still closed
    // garage page would be left out.
    for (engine::Button* button : canvas->GetComponentsInChildren<engine::Button>(true)) {
        ASSERT_EQ(button->onClick.bindings().size(), 1u);
        const engine::Binding& binding = button->onClick.bindings()[0];
        EXPECT_EQ(binding.target.Get(), garage);
        // Operations are bound by name, so a misspelt one still compiles; looking it up in the
        // registry catches it here.
        EXPECT_TRUE(engine::OperationRegistry::Instance().Has("Car_Select", binding.operation))
            << binding.operation;
        ++buttons;
    }
    // open, close, 2 tabs, 4 arrows, see-current, 6 + 6 equip, 5 + 5 buy
    EXPECT_EQ(buttons, 31);
    // The first car and the first hat have one widget fewer than the others, in line with five buy
    // buttons for six items.
    EXPECT_EQ(garage->car1_ui_button.size(), 3u);
    EXPECT_EQ(garage->car6_ui_button.size(), 4u);
    EXPECT_EQ(garage->hat1_ui_button.size(), 3u);
    EXPECT_EQ(garage->hat2_ui_button.size(), 4u);
    EXPECT_EQ(garage->garaj_ui.size(), 4u);
    EXPECT_EQ(garage->degistirmeler.size(), 2u);
    EXPECT_EQ(garage->camera.Get(), idleCamera);
    EXPECT_EQ(garage->tank_para, 10);
    EXPECT_EQ(garage->hat6para, 5);
    // Car 3 takes the second price, traktor_para = 20, because car 1 has none. The caption must
    // use the grouped number form.
    const auto* caption = scene.Find("Canvas/Garage/Cars/Car3/Buy/Text")->GetComponent<engine::Text>();
    EXPECT_EQ(caption->text, GroupedIntegerForm(20.0f));
}

TEST_F(BuiltGarage, EveryCarModelHasAHatAnchorAndTheShowroomIsAwayFromTheRoad) {
    Build();
    ASSERT_EQ(garage->game_cars.size(), 6u);
    ASSERT_EQ(garage->cars.size(), 6u);
    ASSERT_EQ(garage->hats.size(), 6u);
    for (int i = 0; i < 6; ++i) {
        // Each model is searched in a list of its own, so an anchor on another model cannot make
        // up for a missing one.
        ModelList one{garage->game_cars[i]};
        garage->game_cars[i]->SetActive(true);
        EXPECT_NE(FindTopPosition(one), nullptr) << i;
        // Game models sit two levels below the car, inside a group object.
        EXPECT_EQ(garage->game_cars[i]->transform().parent()->parent(), &car->transform());
    }
    // The player's car stands at x = 0, so the showroom copies are more than 1000 units to the
    // side.
    EXPECT_GT(garage->cars[0]->transform().position().x, 1000.0f);
}

TEST_F(BuiltGarage, UsesTheModelsTheCarAlreadyCarries) {
    auto& models = scene.CreateGameObject("Models", car);
    auto& hats = scene.CreateGameObject("Hats", car);
    for (int i = 0; i < 6; ++i) {
        scene.CreateGameObject(std::to_string(i), &models);
        scene.CreateGameObject(std::to_string(i), &hats);
    }
    Build();
    // Still only the two groups made above: the builder took them over and added none of its own.
    EXPECT_EQ(car->transform().childCount(), 2u);
    // Models are taken in child order, so the index in the garage's list is the index under the
    // group.
    EXPECT_EQ(garage->game_cars[3].Get(), &models.transform().GetChild(3)->gameObject());
    EXPECT_EQ(garage->game_hats[5].Get(), &hats.transform().GetChild(5)->gameObject());
}

TEST_F(BuiltGarage, APlayerOpensBuysEquipsAndClosesThroughTheWidgets) {
    Build();
    EXPECT_TRUE(Shown("Canvas/GarageOpen"));
    EXPECT_FALSE(Shown("Canvas/Garage"));
    Click("Canvas/GarageOpen");
    scene.Frame(0.1f);
    EXPECT_TRUE(Shown("Canvas/Garage/Cars/Car1/Equipped"));
    EXPECT_TRUE(Shown("Canvas/GarageCover"));
    EXPECT_TRUE(Shown("Showroom/Camera"));
    EXPECT_FALSE(idleCamera->activeSelf());

    // Four steps lead from car 1 to car 5, which is not owned yet and so shows its buy button.
    for (int i = 0; i < 4; ++i) Click("Canvas/Garage/Cars/Next");
    EXPECT_TRUE(Shown("Canvas/Garage/Cars/Car5/Buy"));
    // Set right before the purchase, so the sum is exact: car 5 costs motorcycle_para = 40, and 45
    // coins leave 5.
    record->Coin = 45.0f;
    Click("Canvas/Garage/Cars/Car5/Buy");
    EXPECT_EQ(record->car5_save, 1.0f);
    EXPECT_EQ(record->Coin, 5.0f);
    // Buying only unlocks the car; equipping takes a second press. car_number counts from 0, so
    // car 5 is stored as 4, while car5_save counts from 1.
    Click("Canvas/Garage/Cars/Car5/Equip");
    EXPECT_EQ(record->car_number, 4.0f);
    EXPECT_TRUE(Shown("Canvas/Garage/Cars/Car5/Equipped"));
    EXPECT_TRUE(garage->game_cars[4]->activeSelf());
    ModelList equipped{garage->game_cars[4]};
    // The worn hat has to move to the anchor of the newly equipped car, not stay where the old
    // model carried it.
    EXPECT_EQ(garage->game_hats[0]->transform().position(),
              FindTopPosition(equipped)->transform().position());

    Click("Canvas/Garage/Tabs/Hats");
    EXPECT_TRUE(Shown("Canvas/Garage/Hats/Hat1/Equipped"));
    Click("Canvas/Garage/Hats/Next");
    EXPECT_TRUE(Shown("Canvas/Garage/Hats/Hat2/Buy"));
    // Stepping forward hides the previous hat, and changing the tab has hidden the whole car page.
    EXPECT_FALSE(Shown("Canvas/Garage/Hats/Hat1"));
    EXPECT_FALSE(Shown("Canvas/Garage/Cars"));

    // Two seconds of frames, after which the cover shown on opening must be gone; only then is the
    // garage closed.
    for (int i = 0; i < 20; ++i) scene.Frame(0.1f);
    EXPECT_FALSE(Shown("Canvas/GarageCover"));
    Click("Canvas/Garage/Close");
    scene.Frame(0.1f);
    EXPECT_FALSE(Shown("Canvas/Garage"));
    // Closing has to undo the camera change made on opening: the idle camera comes back and the
    // showroom's goes off.
    EXPECT_TRUE(idleCamera->activeSelf());
    EXPECT_FALSE(Shown("Showroom/Camera"));
}

TEST(BuildGarageFromFile, BuildsFromTheShippedContent) {
    engine::Scene scene;
    auto& garage = scene.CreateGameObject("Managers").AddComponent<Car_Select>();
    auto& canvas = scene.CreateGameObject("Canvas");
    auto& car = scene.CreateGameObject("Car");
    // Without a content argument BuildGarage reads the shipped file itself. Play never begins
    // here, so the price checked next must be set by the build alone.
    BuildGarage(scene, canvas, car, garage);
    EXPECT_EQ(garage.tank_para, LoadGarageContent(DefaultGarageContentPath()).content.carPrices[0]);
    EXPECT_NE(scene.Find("Canvas/Garage/Hats/Hat6/Buy"), nullptr);
}

}  // namespace
}  // namespace game
