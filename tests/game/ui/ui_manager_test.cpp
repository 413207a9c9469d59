// Tests of the main interface on a headless scene built with BuildMainInterface: the refresh
// texts and preview lines, the panels and tabs, the Escape key, the economy's buttons through
// their bindings, the promotion codes with their notice, and the mission list.
#include "game/ui/ui_manager.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/input.h"
#include "engine/object.h"
#include "engine/scene.h"
#include "engine/transform.h"
#include "engine/widgets.h"
#include "game/config/config.h"
#include "game/data/culture.h"
#include "game/data/data_manager.h"
#include "game/data/number_forms.h"
#include "game/run/car_features.h"
#include "game/run/zombie_manager.h"
#include "game/scene/main_screen.h"

namespace {

// Put on the templates and carried over to the zombies spawned from them, which lets the tests
// count spawned zombies without knowing their names.
constexpr const char* kZombieTag = "test_zombie";

// The interface with a record, the spawner (five regular templates, one boss template, one
// spawn point) and the settings with three promotion codes.
class MainInterface : public testing::Test {
protected:
    // Everything the interface reads, from culture and settings to the record and the spawner, is
    // in place before it is built and play begins. Tests then start from a scene that has already
    // run one frame.
    MainInterface() {
        // The culture is shared by the whole process, so the destructor puts the old one back. The
        // expected texts, such as 1.5K and 1,000, need the separators of en-US.
        savedCulture_ = game::Culture::Current().name();
        game::Culture::SetCurrent("en-US");
        config_.promotionCodes = {"111-AAA-111", "222-BBB-222", "333-CCC-333"};
        scene.SetService<game::Config>(&config_);

        auto& data = scene.CreateGameObject("DataManager").AddComponent<game::DataManager>();
        data.playerData = std::make_unique<game::SaveData>(game::NewPlayerSaveData());
        // A shortcut to the record owned by the data manager. Tests may assign a whole new record
        // through it, but replacing playerData itself would leave this pointer dangling.
        record = data.playerData.get();

        auto& spawnerObject = scene.CreateGameObject("Spawner");
        spawner = &spawnerObject.AddComponent<game::ZombieManager>();
        // The number of templates is what limits the zombie level: with five of them the level
        // stops at 4, as ZombieLevelStopsBelowTheTemplateCount checks.
        for (int level = 0; level < 5; ++level) spawner->Zombies.emplace_back(&ZombieTemplate("Zombie"));
        spawner->Zombies_Boss.emplace_back(&ZombieTemplate("Boss"));
        spawner->Zombie_Spawn_Pos.emplace_back(&scene.CreateGameObject("SpawnPoint"));

        auto& canvas = scene.CreateGameObject("Canvas");
        canvas.AddComponent<engine::Canvas>();
        ui = &canvas.AddComponent<game::UIManager>();
        game::BuildMainInterface(scene, canvas, *ui);
        scene.BeginPlay();
        // Short enough to leave the start fade on the screen, which the first test relies on.
        scene.Frame(0.01f);
    }

    ~MainInterface() override { game::Culture::SetCurrent(savedCulture_); }

    engine::GameObject& ZombieTemplate(std::string name) {
        engine::GameObject& original = scene.CreateTemplate(std::move(name));
        original.SetTag(kZombieTag);
        return original;
    }

    // A wrong path marks the test as failed but does not stop it. The canvas is returned in its
    // place, so callers can go on without a null check; results read after such a failure describe
    // the canvas and mean nothing.
    engine::GameObject& Object(const std::string& path) {
        engine::GameObject* object = scene.Find(path);
        if (object == nullptr) ADD_FAILURE() << "no object " << path;
        return object != nullptr ? *object : *scene.Find("Canvas");
    }
    std::string TextOf(const std::string& path) {
        auto* text = Object(path).GetComponent<engine::Text>();
        return text != nullptr ? text->text : "<no text>";
    }
    bool Shown(const std::string& path) { return Object(path).activeSelf(); }
    // True means that the button took the press, not that the action succeeded: a purchase refused
    // for lack of diamonds or coins still returns true. False means there is no button or it does
    // not answer, as during a battle.
    bool Click(const std::string& path) {
        auto* button = Object(path).GetComponent<engine::Button>();
        return button != nullptr && button->Click();
    }
    // Runs whole steps of 0.1 s until the time is covered, so a value between steps is rounded up:
    // 1.05 gives eleven frames, about 1.1 s. Time checks in the tests keep some distance from the
    // limit for this reason.
    void Run(float seconds) {
        for (float t = 0.0f; t < seconds; t += 0.1f) scene.Frame(0.1f);
    }
    // Which of the listed objects are shown, as a string of 0 and 1.
    std::string ShownPattern(const std::vector<std::string>& paths) {
        // Digits follow the order of the paths, so 0100 means that only the second listed object
        // is shown. One comparison then also proves that the others are hidden.
        std::string pattern;
        for (const std::string& path : paths) pattern += Shown(path) ? '1' : '0';
        return pattern;
    }
    std::size_t ZombieCount() const { return scene.FindGameObjectsWithTag(kZombieTag).size(); }

    engine::Scene scene;
    game::SaveData* record = nullptr;
    game::UIManager* ui = nullptr;
    game::ZombieManager* spawner = nullptr;

private:
    game::Config config_;
    std::string savedCulture_;
};

// The order sets the digit positions in the patterns below: Garage is the first digit, Versus the
// fifth, Store the eighth.
const std::vector<std::string> kSidePanels = {"Canvas/SidePanels/Garage",   "Canvas/SidePanels/Ranking",
                                              "Canvas/SidePanels/Friends",  "Canvas/SidePanels/Missions",
                                              "Canvas/SidePanels/Versus",   "Canvas/SidePanels/Requests",
                                              "Canvas/SidePanels/Settings", "Canvas/SidePanels/Store"};
// Pattern order for the pages: improvements, zombies, diamonds, statistics. The markers below use
// the same order, so the two patterns can be read side by side.
const std::vector<std::string> kPages = {"Canvas/Upgrades", "Canvas/Zombies", "Canvas/Diamonds",
                                         "Canvas/Stats"};
const std::vector<std::string> kMarkers = {
    "Canvas/BottomBar/ImprovementsTabMarker", "Canvas/BottomBar/ZombieTabMarker",
    "Canvas/BottomBar/DiamondTabMarker", "Canvas/BottomBar/StatsTabMarker"};

// ---- scene start

TEST_F(MainInterface, StartShowsThePageOfImprovementsAndHidesOverlays) {
    EXPECT_EQ(ShownPattern(kPages), "1000");
    // The first page is open without a tab having been pressed, and no marker is lit until one is.
    EXPECT_EQ(ShownPattern(kMarkers), "0000");
    EXPECT_EQ(ShownPattern({"Canvas/Boom", "Canvas/RewardNotice", "Canvas/ResetConfirm/Level",
                            "Canvas/ResetConfirm/Spawn", "Canvas/ResetConfirm/Count"}),
              "00000");
    // Still up after the single 0.01 s frame of the constructor, and gone once another 1.3 s have
    // passed.
    EXPECT_TRUE(Shown("Canvas/StartFade"));
    Run(1.3f);
    EXPECT_FALSE(Shown("Canvas/StartFade"));
}

// ---- layout

// Every widget's screen rectangle, placed through its ancestors from the 1080x1920 screen.
void PlaceAll(const engine::Transform& node, const engine::ScreenRect& parentRect,
              std::vector<std::pair<const engine::GameObject*, engine::ScreenRect>>& out) {
    // A node without a widget hands its parent's rectangle on unchanged, so plain grouping objects
    // do not disturb the placement of what lies below them.
    engine::ScreenRect rect = parentRect;
    if (const auto* widget = node.gameObject().GetComponent<engine::Widget>()) {
        rect = engine::PlaceRect(widget->rect, parentRect);
        out.emplace_back(&node.gameObject(), rect);
    }
    // Passes this node's own rectangle down, because a child's placement is relative to its
    // nearest ancestor with a widget. Parents therefore come before their children in the result.
    for (const engine::Transform* child : node.children()) PlaceAll(*child, rect, out);
}

bool Overlap(const engine::ScreenRect& a, const engine::ScreenRect& b) {
    // The comparisons are strict, so rectangles that only share an edge do not overlap: one ending
    // at x = 540 and another starting at 540 may stand side by side.
    return a.min.x < b.max.x && b.min.x < a.max.x && a.min.y < b.max.y && b.min.y < a.max.y;
}

TEST_F(MainInterface, WidgetsLieOnTheScreenAndSiblingButtonsDoNotOverlap) {
    std::vector<std::pair<const engine::GameObject*, engine::ScreenRect>> placed;
    // The canvas covers the screen.
    for (const engine::Transform* child : Object("Canvas").transform().children())
        PlaceAll(*child, {{0.0f, 0.0f}, {1080.0f, 1920.0f}}, placed);
    // The loops below would pass on an empty list, so this first makes sure that the interface was
    // really built and walked.
    ASSERT_GT(placed.size(), 300u);
    for (const auto& [object, rect] : placed) {
        // Active flags play no part in the walk, so widgets on closed panels and pages have to fit
        // the screen as well.
        EXPECT_TRUE(rect.min.x >= 0.0f && rect.min.y >= 0.0f && rect.max.x <= 1080.0f &&
                    rect.max.y <= 1920.0f)
            << object->name() << " at " << rect.min.x << "," << rect.min.y << " - " << rect.max.x << ","
            << rect.max.y;
    }
    // Starting the inner loop after i compares each pair once and never a widget with itself.
    for (std::size_t i = 0; i < placed.size(); ++i)
        for (std::size_t j = i + 1; j < placed.size(); ++j) {
            const engine::GameObject* a = placed[i].first;
            const engine::GameObject* b = placed[j].first;
            // Only children of the same parent are compared. Buttons on different pages or panels
            // may take the same place, since those are not shown together.
            if (a->transform().parent() != b->transform().parent()) continue;
            // Captions, icons and other widgets may lie on top of a button; only two buttons
            // competing for the same press count as an overlap.
            if (a->GetComponent<engine::Button>() == nullptr || b->GetComponent<engine::Button>() == nullptr)
                continue;
            EXPECT_FALSE(Overlap(placed[i].second, placed[j].second)) << a->name() << " and " << b->name();
        }
}

TEST_F(MainInterface, BoomShowsForTwoSeconds) {
    ui->Boom_ac();
    EXPECT_TRUE(Shown("Canvas/Boom"));
    // Stops shortly before the two seconds, and the short run below goes just past them, so both
    // an early and a late end are caught.
    Run(1.9f);
    EXPECT_TRUE(Shown("Canvas/Boom"));
    Run(0.2f);
    EXPECT_FALSE(Shown("Canvas/Boom"));
}

// ---- refresh

TEST_F(MainInterface, LoadRefreshClosesPanelsAndSetsDoublers) {
    // Opens the Missions panel, and the next line the coin details, so that the refresh has
    // something to close.
    ui->SOL_UI_KONTROL(4.0f);
    ui->Ayrintili_UI_Kontrol(3.0f);
    // A value of 2 marks the doubler as owned. It is written straight to the record, as a load
    // would do, so the panels can only learn of it from the refresh.
    record->score_2x = 2.0f;
    ui->Butun_Verileri_Tekrar_Guncelle();
    EXPECT_EQ(ShownPattern(kSidePanels), "00000000");
    EXPECT_FALSE(Shown("Canvas/Details/KillCoins"));
    EXPECT_FALSE(Shown("Canvas/Diamonds/Score2x/Buy"));
    EXPECT_TRUE(Shown("Canvas/Diamonds/Score2x/Bought"));
}

TEST_F(MainInterface, NewPlayerRefreshTexts) {
    ui->UIGuncelle();
    // Coins and diamonds each appear in two places, and one refresh must write both. Large prices
    // are shortened, so 1000 reads 1.0K while 500 stays 500.0.
    const std::pair<const char*, const char*> cases[] = {
        {"Canvas/TopBar/Coins", "0.0"},
        {"Canvas/SidePanels/Garage/Coins", "0.0"},
        {"Canvas/TopBar/Distance", "0.0 km"},
        {"Canvas/TopBar/Income", "11"},
        {"Canvas/TopBar/Diamonds", "0"},
        {"Canvas/Diamonds/Balance", "0"},
        {"Canvas/Upgrades/DamageButton/Value", "13"},
        {"Canvas/Upgrades/DamageButton/Price", "100.0"},
        {"Canvas/Upgrades/IncomeButton/Value", "+1"},
        {"Canvas/Zombies/SpawnTimeButton/Value", "3.0 sec"},
        {"Canvas/Zombies/SpawnTimeButton/Price", "500.0"},
        {"Canvas/Upgrades/AttackSpeedButton/Value", "3.0"},
        {"Canvas/Upgrades/AttackSpeedButton/Price", "1.0K"},
        {"Canvas/TopBar/Score", "0.0"},
        {"Canvas/TopBar/Name", "new_player"},
    };
    for (const auto& [path, text] : cases) EXPECT_EQ(TextOf(path), text) << path;
}

TEST_F(MainInterface, StatsPageShowsTheCarTotals) {
    // The fixture has no car, so this test adds one after play has begun. Nobody hands it to the
    // interface, which has to find it by itself when refreshing.
    auto& car = scene.CreateGameObject("Car").AddComponent<game::CarFeatures>();
    record->Damage = 1234.0f;
    ui->UIGuncelle();
    // The expected totals come from the car's own calculations, so changing the formulas does not
    // break this test; what is checked is that each line shows the matching total in grouped form.
    const std::pair<const char*, float> cases[] = {
        {"Canvas/Stats/Attack/Value", car.Calculate_All_Attack_Void()},
        {"Canvas/Stats/Defense/Value", car.Calculate_All_Defense_Void()},
        {"Canvas/Stats/Health/Value", car.Calculate_All_Health_Void()},
        {"Canvas/Stats/Bullets/Value", car.Calculate_All_Bullet_Void()},
    };
    for (const auto& [path, total] : cases) EXPECT_EQ(TextOf(path), game::GroupedIntegerForm(total)) << path;
    // Makes sure that the totals really differ here, since two equal numbers would hide a mix-up
    // of the lines.
    EXPECT_NE(TextOf("Canvas/Stats/Attack/Value"), TextOf("Canvas/Stats/Defense/Value"));
}

TEST_F(MainInterface, PreviewLinesShowCurrentAndNextValue) {
    ui->UIGuncelle();
    // Left of the arrow is the value held now, right of it the value announced for the next level.
    // For damage the announced 18 and 110.0 are what a purchase gives; for income they are not, as
    // UpgradeButtonBuysAndRefreshes shows.
    const std::pair<const char*, const char*> cases[] = {
        {"Canvas/Details/Income/Line0", "1->4"},
        {"Canvas/Details/Income/Line1", "100->150"},
        {"Canvas/Details/Damage/Line0", "13->18"},
        {"Canvas/Details/Damage/Line1", "100.0->110.0"},
        {"Canvas/Details/CarLevel/Line1", "23->33"},
        {"Canvas/Details/CarLevel/Line5", "3.0->3.0"},
        {"Canvas/Details/AttackSpeed/Line0", "3.0->2.9"},
        {"Canvas/Details/ZombieLevel/Line3", "1,000->1,300"},
    };
    for (const auto& [path, text] : cases) EXPECT_EQ(TextOf(path), text) << path;
}

// A refresh skips numbers whose text would not change; these cases are where that must not
// leave a stale text: a changed value, a label written by something else meanwhile, and a
// change of culture.
TEST_F(MainInterface, RepeatedRefreshesKeepEveryTextCurrent) {
    const std::string coins = "Canvas/TopBar/Coins";
    const std::string preview = "Canvas/Details/ZombieLevel/Line3";
    // Gives direct access to the text component, so the test can overwrite a label behind the
    // interface's back.
    auto label = [&](const std::string& path) { return Object(path).GetComponent<engine::Text>(); };
    ui->UIGuncelle();
    ASSERT_EQ(TextOf(preview), "1,000->1,300");

    record->Coin = 1500.0f;
    ui->UIGuncelle();
    EXPECT_EQ(TextOf(coins), "1.5K");

    // The record stays the same here, so a refresh that compared only the numbers would skip both
    // labels and leave these words on the screen.
    label(coins)->text = "stale";
    label(preview)->text = "stale";
    ui->UIGuncelle();
    EXPECT_EQ(TextOf(coins), "1.5K");
    EXPECT_EQ(TextOf(preview), "1,000->1,300");

    // Again no number changes, only the separators: 1.5K becomes 1,5K and 1,000 becomes 1.000. The
    // refresh has to notice the culture as well as the value.
    game::Culture::SetCurrent("de-DE");
    ui->UIGuncelle();
    EXPECT_EQ(TextOf(coins), "1,5K");
    EXPECT_EQ(TextOf(preview), "1.000->1.300");
}

TEST_F(MainInterface, UpgradeButtonBuysAndRefreshes) {
    // Exactly the price, so a balance equal to it is enough and nothing is left over.
    record->Coin = 100.0f;
    ASSERT_TRUE(Click("Canvas/Upgrades/DamageButton"));
    EXPECT_EQ(record->Coin, 0.0f);
    EXPECT_EQ(record->Damage, 18.0f);
    EXPECT_EQ(TextOf("Canvas/Upgrades/DamageButton/Value"), "18");
    EXPECT_EQ(TextOf("Canvas/Upgrades/DamageButton/Price"), "110.0");
    // The preview moves on with the purchase: from 13->18 to 18->23, the same step of 5 from the
    // new value.
    EXPECT_EQ(TextOf("Canvas/Details/Damage/Line0"), "18->23");

    // The income preview steps differ from what a purchase applies.
    record->Coin = 100.0f;
    ASSERT_TRUE(Click("Canvas/Upgrades/IncomeButton"));
    // The purchase adds 5 to the income of 1, although the preview had announced 4. The preview
    // below again adds its own step of 3 to the new value.
    EXPECT_EQ(record->Coin_per_second, 6.0f);
    // 100 times 1.2 in single precision gives the float just above 120, so the literal spells out
    // that neighbor for the exact comparison.
    EXPECT_EQ(record->Coin_per_second_Arttirma_Coin, 120.0000076f);
    EXPECT_EQ(TextOf("Canvas/Details/Income/Line0"), "6->9");
    // One float step below the price of 120.0000076, so the next click is refused and the coins
    // stay. Treating the price as a round 120 would let this purchase through.
    record->Coin = 120.0f;
    Click("Canvas/Upgrades/IncomeButton");
    EXPECT_EQ(record->Coin, 120.0f);
}

TEST_F(MainInterface, ZombieLevelStopsBelowTheTemplateCount) {
    // More than enough for all six clicks, so only the template count can stop the level. It
    // starts at 1, three clicks raise it to 4 and the other three change nothing.
    record->Coin = 1.0e9f;
    ASSERT_TRUE(Click("Canvas/BottomBar/ZombieTab"));
    for (int i = 0; i < 6; ++i) Click("Canvas/Zombies/ZombieLevelButton");
    EXPECT_EQ(record->Zombie_Level, 4.0f);
    EXPECT_EQ(TextOf("Canvas/Zombies/ZombieLevelButton/Value"), "4");
}

TEST_F(MainInterface, TestButtonWithAnUnknownValueOnlyRefreshes) {
    record->Coin = 500.0f;
    // A copy of the whole record, so the comparison below catches a change in any field that
    // equality covers, not just in the coins.
    const game::SaveData before = *record;
    ui->TestButton(4.0f);
    EXPECT_EQ(*record, before);
    // The coins were written straight to the record, so this text proves that the call refreshed
    // the labels even though its value selects nothing.
    EXPECT_EQ(TextOf("Canvas/TopBar/Coins"), "500.0");
    ui->TestButton(1.0f);
    EXPECT_EQ(record->diamond, 1000.0f);
}

// ---- panels

TEST_F(MainInterface, SidePanelSelectors) {
    struct Case {
        float gelen;
        const char* pattern;  // after SOL_UI_KONTROL(2) then SOL_UI_KONTROL(gelen)
    };
    // Each case starts with the Ranking panel open, so 01000000 means that the selector was
    // ignored. That holds for 0, 10 and the fractional 5.5, while 5 closes everything. Above 5 the
    // digit stands one place lower than the selector: 6 opens the fifth panel and 9 the eighth.
    const Case cases[] = {
        {1.0f, "10000000"}, {4.0f, "00010000"}, {6.0f, "00001000"}, {9.0f, "00000001"},
        {5.0f, "00000000"}, {5.5f, "01000000"}, {0.0f, "01000000"}, {10.0f, "01000000"},
    };
    for (const Case& c : cases) {
        ui->SOL_UI_KONTROL(2.0f);
        ui->SOL_UI_KONTROL(c.gelen);
        EXPECT_EQ(ShownPattern(kSidePanels), c.pattern) << c.gelen;
    }
    // The same panel as with selector 2, this time through the menu button, which also checks the
    // button's binding.
    ASSERT_TRUE(Click("Canvas/SideMenu/RankingButton"));
    EXPECT_EQ(ShownPattern(kSidePanels), "01000000");
    ASSERT_TRUE(Click("Canvas/SidePanels/Ranking/Close"));
    EXPECT_EQ(ShownPattern(kSidePanels), "00000000");
    // The Store entry shows the diamond items' page and closes the side panels.
    ui->SOL_UI_KONTROL(2.0f);
    ASSERT_TRUE(Click("Canvas/SideMenu/StoreButton"));
    EXPECT_EQ(ShownPattern(kSidePanels), "00000000");
    EXPECT_EQ(ShownPattern(kPages), "0010");
}

TEST_F(MainInterface, DetailPanelSelectors) {
    // Listed by selector, so selector 7 lights the seventh digit. A panel added in the middle
    // would shift the patterns below.
    const std::vector<std::string> details = {
        "Canvas/Details/Damage",      "Canvas/Details/Income",      "Canvas/Details/KillCoins",
        "Canvas/Details/CarLevel",    "Canvas/Details/AttackSpeed", "Canvas/Details/Bullets",
        "Canvas/Details/ZombieLevel", "Canvas/Details/SpawnTime",   "Canvas/Details/SpawnCount",
        "Canvas/Details/ScoreBonus",  "Canvas/Details/Defense",     "Canvas/Details/Health",
        "Canvas/Details/LevelReset",  "Canvas/Details/SpawnReset",  "Canvas/Details/CountReset"};
    ui->Ayrintili_UI_Kontrol(7.0f);
    EXPECT_EQ(ShownPattern(details), "000000100000000");
    // There are fifteen panels, so 16 is out of range, and 1.5 on the next line is not a whole
    // selector. Neither may close the panel that is open.
    ui->Ayrintili_UI_Kontrol(16.0f);
    ui->Ayrintili_UI_Kontrol(1.5f);
    EXPECT_EQ(ShownPattern(details), "000000100000000");
    ASSERT_TRUE(Click("Canvas/Upgrades/HealthInfo"));
    // Opening the health details closed the zombie level details: one panel is open at a time.
    EXPECT_EQ(ShownPattern(details), "000000000001000");
    ASSERT_TRUE(Click("Canvas/Details/Health/Close"));
    EXPECT_EQ(ShownPattern(details), "000000000000000");
}

TEST_F(MainInterface, TabsSetTitlePageAndMarkers) {
    struct Case {
        const char* tab;
        const char* title;
        const char* pages;
        const char* markers;
    };
    // The rows run in one scene and depend on their order, because markers carry over. The
    // statistics and improvements tabs change the page but not the markers, so the diamond marker
    // stays lit in the last two rows.
    const Case cases[] = {
        {"Canvas/BottomBar/ZombieTab", "Improvements", "0100", "0100"},
        {"Canvas/BottomBar/DiamondTab", "Diamond", "0010", "0010"},
        {"Canvas/BottomBar/StatsTab", "Stats", "0001", "0010"},  // markers unchanged
        {"Canvas/BottomBar/ImprovementsTab", "Improvements", "1000", "0010"},
    };
    for (const Case& c : cases) {
        ASSERT_TRUE(Click(c.tab)) << c.tab;
        EXPECT_EQ(TextOf("Canvas/Title"), c.title) << c.tab;
        EXPECT_EQ(ShownPattern(kPages), c.pages) << c.tab;
        EXPECT_EQ(ShownPattern(kMarkers), c.markers) << c.tab;
    }
}

TEST_F(MainInterface, DoublerPanelsFollowTheirOwnFlags) {
    // Only the coin doubler is owned, so a panel that followed another doubler's flag would show
    // in the pattern.
    record->coin_2x = 2.0f;
    ui->Diamond_UI_Kontrol();
    // Read the digits in pairs of Buy and Bought: 01 for the owned coin doubler, 10 for the score
    // and damage doublers still on sale.
    EXPECT_EQ(ShownPattern({"Canvas/Diamonds/Coin2x/Buy", "Canvas/Diamonds/Coin2x/Bought",
                            "Canvas/Diamonds/Score2x/Buy", "Canvas/Diamonds/Score2x/Bought",
                            "Canvas/Diamonds/Damage2x/Buy", "Canvas/Diamonds/Damage2x/Bought"}),
              "011010");
}

TEST_F(MainInterface, DoublerButtonBuysOnce) {
    // Enough for two purchases at 1000, so the second one below can only be refused because the
    // doubler is already owned, not for lack of diamonds.
    record->diamond = 2500.0f;
    ASSERT_TRUE(Click("Canvas/BottomBar/DiamondTab"));
    ASSERT_TRUE(Click("Canvas/Diamonds/Damage2x/Buy"));
    EXPECT_EQ(record->Damage2x, 2.0f);
    EXPECT_EQ(record->diamond, 1500.0f);
    EXPECT_FALSE(Shown("Canvas/Diamonds/Damage2x/Buy"));
    EXPECT_TRUE(Shown("Canvas/Diamonds/Damage2x/Bought"));
    EXPECT_EQ(TextOf("Canvas/Diamonds/Balance"), "1,500");
    // Called directly, because the Buy button is hidden by now. The balance of 1500 must stay.
    ui->Damage2x_satin_al();
    EXPECT_EQ(record->diamond, 1500.0f);
}

TEST_F(MainInterface, OfflineVersusPageParts) {
    const std::vector<std::string> parts = {
        "Canvas/SidePanels/Versus/Board", "Canvas/SidePanels/Versus/BoardHeading",
        "Canvas/SidePanels/Versus/OwnNumbers", "Canvas/SidePanels/Versus/Search"};
    // Values 1 and 2 both leave only the player's own numbers on the page; 0 brings back the
    // board, its heading and the search and hides those numbers.
    ui->Offline_Versus_Kontrol(1.0f);
    EXPECT_EQ(ShownPattern(parts), "0010");
    ui->Offline_Versus_Kontrol(2.0f);
    EXPECT_EQ(ShownPattern(parts), "0010");
    ui->Offline_Versus_Kontrol(0.0f);
    EXPECT_EQ(ShownPattern(parts), "1101");
}

TEST_F(MainInterface, EscapeHeldKeepsSidePanelsClosed) {
    ui->SOL_UI_KONTROL(3.0f);
    scene.input().KeyDown(engine::KeyCode::Escape);
    scene.Frame(0.02f);
    EXPECT_EQ(ShownPattern(kSidePanels), "00000000");
    // Opens the panel again while the key is still down. The next frame closes it, so the
    // interface reacts to the held key in each frame and not only to the first press.
    ui->SOL_UI_KONTROL(3.0f);
    scene.Frame(0.02f);  // still held
    EXPECT_EQ(ShownPattern(kSidePanels), "00000000");
    // From here on the panel has to survive a frame, which shows that the closing ends with the
    // release of the key.
    scene.input().KeyUp(engine::KeyCode::Escape);
    scene.Frame(0.02f);
    ui->SOL_UI_KONTROL(3.0f);
    scene.Frame(0.02f);
    EXPECT_EQ(ShownPattern(kSidePanels), "00100000");
}

TEST_F(MainInterface, FreeResetGoesThroughItsConfirmation) {
    record->Coin = 1.0e9f;
    ASSERT_TRUE(Click("Canvas/BottomBar/ZombieTab"));
    // Raises the level from 1 to 2, so that the reset has something to undo.
    ASSERT_TRUE(Click("Canvas/Zombies/ZombieLevelButton"));
    ASSERT_TRUE(Click("Canvas/Zombies/LevelResetButton"));
    // This press only opens the confirmation: the level is still 2 below, and it falls to 1 when
    // Yes is pressed.
    ASSERT_TRUE(Click("Canvas/Details/LevelReset/Reset"));
    EXPECT_TRUE(Shown("Canvas/ResetConfirm/Level"));
    EXPECT_EQ(record->Zombie_Level, 2.0f);
    ASSERT_TRUE(Click("Canvas/ResetConfirm/Level/Yes"));
    EXPECT_EQ(record->Zombie_Level, 1.0f);
    EXPECT_EQ(record->Zombie_Level_Arttirma_Coin, 1000.0f);
    EXPECT_EQ(record->Zombie_Spawn_Time_Arttirma_Coin, 1000.0f);  // keeps the level-up price
    EXPECT_FALSE(Shown("Canvas/ResetConfirm/Level"));
}

TEST_F(MainInterface, NameRegistrationAdoptsTheTypedName) {
    Object("Canvas/StartScreen/NameField").GetComponent<engine::InputField>()->SetText("Zed");
    // Stores the name and updates the top bar in one call; no separate refresh is made before the
    // label is checked.
    ui->AdGuncelle();
    EXPECT_EQ(record->character_name, "Zed");
    EXPECT_FALSE(Shown("Canvas/StartScreen"));
    EXPECT_EQ(TextOf("Canvas/TopBar/Name"), "Zed");
}

// ---- diamond items

TEST_F(MainInterface, DiamondItemsSpendAndSpawn) {
    // One diamond item: the button, its price in diamonds, and what a purchase on a fresh record
    // leaves in coins and adds in zombies.
    struct Case {
        const char* button;
        float diamonds;
        float coinsAfter;
        std::size_t zombiesAdded;
    };
    const Case cases[] = {
        {"Canvas/Diamonds/Coins2500Button", 10.0f, 2500.0f, 0},
        {"Canvas/Diamonds/Coins25KButton", 100.0f, 25000.0f, 0},
        {"Canvas/Diamonds/TenZombiesButton", 5.0f, 0.0f, 10},
        {"Canvas/Diamonds/FiveBossesButton", 10.0f, 0.0f, 5},
    };
    ASSERT_TRUE(Click("Canvas/BottomBar/DiamondTab"));
    for (const Case& c : cases) {
        // Zombies from earlier rows stay in the scene, so each row compares with the count taken
        // here rather than with zero.
        const std::size_t zombiesBefore = ZombieCount();
        *record = game::NewPlayerSaveData();
        // One diamond below the price, the closest amount that must still be refused.
        record->diamond = c.diamonds - 1.0f;
        // The press itself is accepted although the purchase is refused, which is why the count
        // and the balance are checked afterwards.
        ASSERT_TRUE(Click(c.button));
        EXPECT_EQ(ZombieCount(), zombiesBefore) << c.button;  // too few diamonds: nothing at all
        EXPECT_EQ(record->diamond, c.diamonds - 1.0f);
        record->diamond = c.diamonds;
        ASSERT_TRUE(Click(c.button));
        EXPECT_EQ(record->diamond, 0.0f) << c.button;
        EXPECT_EQ(record->Coin, c.coinsAfter) << c.button;
        // Spent diamonds also count as progress of the spending mission: an item for 10 raises it
        // from 0 to 10.
        EXPECT_EQ(record->mission_spend_diamond, c.diamonds) << c.button;
        EXPECT_EQ(ZombieCount() - zombiesBefore, c.zombiesAdded) << c.button;
        EXPECT_EQ(TextOf("Canvas/TopBar/Diamonds"), "0") << c.button;
    }
}

// ---- promotion codes

TEST_F(MainInterface, PromotionCodesPayOnceAndShowTheirNotice) {
    struct Case {
        const char* code;
        float coins;
        float diamonds;
        // Index of the picture in the reward notice that belongs to this code.
        int item;
    };
    const Case cases[] = {
        {"111-AAA-111", 15000.0f, 25.0f, 12},
        {"222-BBB-222", 50000.0f, 100.0f, 13},
        {"333-CCC-333", 250000.0f, 500.0f, 14},
    };
    ASSERT_TRUE(Click("Canvas/BottomBar/DiamondTab"));
    auto* field = Object("Canvas/Diamonds/PromoCode").GetComponent<engine::InputField>();
    for (const Case& c : cases) {
        *record = game::NewPlayerSaveData();
        // Opens a side panel first, so the pattern check below shows that redeeming a code closes
        // it.
        ui->SOL_UI_KONTROL(1.0f);
        field->SetText(c.code);
        ASSERT_TRUE(Click("Canvas/Diamonds/PromoButton"));
        EXPECT_EQ(record->Coin, c.coins) << c.code;
        EXPECT_EQ(record->diamond, c.diamonds) << c.code;
        // The field is emptied only when a code is accepted; a refused one stays in the field, as
        // the second attempt below shows.
        EXPECT_EQ(field->text(), "") << c.code;
        EXPECT_EQ(ShownPattern(kSidePanels), "00000000") << c.code;
        const std::string item = "Canvas/RewardNotice/Items/Item" + std::to_string(c.item);
        EXPECT_TRUE(Shown("Canvas/RewardNotice"));
        // The notice opens at once but its item does not: the reward's picture appears about a
        // second later.
        EXPECT_FALSE(Shown(item));
        Run(1.05f);
        EXPECT_TRUE(Shown(item));
        // Item0 gives way while the reward's picture is shown and returns about a second later.
        EXPECT_FALSE(Shown("Canvas/RewardNotice/Items/Item0"));
        Run(1.0f);
        EXPECT_TRUE(Shown("Canvas/RewardNotice/Items/Item0"));
        ASSERT_TRUE(Click("Canvas/RewardNotice/Close"));
        EXPECT_FALSE(Shown("Canvas/RewardNotice"));

        // Used now: the second attempt changes nothing and keeps the text.
        const game::SaveData before = *record;
        field->SetText(c.code);
        ASSERT_TRUE(Click("Canvas/Diamonds/PromoButton"));
        EXPECT_EQ(*record, before);
        EXPECT_EQ(field->text(), c.code);
        EXPECT_FALSE(Shown("Canvas/RewardNotice"));
    }
}

TEST_F(MainInterface, WrongPromotionCodeKeepsTheField) {
    auto* field = Object("Canvas/Diamonds/PromoCode").GetComponent<engine::InputField>();
    const game::SaveData before = *record;
    // Codes are compared exactly, so lower-case letters or a missing last character are refused.
    // Each refusal must also leave the typed text in the field.
    for (const char* text : {"111-aaa-111", "111-AAA-11", "222-BBB-22", ""}) {
        field->SetText(text);
        ui->PromoGir();
        EXPECT_EQ(field->text(), text);
    }
    EXPECT_EQ(*record, before);
    EXPECT_FALSE(Shown("Canvas/RewardNotice"));
}

// ---- mission list

TEST_F(MainInterface, MissionListPutsCompleteRowsFirstAndColorsThem) {
    // Equal to the target of 50, as the 5 battles below equal theirs, so both missions count as
    // complete without going past it.
    record->mission_defeat_enemies_current = 50.0f;
    record->mission_battle_win = 5.0f;
    ui->Gorevler_UI_Duzenle();
    engine::Transform& list = Object("Canvas/SidePanels/Missions/List").transform();
    std::vector<std::string> order;
    for (engine::Transform* row : list.children()) order.push_back(row->gameObject().name());
    // Gorev3 stands before Gorev1, as it does when each complete row is moved to the top in turn
    // and the later one ends up above. The incomplete rows keep their order.
    EXPECT_EQ(order, (std::vector<std::string>{"Gorev3", "Gorev1", "Gorev2", "Gorev4", "Gorev5", "Gorev6"}));

    const std::string base = "Canvas/SidePanels/Missions/List/";
    for (int k = 1; k <= 6; ++k) {
        const std::string row = base + "Gorev" + std::to_string(k);
        // Only the defeat and battle missions were filled above, so rows 1 and 3 alone get the
        // outline and the green button.
        const bool complete = k == 1 || k == 3;
        EXPECT_EQ(Object(row).GetComponent<engine::Outline>()->enabled(), complete) << k;
        const engine::Color color =
            Object(row + "/gorev" + std::to_string(k) + "_buton").GetComponent<engine::Image>()->color;
        // Colors are stored from 0 to 1, so they are scaled to 255 for comparison. The scaling can
        // round, hence the comparison with a small tolerance here and an exact one for alpha.
        EXPECT_FLOAT_EQ(color.r * 255.0f, complete ? 37.0f : 99.0f) << k;
        EXPECT_FLOAT_EQ(color.g * 255.0f, complete ? 130.0f : 66.0f) << k;
        EXPECT_FLOAT_EQ(color.b * 255.0f, complete ? 24.0f : 28.0f) << k;
        EXPECT_EQ(color.a, 1.0f);
    }
    // The number form depends on the mission: defeated enemies appear as whole numbers, while
    // distance and play time use the short form with one decimal, so 1000 reads 1.0K.
    EXPECT_EQ(TextOf(base + "Gorev1/gorev1_amount"), "50/50");
    EXPECT_EQ(TextOf(base + "Gorev2/gorev2_amount"), "0.0/1.0K");
    EXPECT_EQ(TextOf(base + "Gorev6/gorev6_amount"), "0.0/5.0");
    EXPECT_EQ(TextOf(base + "Gorev4/gorev4_odul"), "5");

    // A row that is no longer complete keeps its place.
    record->mission_battle_win = 0.0f;
    // Rows are moved up but never sorted back. Only Gorev1 is complete now and goes to the top,
    // which pushes Gorev3 down to second place instead of returning it to third.
    ui->Gorevler_UI_Duzenle();
    EXPECT_EQ(list.GetChild(0)->gameObject().name(), "Gorev1");
    EXPECT_EQ(list.GetChild(1)->gameObject().name(), "Gorev3");
}

TEST_F(MainInterface, NewPlayerMissionAmounts) {
    ui->Gorevler_UI_Duzenle();
    const std::string base = "Canvas/SidePanels/Missions/List/";
    EXPECT_EQ(TextOf(base + "Gorev1/gorev1_amount"), "0/50");
    EXPECT_EQ(TextOf(base + "Gorev2/gorev2_amount"), "0.0/1.0K");
    EXPECT_EQ(TextOf(base + "Gorev1/gorev1_odul"), "1");
}

}  // namespace

namespace {

// ---- a battle and the collapsed pages

TEST_F(MainInterface, WhileABattleRunsNoSidePanelOpensAndThePagesGiveWayToTheWorld) {
    // Opens the zombie page, so the test can tell later that the page shown before the battle
    // comes back and not the first one.
    ui->Zombie_AC();
    ui->New_Alt_UI_Kapat();  // what the arena does when a battle starts
    EXPECT_TRUE(game::UIManager::UpgradePagesCollapsed());
    EXPECT_EQ(ShownPattern(kPages), "0000");
    // Kept as strings so that the trace can print them; stof turns them into selectors that open a
    // panel outside a battle.
    for (const char* selector : {"1", "3", "6", "7"}) {
        SCOPED_TRACE(selector);
        ui->SOL_UI_KONTROL(std::stof(selector));
        EXPECT_EQ(ShownPattern(kSidePanels), "00000000");
    }
    // Neither the side-menu entries nor the collapse control answer a press.
    EXPECT_FALSE(Click("Canvas/SideMenu/VersusButton"));
    EXPECT_FALSE(Click("Canvas/SideMenu/FriendsButton"));
    // Called directly, past the button. It must not open the pages while the battle runs.
    ui->Sayfalari_Daralt();
    EXPECT_TRUE(game::UIManager::UpgradePagesCollapsed());

    ui->New_Alt_UI_Ac();  // the battle is over
    EXPECT_FALSE(game::UIManager::UpgradePagesCollapsed());
    // The zombie page that was open before the battle is shown again.
    EXPECT_EQ(ShownPattern(kPages), "0100");
    EXPECT_TRUE(Click("Canvas/SideMenu/VersusButton"));
    EXPECT_TRUE(Shown("Canvas/SidePanels/Versus"));
}

TEST_F(MainInterface, CollapseHidesThePagesAndShowsTheLastOneAgain) {
    // Opens the diamond page, whose pattern 0010 has to return after the pages were collapsed and
    // shown again.
    ui->Elmas_Ac();
    EXPECT_TRUE(Click("Canvas/BottomBar/Collapse"));
    EXPECT_TRUE(game::UIManager::UpgradePagesCollapsed());
    EXPECT_EQ(ShownPattern(kPages), "0000");
    EXPECT_FALSE(Shown("Canvas/Title"));
    // The caption names what the next press will do: Show while the pages are collapsed, Hide
    // while they are open.
    EXPECT_EQ(TextOf("Canvas/BottomBar/Collapse/Caption"), "Show");
    EXPECT_TRUE(Click("Canvas/BottomBar/Collapse"));
    EXPECT_EQ(TextOf("Canvas/BottomBar/Collapse/Caption"), "Hide");
    EXPECT_FALSE(game::UIManager::UpgradePagesCollapsed());
    EXPECT_EQ(ShownPattern(kPages), "0010");
    EXPECT_TRUE(Shown("Canvas/Title"));
    // A tab pressed while collapsed opens its page.
    EXPECT_TRUE(Click("Canvas/BottomBar/Collapse"));
    EXPECT_TRUE(Click("Canvas/BottomBar/StatsTab"));
    EXPECT_FALSE(game::UIManager::UpgradePagesCollapsed());
    EXPECT_EQ(ShownPattern(kPages), "0001");
    // A battle starting while the player had collapsed the pages leaves them collapsed after.
    EXPECT_TRUE(Click("Canvas/BottomBar/Collapse"));
    ui->New_Alt_UI_Kapat();
    // The end of a battle restores the state from before it instead of simply opening the pages;
    // otherwise the player's own collapse would be lost.
    ui->New_Alt_UI_Ac();
    EXPECT_TRUE(game::UIManager::UpgradePagesCollapsed());
}

// ---- the start screen after the load

struct StartScreenCase {
    const char* name;
    // In the cases below, 5 stands for a finished tour and 0 for one that is not.
    float rehber;
    bool shown;
};

TEST_F(MainInterface, LoadShowsTheStartScreenOnlyToAPlayerWithoutANameWhoseTourIsDone) {
    EXPECT_FALSE(Shown("Canvas/StartScreen"));  // nothing asks before the record is in place
    // All four combinations of a chosen or default name with a finished or unfinished tour. Only
    // the default name with the finished tour brings up the start screen.
    const StartScreenCase cases[] = {{"Driver", 5.0f, false},
                                     {"Driver", 0.0f, false},
                                     {"new_player", 5.0f, true},
                                     {"new_player", 0.0f, false}};
    // The cases share one scene, so the last one also checks that a load hides the screen which
    // the third one had opened.
    for (const StartScreenCase& c : cases) {
        SCOPED_TRACE(std::string(c.name) + " " + std::to_string(c.rehber));
        record->character_name = c.name;
        record->rehber = c.rehber;
        ui->Butun_Verileri_Tekrar_Guncelle();
        EXPECT_EQ(Shown("Canvas/StartScreen"), c.shown);
    }
}

}  // namespace

namespace {

// ---- upgrade buttons answer the player

engine::Color ColorOf(engine::GameObject& object) {
    // The object must have an Image, since the result is used without a null check.
    return object.GetComponent<engine::Image>()->color;
}

TEST_F(MainInterface, UpgradeButtonsShowWhetherTheyCanBeBoughtAndFlashOnAPurchase) {
    using game::UpgradeButtons;
    struct Case {
        float coins;
        const char* button;
        bool affordable;
    };
    // Damage costs 100, the zombie level 1,000; bullets 1,000 but not above the cap of 10.
    const Case cases[] = {{99.0f, "Canvas/Upgrades/DamageButton", false},
                          {100.0f, "Canvas/Upgrades/DamageButton", true},
                          {999.0f, "Canvas/Zombies/ZombieLevelButton", false},
                          {1000.0f, "Canvas/Zombies/ZombieLevelButton", true}};
    // The pairs stand one coin apart on either side of the price, so a balance equal to the price
    // counts as affordable.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.coins);
        record->Coin = c.coins;
        // The coins are written straight to the record, so the colors change only with this
        // refresh.
        ui->UIGuncelle();
        EXPECT_EQ(ColorOf(Object(c.button)),
                  c.affordable ? UpgradeButtons::kAffordable : UpgradeButtons::kUnaffordable);
        EXPECT_EQ(Object(std::string(c.button) + "/Price").GetComponent<engine::Text>()->color,
                  c.affordable ? UpgradeButtons::kAffordablePrice : UpgradeButtons::kUnaffordablePrice);
    }
    // At the cap the button stays in the unaffordable color even with a million coins: the color
    // tells whether a purchase is possible, not just whether the coins suffice.
    record->Bullet_Multiple = 10.0f;
    record->Coin = 1.0e6f;
    ui->UIGuncelle();
    EXPECT_EQ(ColorOf(Object("Canvas/Upgrades/BulletsButton")), UpgradeButtons::kUnaffordable);

    // Enough for one purchase but not for two: the first costs 100 and raises the price to 110,
    // more than the 50 coins left.
    record->Coin = 150.0f;
    ASSERT_TRUE(Click("Canvas/Upgrades/DamageButton"));
    // Checked before any frame has run, so the flash starts within the click itself. It also wins
    // over the refresh that the purchase makes.
    EXPECT_EQ(ColorOf(Object("Canvas/Upgrades/DamageButton")), UpgradeButtons::kFlash);
    Run(0.4f);  // the flash is over; 40 coins left do not buy the next one at 110
    EXPECT_EQ(ColorOf(Object("Canvas/Upgrades/DamageButton")), UpgradeButtons::kUnaffordable);
    // A refused purchase stays silent: no flash.
    ASSERT_TRUE(Click("Canvas/Upgrades/DamageButton"));
    EXPECT_EQ(ColorOf(Object("Canvas/Upgrades/DamageButton")), UpgradeButtons::kUnaffordable);
}

}  // namespace
