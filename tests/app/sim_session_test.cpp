// End-to-end runs of the console over the game's own embedded server, as a player would:
// sign in anonymously, earn, save on pause and at quit, and come back on the next launch.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "app/console.h"
#include "app/launcher.h"

namespace {

constexpr char kSaved[] = "info: Oyun verileri Firestore'a kaydedildi.";

// A fresh state and data directory for one test, in the environment the launcher reads.
class TempHome {
public:
    TempHome() {
        root_ = std::filesystem::temp_directory_path() /
                ("zedroad-sim-" + std::to_string(::getpid()) + "-" + std::to_string(counter_++));
        std::filesystem::create_directories(root_);
        ::setenv("ZEDROAD_STATE_DIR", (root_ / "state").c_str(), 1);
        ::setenv("ZEDROAD_DATA_DIR", (root_ / "data").c_str(), 1);
        ::setenv("ZEDROAD_SERVER_ENDPOINT", "", 1);
    }
    ~TempHome() {
        ::unsetenv("ZEDROAD_STATE_DIR");
        ::unsetenv("ZEDROAD_DATA_DIR");
        ::unsetenv("ZEDROAD_SERVER_ENDPOINT");
        std::filesystem::remove_all(root_);
    }

private:
    static inline int counter_ = 0;
    std::filesystem::path root_;
};

// One launch of the game with its console.
class Game {
public:
    Game() {
        std::string error;
        launch_ = app::StartGame({}, error);
        EXPECT_TRUE(launch_.session) << error;
        if (launch_.session) console_ = std::make_unique<app::Console>(*launch_.session);
    }

    std::string Do(const std::string& line) {
        auto answer = console_->Execute(line);
        EXPECT_EQ(answer.size(), 1u) << line;
        return answer.empty() ? std::string() : answer[0];
    }
    float Number(const std::string& field) { return std::stof(Do("get record." + field)); }
    int CountLog(const std::string& wanted) {
        int count = 0;
        for (const auto& line : console_->Execute("log")) count += line == wanted;
        return count;
    }
    bool ok() const { return console_ != nullptr; }
    void SignIn() {
        EXPECT_EQ(Do("advance 0.1"), "ok");
        EXPECT_EQ(Do("click Canvas/SignIn/Anonymous"), "ok");
        EXPECT_EQ(Do("advance 0.2"), "ok");
    }

private:
    app::Launch launch_;
    std::unique_ptr<app::Console> console_;
};

TEST(SimSession, NewPlayerEarnsSavesAndComesBack) {
    TempHome home;
    float coinsAtQuit = 0.0f;
    {
        Game game;
        ASSERT_TRUE(game.ok());
        EXPECT_EQ(game.Do("advance 0.1"), "ok");
        EXPECT_EQ(game.Do("shown Canvas/SignIn"), "true");
        EXPECT_EQ(game.Do("click Canvas/SignIn/Anonymous"), "ok");
        EXPECT_EQ(game.Do("advance 0.2"), "ok");
        EXPECT_EQ(game.Do("get record.character_name"), "new_player");
        EXPECT_EQ(game.Do("shown Canvas/SignIn"), "false");

        // Income at normal speed: Coin_per_second 6 and car level 1 give 16 a second.
        EXPECT_EQ(game.Do("set record.Coin_per_second 6"), "ok");
        float before = game.Number("Coin");
        EXPECT_EQ(game.Do("advance 10"), "ok");
        EXPECT_NEAR(game.Number("Coin") - before, 160.0f, 16.0f);

        // The same ten seconds of wall time at a fifth of the speed.
        EXPECT_EQ(game.Do("timescale 0.2"), "ok");
        before = game.Number("Coin");
        EXPECT_EQ(game.Do("advance 10"), "ok");
        EXPECT_NEAR(game.Number("Coin") - before, 32.0f, 16.0f);
        EXPECT_EQ(game.Do("timescale 1"), "ok");

        // The new player's document was written at creation; pauses within 30 s of scene
        // start save nothing, the first one after saves once.
        game.CountLog(kSaved);
        EXPECT_EQ(game.Do("app pause"), "ok");
        EXPECT_EQ(game.Do("advance 0.1"), "ok");
        EXPECT_EQ(game.CountLog(kSaved), 0);
        EXPECT_EQ(game.Do("app resume"), "ok");
        EXPECT_EQ(game.Do("advance 20"), "ok");  // past 30 s of game time since scene start
        EXPECT_EQ(game.Do("app pause"), "ok");
        EXPECT_EQ(game.Do("app focus false"), "ok");
        EXPECT_EQ(game.Do("advance 0.1"), "ok");
        EXPECT_EQ(game.CountLog(kSaved), 1);

        EXPECT_EQ(game.Do("set record.diamond 42"), "ok");
        coinsAtQuit = game.Number("Coin");
        EXPECT_EQ(game.Do("quit"), "ok");
    }
    {
        // The next launch signs in by itself and loads the record saved at quit.
        Game game;
        ASSERT_TRUE(game.ok());
        EXPECT_EQ(game.Do("advance 0.2"), "ok");
        EXPECT_EQ(game.Do("shown Canvas/SignIn"), "false");
        EXPECT_EQ(game.Do("get record.diamond"), "42");
        EXPECT_GE(game.Number("Coin"), coinsAtQuit);
        EXPECT_EQ(game.Do("quit"), "ok");
    }
}

// A new player goes through the tour by its "next" button, then the idle run pays, and the
// player upgrades, redeems a code, claims a mission and buys and equips a car, all by widgets.
TEST(SimSession, NewPlayerPlaysThroughTheTourAndSpends) {
    TempHome home;
    Game game;
    ASSERT_TRUE(game.ok());
    EXPECT_EQ(game.Do("seed 11"), "ok");
    game.SignIn();
    EXPECT_EQ(game.Do("advance 0.3"), "ok");  // the tour looks at the record 0.2 s after the load
    EXPECT_EQ(game.Do("shown Canvas/Tutorial"), "true");
    for (int step = 0; step < 30 && game.Do("get record.rehber") != "5"; ++step) {
        EXPECT_EQ(game.Do("advance 3"), "ok");
        if (game.Do("shown Canvas/StartScreen") == "true") {
            // The name step: "next" waits until the name is registered.
            EXPECT_EQ(game.Do("shown Canvas/Tutorial/Next"), "false");
            EXPECT_EQ(game.Do("type Canvas/StartScreen/NameField Roadrunner"), "ok");
            EXPECT_EQ(game.Do("click Canvas/StartScreen/Register"), "ok");
            EXPECT_EQ(game.Do("advance 0.3"), "ok");
            EXPECT_EQ(game.Do("shown Canvas/StartScreen"), "false");
        }
        if (game.Do("find meteor").substr(0, 2) != "0") {
            // The tour's meteor: once the game slows down, tapping it ends the slow motion.
            EXPECT_EQ(game.Do("advance 2.5"), "ok");
            EXPECT_EQ(game.Do("tap meteor"), "ok");
            EXPECT_EQ(game.Do("text Canvas/Information"), "You will earn +50 Coins more from Zombies.");
        }
        game.Do("click Canvas/Tutorial/Next");
    }
    EXPECT_EQ(game.Do("get record.rehber"), "5");
    EXPECT_EQ(game.Do("advance 0.5"), "ok");
    EXPECT_EQ(game.Do("shown Canvas/Tutorial"), "false");
    EXPECT_EQ(game.Do("call Rehber.Rehber_Kontrol"), "ok");

    // Zombies come once the tour is done, and kills pay on top of the income.
    const float coinsBefore = game.Number("Coin");
    const float incomePerSecond = game.Number("Coin_per_second") + game.Number("Car_Level") * 10.0f;
    EXPECT_EQ(game.Do("advance 20"), "ok");
    EXPECT_GT(game.Number("mission_defeat_enemies_current"), 0.0f);
    EXPECT_GT(game.Number("Coin") - coinsBefore, incomePerSecond * 21.0f);
    EXPECT_NE(game.Do("find Enemy").substr(0, 2), "0");

    EXPECT_EQ(game.Do("set record.Coin 100000"), "ok");
    EXPECT_EQ(game.Do("click Canvas/Upgrades/DamageButton"), "ok");
    EXPECT_EQ(game.Do("get record.Damage"), "18");
    EXPECT_EQ(game.Do("get record.Damage_Arttirma_Coin"), "110");

    EXPECT_EQ(game.Do("click Canvas/BottomBar/DiamondTab"), "ok");
    EXPECT_EQ(game.Do("type Canvas/Diamonds/PromoCode 482-ZED-913"), "ok");
    EXPECT_EQ(game.Do("click Canvas/Diamonds/PromoButton"), "ok");
    EXPECT_EQ(game.Do("get record.code_1_used"), "5");
    EXPECT_GE(game.Number("diamond"), 25.0f);
    // The ten-zombie item announces itself on the bonus line and spends its 5 diamonds.
    float diamonds = game.Number("diamond");
    EXPECT_EQ(game.Do("click Canvas/Diamonds/TenZombiesButton"), "ok");
    EXPECT_EQ(game.Do("text Canvas/Information"), "10 Zombies Appeared!");
    EXPECT_EQ(game.Number("diamond"), diamonds - 5.0f);
    diamonds = game.Number("diamond");

    EXPECT_EQ(game.Do("set record.mission_defeat_enemies_current 50"), "ok");
    EXPECT_EQ(game.Do("click Canvas/SideMenu/MissionsButton"), "ok");
    EXPECT_EQ(game.Do("click Canvas/SidePanels/Missions/List/Gorev1/gorev1_buton"), "ok");
    EXPECT_EQ(game.Number("diamond"), diamonds + 1.0f);
    EXPECT_EQ(game.Do("get record.mission_defeat_enemies_odul"), "2");

    EXPECT_EQ(game.Do("click Canvas/SideMenu/GarageButton"), "ok");
    EXPECT_EQ(game.Do("advance 1.5"), "ok");
    EXPECT_EQ(game.Do("click Canvas/Garage/Cars/Next"), "ok");
    EXPECT_EQ(game.Do("click Canvas/Garage/Cars/Car2/Buy"), "ok");
    EXPECT_EQ(game.Do("get record.car2_save"), "1");
    EXPECT_EQ(game.Do("click Canvas/Garage/Cars/Car2/Equip"), "ok");
    EXPECT_EQ(game.Do("click Canvas/Garage/Close"), "ok");

    const std::string dump = game.Do("dump record");
    for (const char* field : {"\"Damage\":18", "\"code_1_used\":5", "\"car_number\":1", "\"car1_save\":1",
                              "\"car2_save\":2", "\"rehber\":5", "\"mission_defeat_enemies_odul\":2"})
        EXPECT_NE(dump.find(field), std::string::npos) << field << " in " << dump;
    EXPECT_EQ(game.Do("quit"), "ok");
}

// A player who registered a name is never asked for it again on a later launch.
TEST(SimSession, ReturningPlayerWithANameIsNotAskedAgain) {
    TempHome home;
    {
        Game game;
        ASSERT_TRUE(game.ok());
        game.SignIn();
        EXPECT_EQ(game.Do("set record.rehber 5"), "ok");
        EXPECT_EQ(game.Do("call Rehber.Rehber_Kontrol"), "ok");
        EXPECT_EQ(game.Do("advance 0.3"), "ok");
        EXPECT_EQ(game.Do("shown Canvas/StartScreen"), "true");
        EXPECT_EQ(game.Do("type Canvas/StartScreen/NameField Roadrunner"), "ok");
        EXPECT_EQ(game.Do("click Canvas/StartScreen/Register"), "ok");
        EXPECT_EQ(game.Do("advance 0.3"), "ok");
        EXPECT_EQ(game.Do("shown Canvas/StartScreen"), "false");
        EXPECT_EQ(game.Do("quit"), "ok");
    }
    {
        Game game;
        ASSERT_TRUE(game.ok());
        for (int frame = 0; frame < 60; ++frame) {
            EXPECT_EQ(game.Do("frames 1"), "ok");
            EXPECT_EQ(game.Do("shown Canvas/StartScreen"), "false") << frame;
            EXPECT_EQ(game.Do("shown Canvas/Tutorial"), "false") << frame;
        }
        EXPECT_EQ(game.Do("get record.character_name"), "Roadrunner");
        EXPECT_EQ(game.Do("quit"), "ok");
    }
}

// A purchase counts the row's value up on screen over 0.4 s of real time, in the row's own form,
// while the record holds the new value at once.
TEST(SimSession, ABoughtValueCountsUpToItsNewOneOnItsRow) {
    struct Case {
        const char* button;
        const char* field;
        float bought;        // the record's value right after the purchase
        const char* final;   // the row's text once the count is over
        const char* midway;  // its text 0.2 s in
    };
    const Case cases[] = {
        {"Canvas/Upgrades/DamageButton", "Damage", 18.0f, "18", "16"},
        {"Canvas/Upgrades/IncomeButton", "Coin_per_second", 6.0f, "+6", "+4"},
        {"Canvas/Upgrades/BulletsButton", "Bullet_Multiple", 2.0f, "2", "2"},
    };
    TempHome home;
    Game game;
    ASSERT_TRUE(game.ok());
    game.SignIn();
    EXPECT_EQ(game.Do("set record.rehber 5"), "ok");
    EXPECT_EQ(game.Do("set record.character_name Counter1"), "ok");
    EXPECT_EQ(game.Do("advance 0.5"), "ok");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.button);
        const std::string value = std::string("text ") + c.button + "/Value";
        const std::string before = game.Do(value);
        EXPECT_EQ(game.Do("set record.Coin 100000"), "ok");
        EXPECT_EQ(game.Do(std::string("click ") + c.button), "ok");
        EXPECT_FLOAT_EQ(game.Number(c.field), c.bought);
        EXPECT_EQ(game.Do("frames 1"), "ok");
        EXPECT_FLOAT_EQ(game.Number(c.field), c.bought);
        EXPECT_NE(game.Do(value), c.final) << "the count starts near " << before;
        EXPECT_EQ(game.Do("advance 0.2 50"), "ok");
        EXPECT_EQ(game.Do(value), c.midway);
        EXPECT_EQ(game.Do("advance 0.3"), "ok");
        EXPECT_EQ(game.Do(value), c.final);
        // A refresh (every second) keeps the final text.
        EXPECT_EQ(game.Do("advance 1.5"), "ok");
        EXPECT_EQ(game.Do(value), c.final);
    }
    EXPECT_EQ(game.Do("quit"), "ok");
}

}  // namespace
