// Tests of the data manager: the singleton rule, the periodic, pause, focus and quit saves
// with their 30-second throttle, and requests made before a record exists.
#include "game/data/data_manager.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "game/account/fake_world.h"
#include "game/account/firebase_login.h"
#include "game/account/save_system.h"
#include "game/config/config.h"
#include "game/online/siralama.h"

namespace game {
namespace {

// A full sign-in through the fakes; with a remembered user the new player's document is the
// first write, and the record is in place within the first second.
class DataManagerTest : public ::testing::Test {
protected:
    void Launch(bool signedIn, bool withRanking = false) {
        if (signedIn) world.fakes.auth->RememberUser(platform::User{"uid-1", "One", "", false, true});
        auto& managers = world.Object("Managers");
        data = &managers.AddComponent<DataManager>();
        managers.AddComponent<SaveSystem>();
        if (withRanking) {
            config.serverEndpoint = "http://127.0.0.1:9/mortavel.php";
            world.scene->SetService<Config>(&config);
            managers.AddComponent<Sıralama>();
        }
        world.Object("FirebaseLogin").AddComponent<FirebaseLogin>();
        world.scene->BeginPlay();
        world.Run(1.0f);
        startWrites = Writes();
    }
    // Runs until `seconds` after scene start.
    void RunTo(float seconds) { world.Run(seconds - world.scene->time().time()); }
    // Stored writes issued since the launch (their completions are delivered first).
    int Writes() {
        world.scene->completions().Drain();
        return world.fakes.documents->WriteCount() - startWrites;
    }

    // Score uploads ("skorupdate" forms) posted so far.
    int ScoreUploads() {
        world.scene->completions().Drain();
        int uploads = 0;
        for (const platform::HttpRequest& request : world.fakes.http->Requests())
            uploads += request.body.find("unity=skorupdate") != std::string::npos ? 1 : 0;
        return uploads;
    }

    Config config;
    testing::FakeWorld world;
    DataManager* data = nullptr;
    int startWrites = 0;
};

TEST_F(DataManagerTest, PauseIsThrottledForThirtySecondsAfterStart) {
    Launch(true);
    ASSERT_TRUE(data->playerData);
    EXPECT_EQ(startWrites, 1);

    RunTo(10.0f);
    world.scene->SetApplicationPause(true);
    EXPECT_EQ(Writes(), 0);

    RunTo(40.0f);
    data->playerData->Coin = 321.0f;
    world.scene->SetApplicationPause(true);
    EXPECT_EQ(data->verikayitKisit, 300.0f);
    EXPECT_EQ(data->verikayitKisit2, 30.0f);
    EXPECT_EQ(Writes(), 1);
    EXPECT_EQ(world.fakes.documents->LastWritten().at("Coin"), 321.0f);

    // A resume and regained focus save nothing; a focus loss within the throttle neither.
    world.scene->SetApplicationPause(false);
    world.scene->SetApplicationFocus(true);
    RunTo(60.0f);
    world.scene->SetApplicationFocus(false);
    EXPECT_EQ(Writes(), 1);
}

// Past the throttle, losing focus or pausing saves once; regaining focus or resuming does not.
TEST(DataManagerAppEventsTest, FocusLossAndPauseSaveTheirOppositesDoNot) {
    struct Case {
        const char* name;
        std::function<void(engine::Scene&)> event;
        int writes;
    };
    const Case cases[] = {
        {"focus lost", [](engine::Scene& s) { s.SetApplicationFocus(false); }, 1},
        {"focus regained", [](engine::Scene& s) { s.SetApplicationFocus(true); }, 0},
        {"paused", [](engine::Scene& s) { s.SetApplicationPause(true); }, 1},
        {"resumed", [](engine::Scene& s) { s.SetApplicationPause(false); }, 0},
    };
    for (const Case& c : cases) {
        testing::FakeWorld world;
        world.fakes.auth->RememberUser(platform::User{"uid-1", "One", "", false, true});
        auto& managers = world.Object("Managers");
        managers.AddComponent<DataManager>();
        managers.AddComponent<SaveSystem>();
        world.Object("FirebaseLogin").AddComponent<FirebaseLogin>();
        world.scene->BeginPlay();
        world.Run(40.0f);
        world.scene->completions().Drain();
        const int before = world.fakes.documents->WriteCount();
        c.event(*world.scene);
        world.scene->completions().Drain();
        EXPECT_EQ(world.fakes.documents->WriteCount() - before, c.writes) << c.name;
    }
}

// Every save that stores the record is followed by the score upload; a refused one by none.
TEST_F(DataManagerTest, EveryStoredSaveIsFollowedByTheScoreUpload) {
    Launch(true, true);
    const int atStart = ScoreUploads();
    RunTo(20.0f);
    world.scene->SetApplicationPause(true);  // within the throttle: nothing stored
    EXPECT_EQ(Writes(), 0);
    EXPECT_EQ(ScoreUploads(), atStart);

    RunTo(40.0f);
    world.scene->SetApplicationFocus(false);
    EXPECT_EQ(Writes(), 1);
    EXPECT_EQ(ScoreUploads(), atStart + 1);

    RunTo(341.0f);  // the periodic save, 300 s after the last one
    EXPECT_EQ(Writes(), 2);
    EXPECT_EQ(ScoreUploads(), atStart + 2);

    world.scene->Quit();
    EXPECT_EQ(Writes(), 3);
    EXPECT_EQ(ScoreUploads(), atStart + 3);
}

TEST_F(DataManagerTest, PeriodicSaveThenQuitSavesAgain) {
    Launch(true);
    RunTo(299.0f);
    EXPECT_EQ(Writes(), 0);
    RunTo(301.0f);
    EXPECT_EQ(Writes(), 1);

    RunTo(306.0f);
    const float throttle = data->verikayitKisit2;
    world.scene->Quit();
    EXPECT_EQ(Writes(), 2);
    EXPECT_EQ(data->verikayitKisit2, throttle);  // the quit save leaves the counters alone
}

TEST_F(DataManagerTest, WithoutRecordNothingIsStoredAndTheThrottleStaysOpen) {
    Launch(false);
    ASSERT_FALSE(data->playerData);
    RunTo(40.0f);
    world.log.TakeNew();
    world.scene->SetApplicationPause(true);
    world.scene->SetApplicationFocus(false);
    world.scene->Quit();
    EXPECT_EQ(Writes(), 0);
    EXPECT_LE(data->verikayitKisit2, 0.0f);
    EXPECT_LT(data->verikayitKisit, 300.0f);
    EXPECT_TRUE(world.log.TakeNew().empty());  // the cloud save was not even asked

    // The periodic cycle restarts its count anyway.
    RunTo(301.0f);
    EXPECT_GT(data->verikayitKisit, 298.0f);
}

TEST(DataManagerSingletonTest, SecondRemovesItsWholeObject) {
    testing::FakeWorld world;
    auto& first = world.Object("First").AddComponent<DataManager>();
    engine::Ref<engine::GameObject> secondObject(&world.Object("Second"));
    secondObject->AddComponent<DataManager>();
    world.scene->BeginPlay();
    world.Run(0.25f);
    EXPECT_EQ(DataManager::instance, &first);
    EXPECT_FALSE(secondObject);
    // No cloud save component in this scene.
    EXPECT_TRUE(world.log.Contains(
        "SaveSystem bulunamadı! Lütfen sahnede SaveSystem bileşeni olduğundan emin olun."));
}

}  // namespace
}  // namespace game
