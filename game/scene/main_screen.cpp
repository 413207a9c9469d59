// main_screen: see the header.
#include "game/scene/main_screen.h"

#include <array>
#include <string>
#include <utility>
#include <vector>

#include "engine/layout.h"
#include "engine/widgets.h"
#include "game/scene/screen_bands.h"
#include "game/scene/ui_parts.h"
#include "game/ui/challenge_notice.h"
#include "game/ui/economy.h"

namespace game {

namespace {

using engine::Color;
using engine::GameObject;
using engine::Vec2;

// ---- look

using screen_bands::kSideMenuHeight;
using screen_bands::kSideMenuTop;
using screen_bands::kTopBarHeight;
// The four values come from screen_bands, so this file and other users of those bands share one
// set of numbers. The offsets written as literals further down (360 wide top bar cells, side menu
// entries 135 apart) are fitted by hand and do not follow when the reference size changes.
constexpr float kScreenWidth = screen_bands::kReferenceWidth;
constexpr float kScreenHeight = screen_bands::kReferenceHeight;
constexpr float kBottomBarHeight = screen_bands::kTabBarHeight;
constexpr float kPageTop = screen_bands::kUpgradePagesTop;  // the road and the car stay in view above
// The title of the shown page sits in the page's top strip, left; the rows start below it.
constexpr float kPageHeader = 64.0f;
// SOL_UI_KONTROL's selector that closes every side panel.
constexpr const char* kCloseSidePanels = "5";
// A row and its gap make a pitch of 78. The eight rows of the upgrades page therefore take 8 * 78
// - 6 = 618 and, starting under the 64 high header strip, end at 682. Check that sum against the
// page height before adding a row or raising either value.
constexpr float kRowHeight = 72.0f;
constexpr float kRowGap = 6.0f;

using ui_parts::Place;
using ui_parts::Top;

// Button captions: dark on the colored buttons, no caption object for an empty caption.
ui_parts::CaptionStyle ButtonCaptionStyle() {
    // The look is read on each call and not kept in a constant, so a look put in use before the
    // interface is built reaches the captions. Objects already built keep the size and color they
    // were given.
    return {"Caption", Look().labelSize, Look().textDark, false};
}

// Only offset and size are given; the anchor and pivot stay at the defaults that Place itself
// carries.
Place Centered(Vec2 size) {
    return {{0.0f, 0.0f}, size};
}
Place FullScreen() {
    return Centered({kScreenWidth, kScreenHeight});
}
// Offset of a row from the first one, without the space above it: RowY(0) is 0 and RowY(3) is 234.
// Callers add the start of their list themselves, kPageHeader on most pages and 120 on the
// diamonds page.
float RowY(int row) {
    return static_cast<float>(row) * (kRowHeight + kRowGap);
}

// ---- builder

// The interface parts in this scene, in this interface's look; buttons bind to the interface.
class InterfaceBuilder {
public:
    // Only references are kept, so the builder must not outlive the scene or the interface.
    // BuildMainInterface makes it on the stack and passes it down by reference.
    InterfaceBuilder(engine::Scene& scene, UIManager& ui) : scene_(scene), ui_(ui) {}

    UIManager& ui() { return ui_; }
    engine::Scene& scene() { return scene_; }

    GameObject& Group(GameObject& parent, std::string name, const Place& place) {
        return ui_parts::Group(scene_, parent, std::move(name), place);
    }

    // Returns the object and not the image component, because callers mostly use panels as
    // parents. Code that needs the picture fetches the Image from the object again, as the top bar
    // does for its icons.
    GameObject& Panel(GameObject& parent, std::string name, const Place& place, Color color) {
        return ui_parts::Panel(scene_, parent, std::move(name), place, color).gameObject();
    }

    // Returns the Text component so that the caller can store it in an interface field or set
    // color and wrap on it directly after the call.
    engine::Text& Label(GameObject& parent, std::string name, std::string text, const Place& place,
                        int fontSize, engine::TextAnchor alignment = engine::TextAnchor::MiddleCenter) {
        return ui_parts::Label(scene_, parent, std::move(name), std::move(text), place, fontSize, alignment);
    }

    // A button with its picture and a caption, bound to an operation of the interface.
    engine::Button& Button(GameObject& parent, std::string name, std::string caption, const Place& place,
                           std::string operation, std::vector<std::string> args = {},
                           Color color = Look().button) {
        // An empty operation leaves the button without a binding; the Garage entry of the side
        // menu depends on that. The default color is a default argument, which C++ evaluates at
        // each call, so it follows the look in use at that moment.
        engine::Button& button = BareButton(parent, std::move(name), std::move(caption), place, color);
        if (!operation.empty()) ui_parts::Bind(button, &ui_, std::move(operation), std::move(args));
        return button;
    }

    // For buttons whose target is not the interface: the mission claims, the challenge answer and
    // the name registration call this and then bind to their own component.
    engine::Button& BareButton(GameObject& parent, std::string name, std::string caption, const Place& place,
                               Color color = Look().button) {
        return ui_parts::BareButton(scene_, parent, std::move(name), std::move(caption), place, color,
                                    ButtonCaptionStyle());
    }

    engine::InputField& Field(GameObject& parent, std::string name, std::string hint, const Place& place,
                              int characterLimit) {
        return ui_parts::Field(scene_, parent, std::move(name), std::move(hint), place, characterLimit);
    }

    // A close button at the top right corner of a panel.
    engine::Button& CloseButton(GameObject& panel, std::string operation,
                                std::vector<std::string> args = {}) {
        // The anchor {1, 0} is the top right corner, so y counts downwards: the offset {-20, 20}
        // puts the button 20 in from the right edge and 20 below the top. The operation is the
        // caller's, since side panels and detail panels close through different selectors.
        return Button(panel, "Close", "X", {{-20.0f, 20.0f}, {100.0f, 100.0f}, {1.0f, 0.0f}, {1.0f, 0.0f}},
                      std::move(operation), std::move(args), Look().negative);
    }

private:
    engine::Scene& scene_;
    UIManager& ui_;
};

using TextField = UIManager::TextRef UIManager::*;
using PanelField = UIManager::PanelRef UIManager::*;
using LinesField = std::vector<UIManager::TextRef> UIManager::*;

// ---- top bar and title

void BuildTopBar(InterfaceBuilder& b, GameObject& canvas) {
    UIManager& ui = b.ui();
    GameObject& bar = b.Panel(canvas, "TopBar", Top({0, 0}, {kScreenWidth, kTopBarHeight}), Look().bar);
    // Three columns of two numbers, each with its label beside it, in the color of what
    // it counts: coins and income gold, diamonds blue, distance and score white.
    struct Entry {
        // The name becomes the object's name and also the stem for its neighbours: "Coins" gives
        // "Coins", "CoinsLabel" and "CoinsIcon".
        const char* name;
        const char* label;
        // A pointer to member, so one loop can fill a different field of the interface for each
        // entry.
        TextField field;
        float x;
        float y;
        const char* initial;
        Color labelColor;
        const char* icon = nullptr;  // a picture drawn before the number, in the label's color
    };
    // This is the look's text color, so it is white only as long as the look file says so.
    const Color white = Look().text;
    // The entries form a grid of three columns at x 0, 360 and 720 and two lines at y 8 and 84. A
    // line is 68 high, so the first ends at 76 and leaves 8 before the second. The order here only
    // sets the order of creation; the place comes from x and y.
    const Entry entries[] = {
        {"Coins", "Coins", &UIManager::coinText, 0.0f, 8.0f, "0.0", Look().coin, "coin"},
        {"Diamonds", "Gems", &UIManager::diamond_text, 360.0f, 8.0f, "0", Look().gem, "gem"},
        {"Distance", "Road", &UIManager::km_text, 720.0f, 8.0f, "0.0 km", white},
        {"Income", "Per sec", &UIManager::coin_per_second_all_text, 0.0f, 84.0f, "0", Look().coin, "coin"},
        {"Name", "", &UIManager::Character_Name_text, 360.0f, 84.0f, "", white},
        {"Score", "Score", &UIManager::Character_Score_text, 720.0f, 84.0f, "0.0", white},
    };
    // With a label, the number starts at x + 150 and is 360 - 40 - 130 = 190 wide, ending at x +
    // 340. An icon takes 44 + 2 * 6 = 56 from its left side, leaving 134 and the same right edge,
    // so numbers stay aligned with and without icons.
    constexpr float kCell = 360.0f, kLabelWidth = 130.0f, kLine = 68.0f;
    constexpr float kIconSize = 44.0f, kIconGap = 6.0f;
    for (const Entry& e : entries) {
        // The character's name has an empty label. It gets no label object, takes the full 320 of
        // the cell and is centered, while labelled values are pushed to the right edge of theirs.
        const bool labelled = e.label[0] != '\0';
        if (labelled)
            b.Label(bar, std::string(e.name) + "Label", e.label,
                    {{e.x + 20.0f, e.y}, {kLabelWidth, kLine}, {0, 0}, {0, 0}}, Look().noteSize,
                    engine::TextAnchor::MiddleLeft)
                .color = e.labelColor;
        float valueX = labelled ? e.x + 20.0f + kLabelWidth : e.x + 20.0f;
        float valueWidth = labelled ? kCell - 40.0f - kLabelWidth : kCell - 40.0f;
        if (e.icon != nullptr) {
            // Centers the icon on the line: (68 - 44) / 2 = 12, so on the first line it sits at y
            // 20. It must be placed before valueX is moved below, since it stands where the number
            // would have begun.
            const ui_parts::Place icon{{valueX + kIconGap, e.y + (kLine - kIconSize) * 0.5f},
                                       {kIconSize, kIconSize},
                                       {0, 0},
                                       {0, 0}};
            // The panel's color tints the sprite set on its Image, which is how the icon comes to
            // share the label's color.
            b.Panel(bar, std::string(e.name) + "Icon", icon, e.labelColor)
                .GetComponent<engine::Image>()
                ->sprite = e.icon;
            valueX += kIconSize + kIconGap * 2.0f;
            valueWidth -= kIconSize + kIconGap * 2.0f;
        }
        // Hands the new label to the interface through the entry's member pointer. The initial
        // text is only what shows until the interface writes a value there.
        ui.*e.field = &b.Label(bar, e.name, e.initial, {{valueX, e.y}, {valueWidth, kLine}, {0, 0}, {0, 0}},
                               Look().numberSize,
                               labelled ? engine::TextAnchor::MiddleRight : engine::TextAnchor::MiddleCenter);
    }
}

// ---- tab pages

constexpr int kUp(CoinUpgrade upgrade) {
    // The row table holds the upgrade as a plain int because the zombie level, which is not a
    // CoinUpgrade, goes through the same field.
    return static_cast<int>(upgrade);
}

// One upgrade: the buy button showing value and price, and the button of its detail panel.
struct UpgradeRow {
    // Also the stem of the object names: "Damage" gives "DamageButton" and "DamageInfo". The
    // operation below is a plain string, so a misspelt one compiles, whereas a wrong field pointer
    // does not.
    const char* name;
    const char* caption;
    const char* operation;
    TextField value;
    TextField price;
    int detail;   // Ayrintili_UI_Kontrol selector
    int upgrade;  // CoinUpgrade, or UpgradeButtons::kZombieLevel
};

// Shared by the upgrades and zombies pages. Each row becomes two siblings on the page, a buy
// button and a "?" button, and is entered in upgrade_buttons. The rows are only read during the
// call, so the callers' local tables are enough.
void BuildUpgradeRows(InterfaceBuilder& b, GameObject& page, const UpgradeRow* rows, std::size_t count) {
    UIManager& ui = b.ui();
    for (std::size_t i = 0; i < count; ++i) {
        const UpgradeRow& row = rows[i];
        // Row 0 starts at 64, just under the title strip, and row 7 at 64 + 7 * 78 = 610.
        const float y = RowY(static_cast<int>(i)) + kPageHeader;
        // The caption is left empty on purpose: ButtonCaptionStyle then makes no caption object,
        // and the wide button gets its own left aligned "Caption" label next to value and price.
        // The button spans -500 to 340 around the page's middle and the "?" button 370 to 510, so
        // they do not overlap.
        engine::Button& buy = b.Button(page, std::string(row.name) + "Button", "",
                                       Top({-80.0f, y}, {840.0f, kRowHeight}), row.operation, {}, Look().row);
        GameObject& object = buy.gameObject();
        b.Label(object, "Caption", row.caption, {{30.0f, 0}, {360.0f, kRowHeight}, {0, 0}, {0, 0}},
                Look().rowSize, engine::TextAnchor::MiddleLeft);
        // Anchored at 55 percent of the button's width, which keeps the value between the caption
        // on the left and the price on the right.
        ui.*row.value = &b.Label(object, "Value", "0", {{0, 0}, {200.0f, kRowHeight}, {0.55f, 0}, {0.5f, 0}},
                                 Look().captionSize);
        ui.*row.price = &b.Label(object, "Price", "0.0", {{-20.0f, 0}, {220.0f, kRowHeight}, {1, 0}, {1, 0}},
                                 40, engine::TextAnchor::MiddleRight);
        // Value and price must be stored in the interface before this call, because both labels
        // are read back from those fields here. Moving it above the two assignments would register
        // whatever the fields held before.
        ui.upgrade_buttons.Add(object.GetComponent<engine::Image>(), (ui.*row.price).Get(), row.upgrade,
                               (ui.*row.value).Get());
        // Arguments travel as text, so the selector is turned into a string. The button is a child
        // of the page, not of the buy button, and opens the detail panel without going through the
        // purchase.
        b.Button(page, std::string(row.name) + "Info", "?", Top({440.0f, y}, {140.0f, kRowHeight}),
                 "Ayrintili_UI_Kontrol", {std::to_string(row.detail)}, Look().info);
    }
}

GameObject& BuildPage(InterfaceBuilder& b, GameObject& canvas, std::string name) {
    // Fills the space between kPageTop and the tab bar, so the road above stays visible and the
    // page never reaches under the bar.
    const float height = kScreenHeight - kPageTop - kBottomBarHeight;
    GameObject& page =
        b.Panel(canvas, std::move(name), Top({0, kPageTop}, {kScreenWidth, height}), Look().page);
    // The position in arka is the order of the BuildPage calls: upgrades 0, zombies 1, diamonds 2,
    // stats 3. Reordering the calls in BuildMainInterface changes which page an index means.
    b.ui().arka.emplace_back(&page);
    return page;
}

void BuildUpgradesPage(InterfaceBuilder& b, GameObject& canvas) {
    using U = UIManager;
    GameObject& page = BuildPage(b, canvas, "Upgrades");
    // The number after the two fields selects the detail panel, and it equals the panel's
    // position, counted from 1, in the table of BuildDetailPanels: Damage 1, Income 2, Health 12.
    // The rows here are in display order, so those numbers do not run in sequence.
    const UpgradeRow rows[] = {
        {"Damage", "Damage", "AttackArttir", &U::DamageText, &U::Damage_Coin_Text, 1,
         kUp(CoinUpgrade::Attack)},
        {"Health", "Health", "HealthArttir", &U::HealthText, &U::Health_Coin_Text, 12,
         kUp(CoinUpgrade::Health)},
        {"Defense", "Defense", "DefenseArttir", &U::DefenseText, &U::Defense_Coin_Text, 11,
         kUp(CoinUpgrade::Defense)},
        {"Income", "Income", "Coin_Per_Second_Arttir", &U::Coin_per_second_text,
         &U::Coin_per_second_Amount_text, 2, kUp(CoinUpgrade::CoinPerSecond)},
        {"KillCoins", "Coins per kill", "Coin_Increase_From_Zombie_Arttir",
         &U::Coin_Increase_From_Monster_text, &U::Coin_Increase_From_Monster_Arttirma_text, 3,
         kUp(CoinUpgrade::CoinFromZombie)},
        {"AttackSpeed", "Attack speed", "Car_Attack_Speed_Arttir", &U::car_attack_speed_text,
         &U::car_attack_speed_arttirma_coin_text, 5, kUp(CoinUpgrade::AttackSpeed)},
        {"Bullets", "Bullets", "Bullet_Multiple_Arttirma", &U::bullet_multiple_text,
         &U::bullet_multiple_arttirma_coin_text, 6, kUp(CoinUpgrade::BulletMultiple)},
        {"ScoreBonus", "Score bonus", "Skor_Bonus_Arttirma", &U::skor_bonus_text,
         &U::skor_bonus_arttirma_coin_text, 10, kUp(CoinUpgrade::ScoreBonus)},
    };
    BuildUpgradeRows(b, page, rows, std::size(rows));
}

void BuildZombiesPage(InterfaceBuilder& b, GameObject& canvas) {
    using U = UIManager;
    GameObject& page = BuildPage(b, canvas, "Zombies");
    // Three rows, which fill row positions 0 to 2; the reset buttons below continue at position 3.
    // Adding an upgrade here means moving that start too.
    const UpgradeRow rows[] = {
        {"ZombieLevel", "Zombie level", "Zombie_Level_Arttir", &U::Zombie_Level_Text,
         &U::Zombie_Level_Coin_Amount_text, 7, UpgradeButtons::kZombieLevel},
        {"SpawnTime", "Spawn time", "Zombie_Spawn_Arttir", &U::Zombie_Spawn_Time_Text,
         &U::Zombie_Spawn_Time_Coin_Amount_text, 8, kUp(CoinUpgrade::SpawnTime)},
        {"SpawnCount", "Zombies per spawn", "Zombie_Spawn_Multiple_Arttir", &U::Zombie_Spawn_Multiple_Text,
         &U::Zombie_Spawn_Multiple_Coin_Arttirma_Text, 9, kUp(CoinUpgrade::SpawnMultiple)},
    };
    BuildUpgradeRows(b, page, rows, std::size(rows));
    // The free resets open their detail panels, whose reset button asks for confirmation.
    const std::pair<const char*, int> resets[] = {{"LevelReset", 13}, {"SpawnReset", 14}, {"CountReset", 15}};
    // Runs parallel to the resets above: the caption at i belongs to the name and selector at i.
    const char* captions[] = {"Reset zombie level", "Reset spawn time", "Reset zombies per spawn"};
    // Continues the rows' spacing at y 64 + 234 = 298, then 376 and 454.
    for (int i = 0; i < 3; ++i)
        b.Button(page, std::string(resets[i].first) + "Button", captions[i],
                 Top({0, kPageHeader + RowY(3 + i)}, {1000.0f, kRowHeight}), "Ayrintili_UI_Kontrol",
                 {std::to_string(resets[i].second)}, Look().info);
}

void BuildDiamondsPage(InterfaceBuilder& b, GameObject& canvas) {
    UIManager& ui = b.ui();
    GameObject& page = BuildPage(b, canvas, "Diamonds");
    // A second label for the diamond balance, apart from the one in the top bar; each has its own
    // interface field. It sits in the right of the header strip, since the page title is drawn
    // over the left of it.
    ui.diamond_text_store =
        &b.Label(page, "Balance", "0", {{-30.0f, 4.0f}, {400.0f, kPageHeader - 8.0f}, {1, 0}, {1, 0}},
                 Look().numberSize, engine::TextAnchor::MiddleRight);

    struct DoublerRow {
        const char* name;
        const char* caption;
        const char* operation;
        // The two states of one doubler, kept as separate objects so that the interface can switch
        // between them.
        PanelField buy;
        PanelField bought;
    };
    const DoublerRow doublers[] = {
        {"Coin2x", "Coins x2", "Coin2x_satin_al", &UIManager::coin2x_buy, &UIManager::coin2x_alindi},
        {"Score2x", "Score x2", "Score2x_satin_al", &UIManager::score2x_buy, &UIManager::score2x_alindi},
        {"Damage2x", "Damage x2", "Damage2x_satin_al", &UIManager::damage2x_buy, &UIManager::damage2x_alindi},
    };
    // These rows start at 120 and not at kPageHeader, at 120, 198 and 276. The item buttons and
    // the promo code below count on from the same 120, so the start has to be changed in all of
    // them together.
    for (int i = 0; i < 3; ++i) {
        const DoublerRow& d = doublers[i];
        GameObject& row =
            b.Panel(page, d.name, Top({0, 120.0f + RowY(i)}, {1000.0f, kRowHeight}), Look().row);
        b.Label(row, "Caption", d.caption, {{30.0f, 0}, {400.0f, kRowHeight}, {0, 0}, {0, 0}},
                Look().captionSize, engine::TextAnchor::MiddleLeft);
        // Used for the button and for the "Bought" plate alike, so one exactly replaces the other.
        // The plate is made later and therefore draws over the button while both are active. The
        // height of 72 - 12 leaves 6 above and below within the row.
        const Place buyPlace{{-20.0f, 6.0f}, {320.0f, kRowHeight - 12.0f}, {1, 0}, {1, 0}};
        // The price is caption text only and takes no part in the purchase, so it has to be kept
        // in step by hand with what the operation charges. The same holds for the item captions
        // below.
        engine::Button& buy = b.Button(row, "Buy", "1,000 diamonds", buyPlace, d.operation);
        ui.*d.buy = &buy.gameObject();
        GameObject& bought = b.Panel(row, "Bought", buyPlace, {0.2f, 0.6f, 0.25f, 1.0f});
        b.Label(bought, "Caption", "Bought", Centered(buyPlace.size), 36);
        ui.*d.bought = &bought;
    }

    struct ItemButton {
        const char* name;
        const char* caption;
        const char* operation;
    };
    const ItemButton items[] = {
        {"Coins2500Button", "2,500 coins - 10", "CoinAl_2500"},
        {"Coins25KButton", "25,000 coins - 100", "CoinAl_25K"},
        {"TenZombiesButton", "10 zombies - 5", "Zombie_appear_10x"},
        {"FiveBossesButton", "5 boss zombies - 10", "Boss_Zombie_appear_5x"},
    };
    // Two columns of 490 around the middle, -500 to -10 and 10 to 500. Items 0 and 1 share the
    // line at 120 + 234 = 354, items 2 and 3 the one at 432; i / 2 is an integer division that
    // picks the line.
    for (int i = 0; i < 4; ++i)
        b.Button(page, items[i].name, items[i].caption,
                 Top({i % 2 == 0 ? -255.0f : 255.0f, 120.0f + RowY(3) + RowY(i / 2)}, {490.0f, kRowHeight}),
                 items[i].operation);

    const float promoY = 120.0f + RowY(5) + 20.0f;
    // The field takes at most 11 characters, so a longer code could not be typed in full. The
    // interface keeps the field, and PromoGir is bound without arguments.
    ui.promo_code = &b.Field(page, "PromoCode", "Promo code", Top({-160.0f, promoY}, {640.0f, 120.0f}), 11);
    b.Button(page, "PromoButton", "Redeem", Top({340.0f, promoY}, {300.0f, 120.0f}), "PromoGir");
}

void BuildStatsPage(InterfaceBuilder& b, GameObject& canvas) {
    UIManager& ui = b.ui();
    GameObject& page = BuildPage(b, canvas, "Stats");
    // The first string serves as object name and as visible caption, so rewording a caption here
    // also renames the row object.
    const std::pair<const char*, TextField> totals[] = {
        {"Attack", &UIManager::Car_All_Damage},
        {"Defense", &UIManager::Car_All_defense},
        {"Health", &UIManager::Car_All_health},
        {"Bullets", &UIManager::Car_All_bullet},
    };
    for (int i = 0; i < 4; ++i) {
        GameObject& row = b.Panel(page, totals[i].first,
                                  Top({0, kPageHeader + RowY(i)}, {1000.0f, kRowHeight}), Look().row);
        b.Label(row, "Caption", totals[i].first, {{30.0f, 0}, {400.0f, kRowHeight}, {0, 0}, {0, 0}},
                Look().captionSize, engine::TextAnchor::MiddleLeft);
        ui.*totals[i].second =
            &b.Label(row, "Value", "0", {{-30.0f, 0}, {400.0f, kRowHeight}, {1, 0}, {1, 0}},
                     Look().numberSize, engine::TextAnchor::MiddleRight);
    }
    // The only button that opens detail panel 4. The car level has no upgrade row, so no "?"
    // button leads there.
    b.Button(page, "CarLevelInfo", "Car level", Top({0, kPageHeader + RowY(4)}, {1000.0f, kRowHeight}),
             "Ayrintili_UI_Kontrol", {"4"}, Look().info);
}

// The title of the shown page, drawn over the pages' top strip.
void BuildPageTitle(InterfaceBuilder& b, GameObject& canvas) {
    // One label serves all four pages and belongs to the canvas, not to a page, so it stays when
    // pages are switched. It must be made after the pages or they would cover it. The starting
    // text is the caption of the first tab.
    b.ui().karakter_ust_text =
        &b.Label(canvas, "Title", "Improvements",
                 {{30.0f, kPageTop + 4.0f}, {500.0f, kPageHeader - 8.0f}, {0, 0}, {0, 0}}, Look().numberSize,
                 engine::TextAnchor::MiddleLeft);
}

// ---- bottom bar: the tabs and their markers

void BuildBottomBar(InterfaceBuilder& b, GameObject& canvas) {
    UIManager& ui = b.ui();
    // Anchor and pivot {0.5, 1} tie the bar to the bottom edge of the canvas, where the pages'
    // height leaves room for it.
    GameObject& bar =
        b.Panel(canvas, "BottomBar", {{0, 0}, {kScreenWidth, kBottomBarHeight}, {0.5f, 1.0f}, {0.5f, 1.0f}},
                Look().bar);
    ui.New_Alt_UI = &bar;
    struct Tab {
        const char* name;
        const char* caption;
        const char* operation;
        PanelField marker;
    };
    // The tabs stand in the same order as the pages are built. Each one calls its own operation,
    // so the link between a tab and its page lies in that operation and not in the index.
    const Tab tabs[] = {
        {"ImprovementsTab", "Improvements", "Atak_AC", &UIManager::Attack_UI_Slider},
        {"ZombieTab", "Zombie", "Zombie_AC", &UIManager::Zombie_UI_Slider},
        {"DiamondTab", "Diamond", "Elmas_Ac", &UIManager::Sifirlama_UI_Slider},
        {"StatsTab", "Stats", "Stats_AC", &UIManager::Siralama_UI_Slider},
    };
    // Four tabs and, at the right, the control that collapses the pages to this bar.
    constexpr float kTabWidth = 222.0f, kTabGap = 10.0f, kCollapseWidth = 142.0f;
    // The left edges come out at 10, 242, 474 and 706, a step of 222 + 10.
    for (int i = 0; i < 4; ++i) {
        const float x = kTabGap + (kTabWidth + kTabGap) * static_cast<float>(i);
        b.Button(bar, tabs[i].name, tabs[i].caption, {{x, 30.0f}, {kTabWidth, 130.0f}, {0, 0}, {0, 0}},
                 tabs[i].operation);
        // The marker lies 8 below its tab, at 30 + 130 + 8 = 168, and is a child of the bar, so it
        // can be switched without touching the tab.
        ui.*tabs[i].marker = &b.Panel(bar, std::string(tabs[i].name) + "Marker",
                                      {{x, 168.0f}, {kTabWidth, 18.0f}, {0, 0}, {0, 0}}, Look().accent);
    }
    engine::Button& collapse =
        b.Button(bar, "Collapse", "Hide", {{-kTabGap, 30.0f}, {kCollapseWidth, 130.0f}, {1, 0}, {1, 0}},
                 "Sayfalari_Daralt", {}, Look().info);
    // The caption is found as the button's first child. That holds only while the button is made
    // with a non-empty caption, since an empty one creates no caption object, and while nothing is
    // added to the button ahead of it. The interface keeps the Text so that the wording can change
    // when the pages collapse.
    ui.collapse_caption =
        collapse.gameObject().transform().GetChild(0)->gameObject().GetComponent<engine::Text>();
}

// ---- side menu and side panels

void BuildMissionList(InterfaceBuilder& b, GameObject& panel) {
    UIManager& ui = b.ui();
    // The lookup runs once, here, and the six claim buttons are bound to its result. The component
    // must therefore be in the scene before the interface is built.
    engine::Component* missions = b.scene().FindComponentByTypeName("gorevler_manager");
    // The rows stack by sibling order, so a completed row moved first shows first.
    constexpr float kMissionRowHeight = 130.0f, kMissionRowGap = 8.0f;
    // Room for six rows with their gaps: 6 * (130 + 8) = 828. A seventh mission needs the factor
    // raised as well.
    GameObject& list =
        b.Group(panel, "List", Top({0, 160.0f}, {1000.0f, 6.0f * (kMissionRowHeight + kMissionRowGap)}));
    // The layout group places the rows, which is why they are all created at offset {0, 0} below.
    // Without it they would lie on top of one another.
    auto& stack = list.AddComponent<engine::LayoutGroup>();
    stack.spacing = kMissionRowGap;
    struct Mission {
        const char* caption;
        const char* claim;
        PanelField row;
    };
    // The position decides the number: entry k becomes "Gorev" and "gorev" with k + 1, and its
    // field must carry the same number. Inserting an entry in the middle shifts the names of all
    // that follow.
    const Mission rows[] = {
        {"Defeat zombies", "Gorev_Defeat_Bitir", &UIManager::Gorev1},
        {"Drive", "Gorev_Km_Bitir", &UIManager::Gorev2},
        {"Win battles", "Gorev_Battle_Bitir", &UIManager::Gorev3},
        {"Spend diamonds", "Gorev_Spend_Bitir", &UIManager::Gorev4},
        {"Gain rank points", "Gorev_Reach_Bitir", &UIManager::Gorev5},
        {"Play minutes", "Gorev_Play_Time_Bitir", &UIManager::Gorev6},
    };
    for (int k = 0; k < 6; ++k) {
        // The amount, the reward and the claim button are not stored in interface fields; their
        // names, such as gorev1_amount, gorev1_odul and gorev1_buton, are what identifies them.
        // Only the row itself is handed over, so treat these names as fixed.
        const std::string prefix = "gorev" + std::to_string(k + 1);
        GameObject& row = b.Panel(list, "Gorev" + std::to_string(k + 1),
                                  Top({0, 0}, {1000.0f, kMissionRowHeight}), Look().row);
        auto& outline = row.AddComponent<engine::Outline>();
        outline.effectColor = {1.0f, 0.85f, 0.3f, 1.0f};
        // The outline is prepared but switched off, so a row looks plain until something enables
        // it.
        outline.SetEnabled(false);
        // What the mission asks, with progress and target below it; the reward; the claim button.
        b.Label(row, "Caption", rows[k].caption, {{30.0f, 10.0f}, {480.0f, 60.0f}, {0, 0}, {0, 0}},
                Look().captionSize, engine::TextAnchor::MiddleLeft);
        b.Label(row, prefix + "_amount", "0/0", {{30.0f, 70.0f}, {480.0f, 50.0f}, {0, 0}, {0, 0}},
                Look().labelSize, engine::TextAnchor::MiddleLeft)
            .color = Look().progress;
        b.Label(row, prefix + "_odul", "0", {{530.0f, 10.0f}, {170.0f, 64.0f}, {0, 0}, {0, 0}},
                Look().numberSize);
        b.Label(row, "RewardCaption", "diamonds", {{530.0f, 74.0f}, {170.0f, 44.0f}, {0, 0}, {0, 0}},
                Look().noteSize)
            .color = Look().gem;
        // Starts in the color UIManager defines for an open mission rather than one from the look,
        // so the builder and the code using that constant agree on it.
        engine::Button& claim =
            b.BareButton(row, prefix + "_buton", "Claim", {{-20.0f, 20.0f}, {260.0f, 90.0f}, {1, 0}, {1, 0}},
                         UIManager::kMissionOpenColor);
        ui_parts::Bind(claim, missions, rows[k].claim);
        ui.*rows[k].row = &row;
    }
}

void BuildVersusPage(InterfaceBuilder& b, GameObject& panel) {
    UIManager& ui = b.ui();
    b.Button(panel, "ShowBoard", "Board", Top({-260.0f, 160.0f}, {480.0f, 120.0f}), "Offline_Versus_Kontrol",
             {"0"});
    b.Button(panel, "ShowMine", "My results", Top({260.0f, 160.0f}, {480.0f, 120.0f}),
             "Offline_Versus_Kontrol", {"1"});
    // The four parts switched by Offline_Versus_Kontrol: 0 board, 1 board heading, 2 own numbers,
    // 3 the opponent search; their rows and buttons come with the offline versus component.
    GameObject& board = b.Panel(panel, "Board", Top({0, 420.0f}, {1000.0f, 900.0f}), Look().row);
    // Heading and board share the upper area with the player's own numbers: the heading covers 300
    // to 400 and the board 420 to 1320, while the own numbers cover 300 to 800. They cannot be
    // shown together, so the own numbers are switched off at the end and the board is the first
    // view.
    GameObject& heading = b.Group(panel, "BoardHeading", Top({0, 300.0f}, {1000.0f, 100.0f}));
    b.Label(heading, "Caption", "Best players", Centered({1000.0f, 100.0f}), 44);
    GameObject& own = b.Panel(panel, "OwnNumbers", Top({0, 300.0f}, {1000.0f, 500.0f}), Look().row);
    const std::pair<const char*, TextField> numbers[] = {{"Points", &UIManager::offline_pts},
                                                         {"Wins", &UIManager::offline_win},
                                                         {"Losses", &UIManager::offline_lose}};
    // Lines at 40, 190 and 340, each 120 high; the last ends at 460 within the panel's 500.
    for (int i = 0; i < 3; ++i) {
        b.Label(own, std::string(numbers[i].first) + "Caption", numbers[i].first,
                {{40.0f, 40.0f + 150.0f * i}, {400.0f, 120.0f}, {0, 0}, {0, 0}}, Look().captionSize,
                engine::TextAnchor::MiddleLeft);
        ui.*numbers[i].second = &b.Label(own, numbers[i].first, "0",
                                         {{-40.0f, 40.0f + 150.0f * i}, {400.0f, 120.0f}, {1, 0}, {1, 0}},
                                         Look().numberSize, engine::TextAnchor::MiddleRight);
    }
    // Starts 20 below the end of the board and is an empty group at this point.
    GameObject& search = b.Group(panel, "Search", Top({0, 1340.0f}, {600.0f, 120.0f}));
    own.SetActive(false);
    ui.offline_versus_ui = {&board, &heading, &own, &search};
}

// A received challenge: a badge on the Versus entry and a notice above the world.
void BuildChallengeNotice(InterfaceBuilder& b, GameObject& canvas, GameObject& versusButton,
                          GameObject& versusPanel) {
    // The component lives on the canvas because the badge, the banner and the versus panel are all
    // inactive at the start, and it has to be there to switch them on.
    auto& notice = canvas.AddComponent<ChallengeNotice>();
    GameObject& badge =
        b.Panel(versusButton, "Badge", {{-4.0f, 4.0f}, {44.0f, 44.0f}, {1, 0}, {1, 0}}, Look().badge);
    b.Label(badge, "Mark", "!", Centered({44.0f, 44.0f}), 36);
    badge.SetActive(false);
    // A child of the canvas made after the SidePanels group, so the banner draws over an open side
    // panel. The detail panels and overlays are built later and still cover it.
    GameObject& banner =
        b.Panel(canvas, "ChallengeNotice",
                Top({0, kSideMenuTop + kSideMenuHeight + 10.0f}, {1040.0f, 120.0f}), Look().badge);
    notice.noticeText = &b.Label(banner, "Text", "", {{30.0f, 0}, {700.0f, 120.0f}, {0, 0}, {0, 0}},
                                 Look().captionSize, engine::TextAnchor::MiddleLeft);
    // Bound to the notice component and not to the interface, hence the bare button with a
    // separate Bind.
    engine::Button& open =
        b.BareButton(banner, "Open", "Answer", {{-20.0f, 15.0f}, {260.0f, 90.0f}, {1, 0}, {1, 0}});
    ui_parts::Bind(open, &notice, "Open");
    banner.SetActive(false);
    // The component gets plain links to the parts built above; the versus panel is the one from
    // the side panels, not a copy.
    notice.badge = &badge;
    notice.notice = &banner;
    notice.versusPanel = &versusPanel;
}

void BuildSidePanels(InterfaceBuilder& b, GameObject& canvas) {
    UIManager& ui = b.ui();
    // Side panel i is opened by SOL_UI_KONTROL with i + 1 (first four) or i + 2 (last four).
    const char* names[] = {"Garage", "Ranking",  "Friends",  "Missions",
                           "Versus", "Requests", "Settings", "Store"};
    // Names, selectors and captions are read with the same index. The selectors leave out 5,
    // because that one closes the panels; so Missions at index 3 is "4" and Versus at index 4 is
    // "6".
    const char* selectors[] = {"1", "2", "3", "4", "6", "7", "8", "9"};
    // Short captions that fit the entries whole.
    const char* captions[] = {"Cars", "Rank", "Friends", "Goals", "Versus", "Asks", "Setup", "Shop"};
    // The menu is created before the group of panels, so an open panel draws over the menu where
    // the two meet.
    GameObject& menu = b.Group(canvas, "SideMenu", Top({0, kSideMenuTop}, {kScreenWidth, kSideMenuHeight}));
    GameObject& panels = b.Group(canvas, "SidePanels", FullScreen());
    for (int i = 0; i < 8; ++i) {
        // The Garage entry opens the garage screen itself (bound by the garage's builder).
        const bool garage = std::string_view(names[i]) == "Garage";
        // Eight entries 125 wide at a step of 135, with centers from -472.5 to 472.5, so the line
        // is symmetric around the middle with gaps of 10. The Garage entry passes an empty
        // operation and leaves here without a binding.
        engine::Button& open = b.Button(
            menu, std::string(names[i]) + "Button", captions[i],
            Top({-472.5f + 135.0f * i, 0}, {125.0f, kSideMenuHeight}), garage ? "" : "SOL_UI_KONTROL",
            garage ? std::vector<std::string>{} : std::vector<std::string>{selectors[i]}, Look().info);
        // Kept in the order of the names, so index 4 is the Versus entry.
        ui.side_menu_buttons.emplace_back(&open);
        // The Store entry shows the diamond items, on their own page.
        if (std::string_view(names[i]) == "Store") {
            // Drops the binding to selector 9 that the button was just given, otherwise the empty
            // Store panel would open as well. The two new bindings are added in the order they are
            // needed: first close the side panels, then open the diamonds page.
            open.onClick.RemoveAllBindings();
            ui_parts::Bind(open, &ui, "SOL_UI_KONTROL", {kCloseSidePanels});
            ui_parts::Bind(open, &ui, "Elmas_Ac");
        }
        GameObject& panel =
            b.Panel(panels, names[i], Top({0, kTopBarHeight}, {kScreenWidth, 1560.0f}), Look().panel);
        b.Label(panel, "Title", names[i], Top({0, 30.0f}, {700.0f, 100.0f}), 56);
        b.CloseButton(panel, "SOL_UI_KONTROL", {kCloseSidePanels});
        // Filled for every entry, including Garage and Store whose buttons do not open it here, so
        // that the index still matches the selectors. Skipping a panel would shift all that
        // follow.
        ui.sol_ui.emplace_back(&panel);
        panel.SetActive(false);
        if (std::string_view(names[i]) == "Garage") {
            // The coin balance where coins buy cars and hats; the garage screen, when built,
            // shows it in its own header instead.
            ui.sol_ust_coin_amount =
                &b.Label(panel, "Coins", "0.0", {{30.0f, 40.0f}, {300.0f, 80.0f}, {0, 0}, {0, 0}},
                         Look().captionSize, engine::TextAnchor::MiddleLeft);
        } else if (std::string_view(names[i]) == "Missions") {
            // The scene refreshes the list when it opens.
            ui_parts::Bind(open, &ui, "Gorevler_UI_Duzenle");
            // The Missions button now has two bindings, first the one that opens the panel and
            // then the refresh of the list.
            BuildMissionList(b, panel);
        } else if (std::string_view(names[i]) == "Versus") {
            BuildVersusPage(b, panel);
            // Needs both the menu entry, which carries the badge, and the finished panel, so it
            // can only run inside this loop after both exist.
            BuildChallengeNotice(b, canvas, open.gameObject(), panel);
        }
    }
}

// ---- detail panels

struct DetailPanel {
    const char* name;
    const char* title;
    PanelField panel;
    // A vector and not a single label: each caption adds one Text at its end, so the position of a
    // line in the panel is its index in the vector.
    LinesField lines;                   // nullptr for the free resets
    std::vector<const char*> captions;  // what each preview line shows, beside its "now->next"
    const char* resetOpen;              // the reset's confirmation, for the free resets
    const char* explains;               // for the free resets: what goes back to its start
};

void BuildDetailPanels(InterfaceBuilder& b, GameObject& canvas) {
    using U = UIManager;
    UIManager& ui = b.ui();
    // An entry is one of two kinds: lines with captions, or resetOpen with explains. Where lines
    // is nullptr the captions must be empty, because the loop below follows the pointer once per
    // caption. Keep the order of the captions in step with the code that writes the lines, as the
    // index is the only link between them.
    const DetailPanel details[] = {
        {"Damage",
         "Damage",
         &U::damage_ayrinti_obj,
         &U::damage_ayrinti_text,
         {"Damage", "Price"},
         nullptr,
         nullptr},
        {"Income",
         "Income",
         &U::coin_per_second_obj,
         &U::coin_per_second_ayrinti_text,
         {"Coins a second", "Price"},
         nullptr,
         nullptr},
        {"KillCoins",
         "Coins per kill",
         &U::coin_bonus_obj,
         &U::coin_bonus_ayrinti_text,
         {"Coins per kill", "Price"},
         nullptr,
         nullptr},
        {"CarLevel",
         "Car level",
         &U::car_level_obj,
         &U::car_level_ayrinti_text,
         {"Level", "Attack", "Income", "Price", "Bullets", "Attack speed"},
         nullptr,
         nullptr},
        {"AttackSpeed",
         "Attack speed",
         &U::car_attack_speed_obj,
         &U::car_attack_speed_ayrinti_text,
         {"Seconds a volley", "Price"},
         nullptr,
         nullptr},
        {"Bullets",
         "Bullets",
         &U::bullet_multiple_obj,
         &U::bullet_multiple_ayrinti_text,
         {"Bullets a volley", "Price"},
         nullptr,
         nullptr},
        {"ZombieLevel",
         "Zombie level",
         &U::zombie_level_obj,
         &U::zombie_level_ayrinti_text,
         {"Level", "Spawn time", "Per spawn", "Price"},
         nullptr,
         nullptr},
        {"SpawnTime",
         "Spawn time",
         &U::zombie_spawn_obj,
         &U::zombie_spawn_ayrinti_text,
         {"Seconds", "Price"},
         nullptr,
         nullptr},
        {"SpawnCount",
         "Zombies per spawn",
         &U::zombie_multiple_obj,
         &U::zombie_multiple_ayrinti_text,
         {"Per spawn", "Price"},
         nullptr,
         nullptr},
        {"ScoreBonus",
         "Score bonus",
         &U::skor_bonus_obj,
         &U::skor_bonus_ayrinti_text,
         {"Score bonus", "Price"},
         nullptr,
         nullptr},
        {"Defense",
         "Defense",
         &U::defense_ayrinti_obj,
         &U::defense_ayrinti_text,
         {"Defense", "Price"},
         nullptr,
         nullptr},
        {"Health",
         "Health",
         &U::health_ayrinti_obj,
         &U::health_ayrinti_text,
         {"Health", "Price"},
         nullptr,
         nullptr},
        {"LevelReset",
         "Reset zombie level",
         &U::zombie_level_sifirlama_ayrinti_obj,
         nullptr,
         {},
         "Zombie_level_sifirla_ac",
         "The zombie level goes back to 1 and its price to 1,000 coins. Spawn time and zombies per spawn "
         "stay. "
         "It costs nothing."},
        {"SpawnReset",
         "Reset spawn time",
         &U::zombie_speed_sifirlama_ayrinti_obj,
         nullptr,
         {},
         "Zombie_spawn_sifirla_ac",
         "The spawn time goes back to 3.0 seconds and its price to 500 coins. It costs nothing."},
        {"CountReset",
         "Reset zombies per spawn",
         &U::zombie_multiple_sifirlama_ayrinti_obj,
         nullptr,
         {},
         "Zombie_multiple_sifirla_ac",
         "Zombies per spawn go back to 1 and the price to 1,000 coins. It costs nothing."},
    };
    // One group for all detail panels, added to the canvas after the side panels and so drawn over
    // them.
    GameObject& group = b.Group(canvas, "Details", FullScreen());
    for (const DetailPanel& d : details) {
        GameObject& panel = b.Panel(group, d.name, Centered({960.0f, 1100.0f}), Look().panel);
        b.Label(panel, "Title", d.title, Top({0, 30.0f}, {700.0f, 100.0f}), 52);
        // Selector 0 stands for no panel; the real panels are numbered from 1.
        b.CloseButton(panel, "Ayrintili_UI_Kontrol", {"0"});
        // Each line: what it is on the left, "now->next" on the right.
        for (std::size_t line = 0; line < d.captions.size(); ++line) {
            // Lines start at 170, below the title, with a step of 130. The longest list, the six
            // lines of the car level, puts its last line at 820 and ends at 930 within the panel's
            // 1100.
            const float y = 170.0f + 130.0f * static_cast<float>(line);
            const std::string name = "Line" + std::to_string(line);
            b.Label(panel, name + "Caption", d.captions[line], {{50.0f, y}, {400.0f, 110.0f}, {0, 0}, {0, 0}},
                    40, engine::TextAnchor::MiddleLeft)
                .color = Look().progress;
            (ui.*d.lines)
                .emplace_back(&b.Label(panel, name, "", {{-50.0f, y}, {420.0f, 110.0f}, {1, 0}, {1, 0}},
                                       Look().numberSize, engine::TextAnchor::MiddleRight));
        }
        // An entry with resetOpen also needs explains: the text is passed on as a std::string,
        // which must not be made from a null pointer.
        if (d.resetOpen != nullptr) {
            b.Label(panel, "Explains", d.explains, Top({0, 200.0f}, {840.0f, 400.0f}), 40).wrap = true;
            // This button only opens the confirmation; the reset itself is bound to the "Yes"
            // button there.
            b.Button(panel, "Reset", "Reset", Top({0, 800.0f}, {600.0f, 140.0f}), d.resetOpen, {},
                     Look().negative);
        }
        ui.*d.panel = &panel;
        // Hidden until its selector is called, so the fifteen panels can all share the middle of
        // the screen.
        panel.SetActive(false);
    }
}

// ---- reset confirmations

void BuildResetConfirmations(InterfaceBuilder& b, GameObject& canvas) {
    struct Confirmation {
        const char* name;
        const char* question;
        PanelField panel;
        const char* reset;
        const char* close;
    };
    // Each entry names two operations: one that resets and one that closes the question. The "No"
    // button uses only the second, which leaves the detail panel underneath as it was.
    const Confirmation confirmations[] = {
        {"Level", "Reset the zombie level to 1?", &UIManager::reset_zombie_level_onay, "Zombie_Level_Sifirla",
         "Zombie_level_sifirla_Kapa"},
        {"Spawn", "Reset the spawn time to 3.0 seconds?", &UIManager::reset_zombie_spawn_onay,
         "Zombie_Spawn_Sifirla", "Zombie_spawn_sifirla_Kapa"},
        {"Count", "Reset zombies per spawn to 1?", &UIManager::reset_zombie_multiple_onay,
         "Zombie_Multiple_Sifirla", "Zombie_multiple_sifirla_Kapa"},
    };
    // Must come after the detail panels on the canvas, since a question has to cover the panel it
    // was opened from.
    GameObject& group = b.Group(canvas, "ResetConfirm", FullScreen());
    for (const Confirmation& c : confirmations) {
        // Opaque and the size of the detail panel it opens from, so the question stands alone.
        GameObject& panel = b.Panel(group, c.name, Centered({960.0f, 1100.0f}), Look().panelOpaque);
        b.Label(panel, "Question", c.question, Top({0, 300.0f}, {840.0f, 220.0f}), 52).wrap = true;
        // Pressing it takes three bindings, added in this order: the reset, then closing the
        // question, then selector 0 to close the detail panel behind it.
        engine::Button& yes =
            b.Button(panel, "Yes", "Yes", Top({-190.0f, 700.0f}, {320.0f, 130.0f}), c.reset);
        ui_parts::Bind(yes, &b.ui(), c.close);
        ui_parts::Bind(yes, &b.ui(), "Ayrintili_UI_Kontrol", {"0"});  // done: back to the page
        b.Button(panel, "No", "No", Top({190.0f, 700.0f}, {320.0f, 130.0f}), c.close, {}, Look().negative);
        b.ui().*c.panel = &panel;
    }
}

// ---- overlays: reward notice, start screen, boom, start fade

constexpr int kRewardNoticeItems = 15;

void BuildRewardNotice(InterfaceBuilder& b, GameObject& canvas) {
    UIManager& ui = b.ui();
    // Black at three quarters, so the game stays dimly visible behind the reward.
    GameObject& overlay = b.Panel(canvas, "RewardNotice", FullScreen(), {0.0f, 0.0f, 0.0f, 0.75f});
    GameObject& items = b.Group(overlay, "Items", Centered({900.0f, 600.0f}));
    for (int i = 0; i < kRewardNoticeItems; ++i) {
        // Item 0, shown last, is the closing hint under the reward, not over it.
        const Place place = i == 0 ? Place{{0.0f, 360.0f}, {900.0f, 100.0f}} : Centered({900.0f, 600.0f});
        // The rewards, 600 high around the middle, end 300 below it. The hint is 100 high around
        // 360, so it starts at 310 and leaves 10 between them. The rewards share one place and
        // start hidden.
        GameObject& item = b.Panel(items, "Item" + std::to_string(i), place, Look().panel);
        // Items 1 to 11 get a numbered caption and 12 to 14 a fixed text instead. The amounts in
        // those texts are only shown, not granted, and must match what is paid out elsewhere.
        std::string caption = i == 0 ? "Press OK to close" : "Reward " + std::to_string(i);
        if (i == 12) caption = "+15,000 coins  +25 diamonds";
        if (i == 13) caption = "+50,000 coins  +100 diamonds";
        if (i == 14) caption = "+250,000 coins  +500 diamonds";
        b.Label(item, "Caption", std::move(caption), Centered({860.0f, i == 0 ? 90.0f : 200.0f}),
                i == 0 ? 40 : 48);
        // The index in this vector is the item number, with the hint at 0, so items may be added
        // at the end but not in between.
        ui.reward_notice_items.emplace_back(&item);
        item.SetActive(false);
    }
    b.Button(overlay, "Close", "OK", Top({0, 1400.0f}, {400.0f, 140.0f}), "Reward_Notice_Kapat");
    ui.reward_notice = &overlay;
}

void BuildStartScreen(InterfaceBuilder& b, GameObject& canvas) {
    UIManager& ui = b.ui();
    GameObject& screen = b.Panel(canvas, "StartScreen", FullScreen(), Look().panel);
    // Below the tour's panel, which tells a new player why the name is asked.
    b.Label(screen, "Prompt", "Choose your name", Top({0, 760.0f}, {900.0f, 120.0f}), 56);
    // Names are limited to 16 characters at input. The interface holds the field, while the button
    // beneath it calls another component.
    ui.characternametext = &b.Field(screen, "NameField", "Name", Top({0, 920.0f}, {800.0f, 130.0f}), 16);
    // The ranking component is looked up by a type name containing a dotless i, so the string must
    // match it letter for letter and the file must keep its encoding. As with the missions, the
    // component has to be in the scene before this runs.
    engine::Button& join = b.BareButton(screen, "Register", "OK", Top({0, 1100.0f}, {500.0f, 140.0f}));
    // The ranking component registers the name and calls AdGuncelle when it succeeds.
    ui_parts::Bind(join, b.scene().FindComponentByTypeName("Sıralama"), "Kaydol");
    ui.start_screen = &screen;
    // Shown once the record is in place and holds no registered name (the load, the tour's
    // name step): a returning player never sees it.
    screen.SetActive(false);
}

void BuildEffects(InterfaceBuilder& b, GameObject& canvas) {
    UIManager& ui = b.ui();
    GameObject& boomPanel = b.Panel(canvas, "Boom", Centered({700.0f, 700.0f}), {1.0f, 0.55f, 0.1f, 0.85f});
    b.Label(boomPanel, "Caption", "BOOM!", Centered({700.0f, 200.0f}), 96);
    ui.boom = &boomPanel;
    // Fully opaque and the last child added to the canvas here, so it covers everything built
    // before it until it is faded or switched off.
    ui.start_fade = &b.Panel(canvas, "StartFade", FullScreen(), {0.0f, 0.0f, 0.0f, 1.0f});
}

}  // namespace

// Call it once for each interface object. Pages, side menu buttons, side panels, detail lines and
// reward items are appended to their vectors and nothing is cleared first, so a second call would
// leave the old entries in front. The mission and ranking components must already be in the scene,
// and the look must be chosen beforehand.
void BuildMainInterface(engine::Scene& scene, engine::GameObject& canvas, UIManager& ui) {
    InterfaceBuilder b(scene, ui);
    // Later siblings draw over earlier ones: pages, bars, panels, then the overlays.
    BuildTopBar(b, canvas);
    // The order of these four calls is also the order of the pages in arka.
    BuildUpgradesPage(b, canvas);
    BuildZombiesPage(b, canvas);
    BuildDiamondsPage(b, canvas);
    BuildStatsPage(b, canvas);
    // Placed between the pages, which it has to cover, and the panels, which have to cover it.
    BuildPageTitle(b, canvas);
    BuildBottomBar(b, canvas);
    BuildSidePanels(b, canvas);
    BuildDetailPanels(b, canvas);
    BuildResetConfirmations(b, canvas);
    BuildRewardNotice(b, canvas);
    BuildStartScreen(b, canvas);
    BuildEffects(b, canvas);
}

}  // namespace game
