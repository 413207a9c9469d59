// Tests of the passive income: coins per second of game time, slow motion, and the wait for
// the record.
#include "game/data/coin_manager.h"

#include <gtest/gtest.h>

#include "engine/scene.h"
#include "game/data/data_manager.h"

namespace game {
namespace {

class CoinManagerTest : public ::testing::Test {
protected:
    // Play begins with no player record, so the income has to wait until a test puts one in.
    void SetUp() override {
        auto& managers = scene.CreateGameObject("Managers");
        data = &managers.AddComponent<DataManager>();
        managers.AddComponent<CoinManager>();
        scene.BeginPlay();
    }
    // Real time, before the scene's time scale is applied. The 0.25 step is exact in binary, so
    // the sum has no rounding error and 10 seconds are exactly 40 frames.
    void RunReal(float seconds) {
        for (float done = 0.0f; done < seconds; done += kStep) scene.Frame(kStep);
    }
    static constexpr float kStep = 0.25f;

    engine::Scene scene;
    DataManager* data = nullptr;
};

struct IncomeCase {
    const char* name;
    float coinPerSecond;
    float carLevel;
    float timeScale;
    float realSeconds;
    float gained;
};

class IncomeTest : public CoinManagerTest, public ::testing::WithParamInterface<IncomeCase> {};

// A payment is coinPerSecond plus ten times carLevel, made on the first frame and then after each
// game second. TenSeconds pays 6 + 10 = 16 ten times, giving 160; at scale 0.2 the same ten
// seconds are two game seconds, giving 32; CarLevelThree pays 30.5 twice, giving 61.
TEST_P(IncomeTest, PaysEveryGameSecond) {
    const IncomeCase& c = GetParam();
    data->playerData = std::make_unique<SaveData>(NewPlayerSaveData());
    data->playerData->Coin_per_second = c.coinPerSecond;
    data->playerData->Car_Level = c.carLevel;
    scene.time().SetTimeScale(c.timeScale);
    RunReal(c.realSeconds);
    // Compares the whole balance with the gain, which works because a new record starts with no
    // coins.
    EXPECT_EQ(data->playerData->Coin, c.gained);
}

INSTANTIATE_TEST_SUITE_P(CoinManager, IncomeTest,
                         ::testing::Values(IncomeCase{"NewPlayer", 1, 1, 1.0f, 1.0f, 11},
                                           IncomeCase{"TenSeconds", 6, 1, 1.0f, 10.0f, 160},
                                           IncomeCase{"SlowMotion", 6, 1, 0.2f, 10.0f, 32},
                                           IncomeCase{"CarLevelThree", 0.5f, 3, 1.0f, 2.0f, 61}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(CoinManagerTest, WaitsForTheRecordThenPaysAtOnce) {
    RunReal(5.0f);
    data->playerData = std::make_unique<SaveData>(NewPlayerSaveData());
    // One frame is enough for the first payment. The five seconds without a record are not made up
    // for: the balance is 11, a single payment.
    scene.Frame(kStep);
    EXPECT_EQ(data->playerData->Coin, 11.0f);
    // A replaced record is paid from the next tick on, with no restart.
    data->playerData = std::make_unique<SaveData>(NewPlayerSaveData());
    // One second brings exactly one more tick, which pays into the new record.
    RunReal(1.0f);
    EXPECT_EQ(data->playerData->Coin, 11.0f);
}

TEST(CoinManagerWithoutDataTest, EndsWithoutPaying) {
    engine::Scene scene;
    scene.CreateGameObject("Coins").AddComponent<CoinManager>();
    scene.BeginPlay();
    scene.Frame(0.25f);
    // Without a DataManager the routine ends instead of waiting for a record that cannot come.
    EXPECT_EQ(scene.routines().routineCount(), 0u);
}

}  // namespace
}  // namespace game
