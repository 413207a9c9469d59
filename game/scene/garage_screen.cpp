// garage_screen: see the header.
#include "game/scene/garage_screen.h"

#include <toml++/toml.h>

#include <cstddef>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "engine/camera.h"
#include "engine/log.h"
#include "engine/widgets.h"
#include "game/config/content_dir.h"
#include "game/config/toml_file.h"
#include "game/data/number_forms.h"
#include "game/scene/screen_bands.h"
#include "game/scene/ui_parts.h"
#include "game/ui/ui_manager.h"

namespace game {

// ---- content

namespace {

// Turns the garage's TOML content into prices and names, then builds the models, showroom and
// widgets that a Car_Select works on. Parsing checks everything before any scene object is made,
// and the first error ends it. BuildGarage then stores the prices, finds or creates the two rows
// of models, copies them into the showroom and builds the panels. Widgets reach Car_Select in two
// ways: presses call its operations by name, and the built objects are appended to its lists,
// where the position in the list is the meaning. The order of the building calls therefore
// matters.
constexpr std::int64_t kMaxPrice = 16777216;  // balances are 32-bit floats, exact up to here

// Entry i is the price of car i + 2, since the first car is not sold. The key, the field pointer
// and the price array share this index, so these lists must keep the same order.
constexpr std::array<std::string_view, 5> kCarPriceKeys{"tank_para", "traktor_para", "ucak_para",
                                                        "motorcycle_para", "air_balloon_para"};
constexpr std::array<std::string_view, 5> kHatPriceKeys{"hat2para", "hat3para", "hat4para", "hat5para",
                                                        "hat6para"};
// Pointers to members let BuildGarage copy the prices in a loop; entry 0 pairs the key tank_para
// with the field tank_para.
constexpr std::array<int Car_Select::*, 5> kCarPriceFields{
    &Car_Select::tank_para, &Car_Select::traktor_para, &Car_Select::ucak_para, &Car_Select::motorcycle_para,
    &Car_Select::air_balloon_para};
constexpr std::array<int Car_Select::*, 5> kHatPriceFields{&Car_Select::hat2para, &Car_Select::hat3para,
                                                           &Car_Select::hat4para, &Car_Select::hat5para,
                                                           &Car_Select::hat6para};

// Gives texts such as "garage.toml: cars.tank_para: missing" when the source is "garage.toml".
std::string KeyError(std::string_view source, std::string_view table, std::string_view key,
                     std::string_view what) {
    return std::string(source) + ": " + std::string(table) + "." + std::string(key) + ": " +
           std::string(what);
}

// Reads one [table]: its prices and its six names. Returns an error text, empty when fine.
std::string ReadItems(const toml::table& root, std::string_view source, std::string_view tableName,
                      const std::array<std::string_view, 5>& priceKeys, std::array<int, 5>& prices,
                      std::array<std::string, Car_Select::kItemCount>& names) {
    const toml::table* table = root[tableName].as_table();
    if (table == nullptr) return std::string(source) + ": [" + std::string(tableName) + "]: missing";
    for (std::size_t i = 0; i < priceKeys.size(); ++i) {
        const toml::node* node = table->get(priceKeys[i]);
        if (node == nullptr) return KeyError(source, tableName, priceKeys[i], "missing");
        // value_exact does no conversion, so 500 is accepted while 500.0 and "500" are refused.
        const auto value = node->value_exact<std::int64_t>();
        if (!value) return KeyError(source, tableName, priceKeys[i], "must be a whole number");
        // The upper bound is 2 to the power 24. The next whole number, 16777217, has no exact
        // 32-bit float and would round. The check also keeps the cast to int below in range.
        if (*value <= 0 || *value > kMaxPrice)
            return KeyError(source, tableName, priceKeys[i], "must be above 0 and at most 16777216");
        prices[i] = static_cast<int>(*value);
    }
    const toml::array* list = (*table)["names"].as_array();
    // A missing key and a value that is not a list both give null here, so they share the message
    // about the list.
    if (list == nullptr || list->size() != names.size())
        return KeyError(source, tableName, "names", "must be a list of 6 texts");
    for (std::size_t i = 0; i < names.size(); ++i) {
        const auto name = (*list)[i].value_exact<std::string>();
        if (!name || name->empty()) return KeyError(source, tableName, "names", "must be a list of 6 texts");
        names[i] = *name;
    }
    return {};
}

// Hats are read only when the cars were fine, so the error names the first fault. After a failure
// the content may be partly filled, and callers must go by ok.
GarageContentResult FromTable(const toml::table& root, std::string_view source) {
    GarageContentResult result;
    GarageContent& c = result.content;
    result.error = ReadItems(root, source, "cars", kCarPriceKeys, c.carPrices, c.carNames);
    if (result.error.empty())
        result.error = ReadItems(root, source, "hats", kHatPriceKeys, c.hatPrices, c.hatNames);
    result.ok = result.error.empty();
    return result;
}

// The content stays at its defaults and ok is left alone, so only the error text carries
// information.
GarageContentResult ParseError(std::string_view source, const TomlParseError& error) {
    GarageContentResult result;
    result.error = std::string(source) + ": " + error.what;
    return result;
}

}  // namespace

GarageContentResult ParseGarageContent(std::string_view text, std::string_view source) {
    TomlParseError error;
    std::optional<toml::table> table = ParseToml(text, source, error);
    return table ? FromTable(*table, source) : ParseError(source, error);
}

// The path doubles as the source name, so each error text starts with the file it concerns.
GarageContentResult LoadGarageContent(const std::string& path) {
    TomlParseError error;
    std::optional<toml::table> table = ParseTomlFile(path, error);
    return table ? FromTable(*table, path) : ParseError(path, error);
}

std::string DefaultGarageContentPath() {
    return ContentDir() + "/garage.toml";
}

// ---- widgets

namespace {

using engine::Vec2;
using engine::Vec3;

// A widget's place in its parent: the parent's point `anchor` (0..1) holds the widget's centre.
struct Place {
    Vec2 anchor;
    // Width and height in units of the 1080x1920 reference screen, unlike the anchor, which is a
    // fraction of the parent.
    Vec2 size;
};

// ui_parts::Place takes the size before the anchor. Both are Vec2, so swapping them would still
// compile.
ui_parts::Place Parts(Place place) {
    return {{0.0f, 0.0f}, place.size, place.anchor};
}

engine::GameObject& AddGroup(engine::Scene& scene, engine::GameObject& parent, std::string name,
                             Place place) {
    return ui_parts::Group(scene, parent, std::move(name), Parts(place));
}

// The default colour is evaluated at each call, so it follows the look in use when the label is
// built.
engine::GameObject& AddLabel(engine::Scene& scene, engine::GameObject& parent, std::string name,
                             std::string text, Place place, int fontSize, engine::Color color = Look().text) {
    return ui_parts::Label(scene, parent, std::move(name), std::move(text), Parts(place), fontSize,
                           engine::TextAnchor::MiddleCenter, color)
        .gameObject();
}

engine::GameObject& AddImage(engine::Scene& scene, engine::GameObject& parent, std::string name, Place place,
                             engine::Color color) {
    return ui_parts::Panel(scene, parent, std::move(name), Parts(place), color).gameObject();
}

// A button with a caption whose press calls the garage operation with the arguments.
engine::GameObject& AddButton(engine::Scene& scene, engine::GameObject& parent, std::string name,
                              std::string caption, Place place, Car_Select& target, std::string operation,
                              std::vector<std::string> args = {}) {
    engine::Button& button = ui_parts::Button(scene, parent, std::move(name), std::move(caption),
                                              Parts(place), Look().garageButton, nullptr, {});
    // The operation is given as text, so the compiler cannot catch a misspelt name; it has to
    // match a Car_Select operation exactly.
    button.onClick.AddBinding({&target, std::move(operation), std::move(args)});
    return button.gameObject();
}

// ---- models

engine::GameObject* DirectChild(engine::GameObject& parent, std::string_view name) {
    // Looks at direct children only, so an object of the same name deeper in the car is not picked
    // up. The first match wins.
    for (engine::Transform* child : parent.transform().children())
        if (child->gameObject().name() == name) return &child->gameObject();
    return nullptr;
}

// The first six children of the named child of the car, if it has that many.
ModelList ExistingRow(engine::GameObject& car, std::string_view name) {
    ModelList row;
    engine::GameObject* group = DirectChild(car, name);
    // An empty row tells BuildGarage to create the models itself. A group with fewer than six
    // children counts as absent, because later code indexes all six.
    if (group == nullptr || group->transform().childCount() < Car_Select::kItemCount) return row;
    for (int i = 0; i < Car_Select::kItemCount; ++i)
        row.emplace_back(&group->transform().GetChild(i)->gameObject());
    return row;
}

// Six plain models under a new child of the car; car models carry their hat anchor.
ModelList NewRow(engine::Scene& scene, engine::GameObject& car, std::string name, bool withAnchor) {
    ModelList row;
    auto& group = scene.CreateGameObject(std::move(name), &car);
    for (int i = 0; i < Car_Select::kItemCount; ++i) {
        auto& model = scene.CreateGameObject(std::to_string(i), &group);
        // Only car models get an anchor: it marks where a hat sits on that car, and hats need none
        // of their own.
        if (withAnchor) {
            auto& anchor = scene.CreateGameObject("HatAnchor", &model);
            anchor.SetTag(Car_Appearance::kTopPositionTag);
            // The height grows with the index, from 1.2 for model 0 to 2.2 for model 5, so each
            // created car holds its hat at a different height.
            anchor.transform().SetLocalPosition({0.0f, 1.2f + 0.2f * static_cast<float>(i), -0.4f});
        }
        row.emplace_back(&model);
    }
    return row;
}

// Copies keep the order of the source row, so index i names the same item on the road and in the
// showroom.
ModelList CopyRow(engine::Scene& scene, const ModelList& models, engine::GameObject& parent) {
    ModelList copies;
    for (const auto& model : models) copies.emplace_back(&scene.Instantiate(*model, &parent));
    return copies;
}

// Needs game_cars and game_hats filled beforehand, since the showroom rows are copied from them.
// Cars and hats go under separate parents.
void BuildShowroom(engine::Scene& scene, Car_Select& select) {
    auto& showroom = scene.CreateGameObject("Showroom");
    showroom.transform().SetPosition(kShowroomPosition);
    select.cars = CopyRow(scene, select.game_cars, scene.CreateGameObject("Cars", &showroom));
    select.hats = CopyRow(scene, select.game_hats, scene.CreateGameObject("Hats", &showroom));

    auto& camera = scene.CreateGameObject("Camera", &showroom);
    // Far enough back, and aimed high enough, that the tallest model (the balloon) fits whole.
    camera.transform().SetPosition(kShowroomPosition + Vec3{6.25f, 3.9f, 8.75f});
    // The camera stands about 10.75 units away horizontally and looks from height 3.9 down to 1.3,
    // a tilt of roughly 14 degrees.
    camera.transform().LookAt(kShowroomPosition + Vec3{0.0f, 1.3f, 0.0f});
    camera.AddComponent<engine::Camera>();
    // Main camera while the garage is open (the idle camera is hidden then).
    camera.SetTag(engine::Camera::kMainCameraTag);
    // Starts hidden so that the idle camera stays in charge until the garage opens; select keeps
    // the pointer for switching.
    camera.SetActive(false);
    select.Select_Cam = &camera;
}

// ---- panels

std::string BonusText(int car) {
    // The index counts from 0, so car 1 is entry 0. It must lie within the table, as there is no
    // check here.
    const Car_Select::CarBonus& b = Car_Select::kCarBonuses[static_cast<std::size_t>(car)];
    return "Attack +" + GeneralForm(b.attack) + "   Defense +" + GeneralForm(b.defense) + "   Health +" +
           GeneralForm(b.health) + "   Bullets +" + GeneralForm(b.bullet);
}

// In a tab of 1080x780 the panel spans x 160 to 920, which leaves room for the arrows: Previous
// ends near 131 and Next starts near 949.
constexpr Place kItemPanel{{0.5f, 0.46f}, {760.0f, 640.0f}};
// Within the 640-high panel, Buy covers about y 337 to 457, Owned 239 to 299 and Equip 465 to 585,
// so the three never overlap.
constexpr Place kBuyPlace{{0.5f, 0.62f}, {440.0f, 120.0f}};
constexpr Place kOwnedPlace{{0.5f, 0.42f}, {440.0f, 60.0f}};
// Shared by the Equip button and the Equipped mark, so the two are meant to be shown one at a
// time.
constexpr Place kEquipPlace{{0.5f, 0.82f}, {440.0f, 120.0f}};

// One item's panel with its widget group: buy (not for item 1), owned mark, equip, equipped mark.
engine::GameObject& BuildItemPanel(engine::Scene& scene, engine::GameObject& tab, Car_Select& select,
                                   std::string_view kind, int number, const std::string& name, int price,
                                   std::string extra, Car_Select::Group& group) {
    auto& panel =
        AddImage(scene, tab, std::string(kind) + std::to_string(number), kItemPanel, Look().garagePanel);
    AddLabel(scene, panel, "Name", name, {{0.5f, 0.1f}, {700.0f, 80.0f}}, Look().nameSize);
    // Hats pass an empty text and get no bonus line. The car text is long, so it is allowed to
    // wrap.
    if (!extra.empty())
        AddLabel(scene, panel, "Bonus", std::move(extra), {{0.5f, 0.25f}, {720.0f, 90.0f}}, Look().smallSize)
            .GetComponent<engine::Text>()
            ->wrap = true;
    // The number counts from 1 and becomes part of the operation names: car 2 gives "Car2Buy" and
    // "Car2_Kusan".
    const std::string suffix = std::to_string(number);
    // Item 1 gets no Buy entry, so its group has three entries and the others have four. Code that
    // indexes a group has to allow for this shift. The cast to float is exact because of
    // kMaxPrice.
    if (number > 1)
        group.emplace_back(&AddButton(scene, panel, "Buy", GroupedIntegerForm(static_cast<float>(price)),
                                      kBuyPlace, select, std::string(kind) + suffix + "Buy"));
    group.emplace_back(
        &AddLabel(scene, panel, "Owned", "Owned", kOwnedPlace, Look().smallSize, Look().garageMark));
    group.emplace_back(&AddButton(scene, panel, "Equip", "Equip", kEquipPlace, select,
                                  std::string(kind) + suffix + "_Kusan"));
    group.emplace_back(
        &AddLabel(scene, panel, "Equipped", "Equipped", kEquipPlace, Look().captionSize, Look().garageMark));
    // Leaves only entry 0 visible: Buy for items 2 to 6, and Owned for item 1, which has no Buy.
    for (std::size_t i = 1; i < group.size(); ++i) group[i]->SetActive(false);
    return panel;
}

// What differs between the two tabs, as names and pointers to Car_Select members, so that one
// BuildTab can fill either set of lists.
struct TabKind {
    std::string_view prefix;  // "Car" or "Hat": panel names and operation prefixes
    std::string_view next, previous;
    ModelList Car_Select::*panels;
    // Entry i receives the widgets of item i + 1; a wrong order here would show one item's state
    // on another item's panel.
    std::array<Car_Select::Group Car_Select::*, Car_Select::kItemCount> groups;
};

const TabKind kCarTab{
    "Car",
    "Arttir",
    "Azalt",
    &Car_Select::cars_uı,
    {&Car_Select::car1_ui_button, &Car_Select::car2_ui_button, &Car_Select::car3_ui_button,
     &Car_Select::car4_ui_button, &Car_Select::car5_ui_button, &Car_Select::car6_ui_button}};
const TabKind kHatTab{
    "Hat",
    "Hat_Arttir",
    "Hat_Azalt",
    &Car_Select::hats_uı,
    {&Car_Select::hat1_ui_button, &Car_Select::hat2_ui_button, &Car_Select::hat3_ui_button,
     &Car_Select::hat4_ui_button, &Car_Select::hat5_ui_button, &Car_Select::hat6_ui_button}};

// Builds the arrows and six item panels of one tab, and appends the panels to the list named by
// kind in item order. All six panels are left active here.
engine::GameObject& BuildTab(engine::Scene& scene, engine::GameObject& garage, Car_Select& select,
                             const TabKind& kind, std::string name, const std::array<std::string, 6>& names,
                             const std::array<int, 5>& prices, bool withBonus) {
    // Below the tabs, down to the screen's bottom edge.
    auto& tab = AddGroup(scene, garage, std::move(name), {{0.5f, 1510.0f / 1920.0f}, {1080.0f, 780.0f}});
    AddButton(scene, tab, "Previous", "<", {{0.07f, 0.5f}, {110.0f, 160.0f}}, select,
              std::string(kind.previous));
    AddButton(scene, tab, "Next", ">", {{0.93f, 0.5f}, {110.0f, 160.0f}}, select, std::string(kind.next));
    for (int i = 0; i < Car_Select::kItemCount; ++i) {
        // Prices start at item 2, so i = 1 reads prices[0] and i = 5 reads prices[4]. Item 1 gets
        // 0, which is never displayed.
        const int price = i == 0 ? 0 : prices[static_cast<std::size_t>(i - 1)];
        // In the last argument the index applies before the member pointer: groups[i] picks the
        // member, and select supplies the object.
        auto& panel = BuildItemPanel(
            scene, tab, select, kind.prefix, i + 1, names[static_cast<std::size_t>(i)], price,
            withBonus ? BonusText(i) : std::string(), select.*kind.groups[static_cast<std::size_t>(i)]);
        (select.*kind.panels).emplace_back(&panel);
    }
    return tab;
}

// A point of the 1080x1920 screen as an anchor of a full-screen parent.
Vec2 At(float x, float y) {
    // For example, At(540, 90) gives (0.5, 0.046875), with y counted from the top. Inside a
    // smaller parent such as Tabs the result would be wrong, so plain fractions are used there.
    return {x / screen_bands::kReferenceWidth, y / screen_bands::kReferenceHeight};
}

// The control that opens the garage and what hides while it is open (garaj_ui entries 0 and 1):
// the side menu's Garage entry, with the side menu and the top bar, when the main interface is
// there; else a button and a caption of the garage's own.
void BuildGarageEntry(engine::Scene& scene, engine::GameObject& canvas, Car_Select& select) {
    engine::GameObject* entry = scene.Find(kGarageMenuEntryPath);
    engine::GameObject* menu = scene.Find("Canvas/SideMenu");
    engine::GameObject* topBar = scene.Find("Canvas/TopBar");
    // All three objects are required. If one is missing, the garage makes its own pair, so that
    // garaj_ui gains exactly two entries either way.
    if (entry != nullptr && menu != nullptr && topBar != nullptr) {
        if (auto* button = entry->GetComponent<engine::Button>())
            button->onClick.AddBinding({&select, "Car_select_tik", {}});
        select.garaj_ui.emplace_back(menu);
        select.garaj_ui.emplace_back(topBar);
        return;
    }
    select.garaj_ui.emplace_back(&AddButton(scene, canvas, "GarageOpen", "Garage",
                                            {{0.1f, 0.9f}, {180.0f, 120.0f}}, select, "Car_select_tik"));
    select.garaj_ui.emplace_back(&AddLabel(scene, canvas, "GarageOpenCaption", "Cars & hats",
                                           {{0.1f, 0.95f}, {220.0f, 40.0f}}, Look().labelSize));
}

void BuildGarageWidgets(engine::Scene& scene, engine::GameObject& canvas, Car_Select& select,
                        const GarageContent& content) {
    // Has to come first: it fills garaj_ui entries 0 and 1, and the garage sheet and the close
    // button follow as 2 and 3.
    BuildGarageEntry(scene, canvas, select);

    // Inside: one opaque screen around the 3D preview of the browsed car, its own header with
    // the coins and the close control, the tabs and the item panels below.
    constexpr float kHeaderHeight = 180.0f;
    constexpr float kLowerTop = screen_bands::kUpgradePagesTop;
    // A clear sheet over the whole screen: nothing under the garage reacts to a press.
    auto& garage =
        AddImage(scene, canvas, "Garage", {{0.5f, 0.5f}, {1080.0f, 1920.0f}}, {0.0f, 0.0f, 0.0f, 0.0f});
    // The sheet is fully transparent, so blocking presses depends on this flag and not on its
    // colour.
    garage.GetComponent<engine::Image>()->modal = true;
    select.garaj_ui.emplace_back(&garage);
    // Header and Lower are opaque and leave a gap between them, from y 180 to kLowerTop, through
    // which the 3D view is seen.
    AddImage(scene, garage, "Header", {At(540.0f, kHeaderHeight * 0.5f), {1080.0f, kHeaderHeight}},
             Look().garageScreen);
    // The centre is the midpoint between kLowerTop and 1920 and the height is their difference, so
    // the block reaches the bottom edge exactly.
    AddImage(scene, garage, "Lower",
             {At(540.0f, (kLowerTop + 1920.0f) * 0.5f), {1080.0f, 1920.0f - kLowerTop}}, Look().garageScreen);
    AddLabel(scene, garage, "Title", "Garage", {At(540.0f, 90.0f), {420.0f, 100.0f}}, Look().headlineSize);
    AddLabel(scene, garage, "CoinsLabel", "Coins", {At(80.0f, 90.0f), {120.0f, 60.0f}}, Look().noteSize,
             Look().coin);
    engine::GameObject& coins = AddLabel(scene, garage, "Coins", "0.0", {At(235.0f, 90.0f), {190.0f, 80.0f}},
                                         Look().numberSize, Look().coin);
    // Hands the coin label to the UI manager. Without a UIManager in the scene the cast gives null
    // and the label keeps its initial "0.0".
    if (auto* ui = dynamic_cast<UIManager*>(scene.FindComponentByTypeName("UIManager")))
        ui->sol_ust_coin_amount = coins.GetComponent<engine::Text>();
    // Bound to the same operation as the control that opens the garage, so Car_select_tik serves
    // both directions.
    select.garaj_ui.emplace_back(&AddButton(scene, garage, "Close", "Back",
                                            {At(950.0f, 90.0f), {200.0f, 110.0f}}, select, "Car_select_tik"));
    // The renderer draws the garage camera's view into this rectangle.
    AddGroup(scene, garage, "Preview",
             {At(540.0f, (kHeaderHeight + kLowerTop) * 0.5f), {1080.0f, kLowerTop - kHeaderHeight}});

    // The strip is 110 high and centred 65 below kLowerTop, so it covers 10 to 120 below that
    // edge.
    auto& tabs = AddGroup(scene, garage, "Tabs", {At(540.0f, kLowerTop + 65.0f), {1080.0f, 110.0f}});
    struct TabButton {
        const char* name;
        const char* layer;  // the argument of Layer_Which
        float x;
    };
    // With a width of 360, Cars spans x 144 to 504 and Hats 576 to 936. The order has to match the
    // layer numbers, since the markers are appended in this loop.
    for (const TabButton& tab : {TabButton{"Cars", "0", 0.3f}, TabButton{"Hats", "1", 0.7f}}) {
        auto& button = AddButton(scene, tabs, tab.name, tab.name, {{tab.x, 0.5f}, {360.0f, 100.0f}}, select,
                                 "Layer_Which", {tab.layer});
        // Entry 0 marks Cars and entry 1 marks Hats, the same numbers that Layer_Which receives.
        // The marker sits on its button's bottom edge.
        select.degistirmeler.emplace_back(
            &AddImage(scene, button, "Marker", {{0.5f, 1.0f}, {300.0f, 10.0f}}, Look().garageMark));
    }
    select.Car_UI =
        &BuildTab(scene, garage, select, kCarTab, "Cars", content.carNames, content.carPrices, true);
    auto& hatTab =
        BuildTab(scene, garage, select, kHatTab, "Hats", content.hatNames, content.hatPrices, false);
    // Centred at about y 745 of the 780-high tab, it starts near 713, below the item panels, which
    // end near 679.
    AddButton(scene, hatTab, "Current", "Equipped hat", {{0.5f, 0.955f}, {360.0f, 64.0f}}, select,
              "See_Current_Hat");
    select.Hat_UI = &hatTab;
    // The cars tab stays active, so the garage first opens on cars, with only the Cars marker
    // showing.
    hatTab.SetActive(false);
    select.degistirmeler[1]->SetActive(false);
    // Hides the sheet and with it everything built inside, until the garage is opened.
    garage.SetActive(false);
}

}  // namespace

// ---- the garage

void BuildGarage(engine::Scene& scene, engine::GameObject& canvas, engine::GameObject& playerCar,
                 Car_Select& carSelect, const GarageContent& content) {
    // One loop serves both lists because each has five prices, for items 2 to 6.
    for (std::size_t i = 0; i < kCarPriceFields.size(); ++i) {
        carSelect.*kCarPriceFields[i] = content.carPrices[i];
        carSelect.*kHatPriceFields[i] = content.hatPrices[i];
    }

    // The car's own models are preferred, and new ones are made only when the row comes back
    // empty. Cars and hats are decided separately, so one row can be found and the other created.
    carSelect.game_cars = ExistingRow(playerCar, "Models");
    if (carSelect.game_cars.empty()) carSelect.game_cars = NewRow(scene, playerCar, "Models", true);
    carSelect.game_hats = ExistingRow(playerCar, "Hats");
    if (carSelect.game_hats.empty()) carSelect.game_hats = NewRow(scene, playerCar, "Hats", false);
    // Until the record says otherwise the car shows the starting model and hat.
    ShowOnly(carSelect.game_cars, 0);
    ShowOnly(carSelect.game_hats, 0);
    // Indexing is sound here because each row holds exactly six entries, whether found or created.
    PlaceOnTopPosition(*carSelect.game_hats[0], carSelect.game_cars);
    // Must run before BuildShowroom, which gives its own camera the same tag; a later search could
    // return that one instead of the idle camera.
    carSelect.camera = scene.FindWithTag(engine::Camera::kMainCameraTag);
    BuildShowroom(scene, carSelect);

    BuildGarageWidgets(scene, canvas, carSelect, content);
    auto& cover = AddImage(scene, canvas, "GarageCover", {{0.5f, 0.5f}, {1080.0f, 1920.0f}},
                           {0.05f, 0.05f, 0.08f, 1.0f});
    AddLabel(scene, cover, "Text", "ZEDROAD", {{0.5f, 0.5f}, {900.0f, 160.0f}}, Look().titleSize);
    // Built hidden; acilisekrani below lets Car_Select show it.
    cover.SetActive(false);
    carSelect.acilisekrani = &cover;
}

void BuildGarage(engine::Scene& scene, engine::GameObject& canvas, engine::GameObject& playerCar,
                 Car_Select& carSelect) {
    GarageContentResult loaded = LoadGarageContent(DefaultGarageContentPath());
    // Returns before the scene or carSelect is touched, so a bad file leaves no half-built garage.
    if (!loaded.ok) {
        engine::Log::Error(loaded.error);
        return;
    }
    BuildGarage(scene, canvas, playerCar, carSelect, loaded.content);
}

}  // namespace game
