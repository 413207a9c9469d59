// Tests of the cloud save: the new player's document, conversions of stored documents,
// refusals before sign-in, failures, the values a write takes, and repeated loads.
#include "game/account/save_system.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "game/account/fake_world.h"
#include "game/account/firebase_login.h"
#include "game/data/data_manager.h"
#include "game/run/rehber.h"

namespace game {
namespace {

using engine::LogLevel;

// Both the identifier of the signed-in player and the key of the player's document in "players".
constexpr const char* kUid = "player-1";

// What the game looked like when each line was logged.
class StateProbe : public engine::LogSink {
public:
    // A copy of the line with the gate and the record as they stood at that moment; checking them
    // after the run would show only the final state.
    struct Seen {
        std::string text;
        bool gateOpen;
        bool hasRecord;
    };
    // The probe registers itself for its own lifetime. The destructor has to take it out again, or
    // the log would go on calling a destroyed object.
    StateProbe() { engine::Log::AddSink(this); }
    ~StateProbe() override { engine::Log::RemoveSink(this); }
    // Reads the sign-in's instance without a null check, so a probe may exist only while a
    // FirebaseLogin does. The data manager is checked, because having no record is one of the
    // states to be told apart.
    void Write(LogLevel, std::string_view text) override {
        seen.push_back({std::string(text), FirebaseLogin::instance->onaylandi,
                        DataManager::instance != nullptr && DataManager::instance->playerData != nullptr});
    }
    // Returns the first line with exactly this text, or null. The pointer leads into the vector,
    // so a further log line may invalidate it.
    const Seen* Find(std::string_view text) const {
        for (const Seen& line : seen)
            if (line.text == text) return &line;
        return nullptr;
    }
    std::vector<Seen> seen;
};

// A signed-in player (no services for sign-in: the fields are set by hand), the cloud save,
// the data manager and the tutorial whose check routine the fan-out starts.
class SaveSystemTest : public ::testing::Test {
protected:
    // The services are taken away before BeginPlay, and the signed-in state is written after
    // start-up has run. From then on a test can change the user or sign out by assigning the two
    // fields.
    void SetUp() override {
        world.fakes.view.cloudCheck = nullptr;  // the sign-in stays put; the test signs in by hand
        auto& managers = world.Object("Managers");
        data = &managers.AddComponent<DataManager>();
        saveSystem = &managers.AddComponent<SaveSystem>();
        rehber = &managers.AddComponent<Rehber>();
        login = &world.Object("Login").AddComponent<FirebaseLogin>();
        world.scene->BeginPlay();
        world.Run(0.25f);
        login->isLoggedIn = true;
        login->user_id_cek = kUid;
    }

    platform::FakeDocumentStore& store() { return *world.fakes.documents; }
    // With no document this is a null value, on which at() throws, so a test that expects a stored
    // field cannot pass by accident.
    nlohmann::json Stored() { return store().Get("players", kUid).value_or(nlohmann::json()); }
    // A quarter of a second completes the read. For a new player it also issues the first write,
    // which needs a further run to complete.
    void Load() {
        saveSystem->LoadGame();
        world.Run(0.25f);
    }
    // The new log lines as "level: text".
    std::vector<std::string> Lines() {
        std::vector<std::string> texts;
        // TakeNew hands out the lines added since its last call. Tests call it once beforehand to
        // drop the start-up lines, and can then compare the whole list, order included.
        for (const auto& line : world.log.TakeNew())
            texts.push_back(std::string(engine::LogLevelName(line.level)) + ": " + line.text);
        return texts;
    }

    testing::FakeWorld world;
    DataManager* data = nullptr;
    SaveSystem* saveSystem = nullptr;
    Rehber* rehber = nullptr;
    FirebaseLogin* login = nullptr;
};

TEST_F(SaveSystemTest, NewPlayerIsStoredWholeThenFoundByTheNextLoad) {
    StateProbe probe;
    world.log.TakeNew();
    // Taken before the load, because other routines may already be running and only the difference
    // counts.
    const std::size_t routinesBefore = world.scene->routines().routineCount();
    saveSystem->LoadGame();
    world.Run(0.25f);  // the read completes, the write is issued
    EXPECT_EQ(world.scene->routines().routineCount(), routinesBefore + 1);  // the tutorial check runs
    world.Run(0.25f);                                                       // the write completes

    EXPECT_EQ(Lines(), (std::vector<std::string>{"info: Veri bulunamadı, yeni oyun başlatılıyor.",
                                                 "info: Veriler başarıyla yüklendi: Coin = 0",
                                                 "info: Varsayılan veri yüklendi.",
                                                 "info: Oyun verileri Firestore'a kaydedildi.",
                                                 // the tutorial check the load started types its first step
                                                 "info: ShowTextLetterByLetter çağrıldı!"}));
    // The record and the gate come after the write was asked for.
    const StateProbe::Seen* made = probe.Find("Varsayılan veri yüklendi.");
    // Stops the test here if the line was never logged, since the next two checks dereference the
    // pointer.
    ASSERT_NE(made, nullptr);
    EXPECT_FALSE(made->gateOpen);
    EXPECT_FALSE(made->hasRecord);
    EXPECT_TRUE(login->onaylandi);
    ASSERT_TRUE(data->playerData);
    EXPECT_EQ(*data->playerData, NewPlayerSaveData());

    const nlohmann::json document = Stored();
    EXPECT_EQ(document.size(), 75u);
    EXPECT_EQ(document, ToDocument(NewPlayerSaveData()));

    // Changed in memory only. The second load finds the stored document, takes the branch without
    // a new player, and brings "new_player" back, so a load replaces the record and does not merge
    // into it.
    data->playerData->character_name = "changed since";
    Load();
    EXPECT_EQ(Lines(), (std::vector<std::string>{"info: Veriler başarıyla yüklendi: Coin = 0",
                                                 "info: Oyun verileri Firestore'dan yüklendi."}));
    EXPECT_EQ(data->playerData->character_name, "new_player");
}

struct StoredCase {
    const char* name;
    std::function<void(nlohmann::json&)> edit;
    bool loads;
    std::function<void(const SaveData&)> check;
};

class StoredDocumentTest : public SaveSystemTest, public ::testing::WithParamInterface<StoredCase> {};

// Coin and diamond start at values that differ from a new player's, so a record that was read can
// be told from one that was freshly made.
TEST_P(StoredDocumentTest, Converts) {
    SaveData record = NewPlayerSaveData();
    record.Coin = 1234.5f;
    record.diamond = 7.0f;
    nlohmann::json document = ToDocument(record);
    GetParam().edit(document);
    store().Put("players", kUid, document);
    world.log.TakeNew();
    Load();

    EXPECT_EQ(login->onaylandi, GetParam().loads);
    // An ASSERT, because the branch below dereferences the record.
    ASSERT_EQ(data->playerData != nullptr, GetParam().loads);
    if (GetParam().loads) {
        GetParam().check(*data->playerData);
    } else {
        const auto lines = world.log.lines();
        ASSERT_FALSE(lines.empty());
        EXPECT_EQ(lines.back().level, LogLevel::Error);
        EXPECT_EQ(lines.back().text.rfind("Veri dönüştürme hatası: ", 0), 0u) << lines.back().text;
        // A document that cannot be converted must not be taken for an absent one: that would
        // start a new player and write over what is stored.
        EXPECT_EQ(Stored(), document);  // left untouched
    }
}

INSTANTIATE_TEST_SUITE_P(
    SaveSystem, StoredDocumentTest,
    ::testing::Values(StoredCase{"AsStored", [](nlohmann::json&) {}, true,
                                 [](const SaveData& r) {
                                     // 1234.5 has an exact float form, so it survives the trip
                                     // through the document and can be compared with plain
                                     // equality.
                                     EXPECT_EQ(r.Coin, 1234.5f);
                                     EXPECT_EQ(r.diamond, 7.0f);
                                 }},
                      StoredCase{"MissingDiamondIsZero", [](nlohmann::json& d) { d.erase("diamond"); }, true,
                                 [](const SaveData& r) {
                                     // An absent field reads as zero and does not fail the load,
                                     // and the fields beside it keep their stored values. A field
                                     // of the wrong type, as in the next case, fails the whole
                                     // record.
                                     EXPECT_EQ(r.diamond, 0.0f);
                                     EXPECT_EQ(r.Coin, 1234.5f);
                                 }},
                      StoredCase{"CoinAsTextFails", [](nlohmann::json& d) { d["Coin"] = "lots"; }, false,
                                 nullptr}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(SaveSystemTest, RefusedBeforeSignIn) {
    // A document that differs from the record offered below, so a write that got through would
    // show in the stored value as well as in the count.
    store().Put("players", kUid, {{"Coin", 5}});
    login->isLoggedIn = false;
    world.log.TakeNew();

    saveSystem->SaveGame(NewPlayerSaveData());
    saveSystem->LoadGame();
    // Time enough for a read or write to complete, had one been issued.
    world.Run(0.5f);

    EXPECT_EQ(Lines(), (std::vector<std::string>{"error: Kullanıcı giriş yapmadan veri kaydedilemez.",
                                                 "error: Kullanıcı giriş yapmadan veri yüklenemez."}));
    EXPECT_EQ(store().ReadCount(), 0);
    EXPECT_EQ(store().WriteCount(), 0);
    EXPECT_EQ(Stored(), (nlohmann::json{{"Coin", 5}}));
    EXPECT_FALSE(login->onaylandi);
}

TEST_F(SaveSystemTest, FailuresAreLoggedAndLeaveTheGateClosed) {
    // The failure stays set until it is cleared, and it is reported by its message alone. A failed
    // write, further down, is logged with its full text.
    store().SetReadFailure(platform::Error{"FirestoreException", "permission denied", {}});
    world.log.TakeNew();
    Load();
    EXPECT_EQ(Lines(), (std::vector<std::string>{"error: Veri yükleme başarısız: permission denied"}));
    EXPECT_FALSE(login->onaylandi);
    EXPECT_FALSE(data->playerData);

    // An error inside an error: the cause, "offline", sits one level down.
    const platform::Error failure = platform::WrapError("AggregateException", "write failed",
                                                        platform::Error{"IOException", "offline", {}});
    store().SetWriteFailure(failure);
    saveSystem->SaveGame(NewPlayerSaveData());
    world.Run(0.25f);
    EXPECT_EQ(Lines(), (std::vector<std::string>{"error: Veri kaydetme başarısız: " + failure.FullText()}));
    // The expected line above is built with the same FullText, so it would match even if the cause
    // were left out. This check makes sure the inner message is part of it.
    EXPECT_NE(failure.FullText().find("offline"), std::string::npos);
}

// SaveGame has to copy the record when it is called. If it kept a reference until the write ran,
// the document would hold 99 and not 10, a mix of moments the player never had.
TEST_F(SaveSystemTest, WriteTakesTheValuesAtTheCall) {
    data->playerData = std::make_unique<SaveData>(NewPlayerSaveData());
    data->playerData->Coin = 10.0f;
    saveSystem->SaveGame(*data->playerData);
    data->playerData->Coin = 99.0f;  // the next frame's changes
    world.Run(0.25f);
    EXPECT_EQ(Stored().at("Coin"), 10.0f);
}

TEST_F(SaveSystemTest, TwoLoadsRunTheFanOutTwiceAndReplaceTheRecord) {
    SaveData stored = NewPlayerSaveData();
    stored.Coin = 50.0f;
    store().Put("players", kUid, ToDocument(stored));
    const std::size_t routinesBefore = world.scene->routines().routineCount();
    saveSystem->LoadGame();
    saveSystem->LoadGame();
    // A single frame and not Run: the routines counted below wait 0.2 s from this frame, so they
    // are still alive when they are counted.
    world.scene->Frame(0.25f);  // both reads complete; the tutorial checks wait 0.2 s from now

    // One routine for each load: two requests in flight are not merged, and each completion starts
    // the fan-out again.
    EXPECT_EQ(world.scene->routines().routineCount(), routinesBefore + 2);
    ASSERT_TRUE(data->playerData);
    EXPECT_EQ(data->playerData->Coin, 50.0f);
    data->playerData->Coin = 75.0f;  // not stored: the next load discards it
    Load();
    EXPECT_EQ(data->playerData->Coin, 50.0f);
}

// ---- whose record, which version

TEST_F(SaveSystemTest, SavesWaitUntilTheNewUsersRecordIsInPlace) {
    // There is no document yet, so this makes a new record and marks player-1 as its owner.
    Load();  // a new player for player-1
    ASSERT_TRUE(data->playerData);
    data->playerData->Coin = 352.0f;
    SaveData keeper = NewPlayerSaveData();
    keeper.Coin = 99999.0f;
    store().Put("players", "keeper", ToDocument(keeper));

    login->user_id_cek = "keeper";  // the user changed; keeper's record is not loaded yet
    // The record in memory still belongs to player-1. Written under the current identifier it
    // would replace keeper's 99999 with 352, so the save is held back while owner and user differ.
    saveSystem->SaveGame(*data->playerData);
    world.Run(0.25f);
    EXPECT_EQ(store().Get("players", "keeper")->at("Coin"), 99999.0f);
    EXPECT_EQ(saveSystem->RecordOwner(), kUid);

    // The load changes the owner to keeper, and the next save goes through: 99999 becomes 100000.
    Load();
    EXPECT_EQ(saveSystem->RecordOwner(), "keeper");
    EXPECT_EQ(data->playerData->Coin, 99999.0f);
    data->playerData->Coin = 100000.0f;
    saveSystem->SaveGame(*data->playerData);
    world.Run(0.25f);
    EXPECT_EQ(store().Get("players", "keeper")->at("Coin"), 100000.0f);
}

TEST_F(SaveSystemTest, ALoadForAUserWhoLeftChangesNothing) {
    SaveData stored = NewPlayerSaveData();
    stored.Coin = 50.0f;
    store().Put("players", kUid, ToDocument(stored));
    saveSystem->LoadGame();
    // The request went out for player-1 and its document exists, so the read itself succeeds. The
    // result is dropped on completion because the user is no longer the one it was made for;
    // otherwise the new user would play, and later save, another player's record.
    login->user_id_cek = "someone-else";  // before the read completes
    world.Run(0.25f);
    EXPECT_FALSE(data->playerData);
    EXPECT_FALSE(login->onaylandi);
}

TEST_F(SaveSystemTest, FailedReadIsTriedAgainAndNeverStartsANewPlayer) {
    SaveData stored = NewPlayerSaveData();
    stored.Coin = 5000.0f;
    store().Put("players", kUid, ToDocument(stored));
    store().SetReadFailure(platform::Error{"DocumentError", "read failed", {}});
    Load();
    EXPECT_FALSE(data->playerData);
    // Clears the failure so that the retry can succeed. The test makes no second request: running
    // for kRetrySeconds has to be enough.
    store().SetReadFailure(std::nullopt);
    world.Run(SaveSystem::kRetrySeconds);
    ASSERT_TRUE(data->playerData);
    EXPECT_EQ(data->playerData->Coin, 5000.0f);
    // Had the failed read been treated as "no document", a new player's record with Coin 0 would
    // have been written over the 5000.
    EXPECT_EQ(Stored().at("Coin"), 5000.0f);
}

// Another device saved after this one loaded: this device's write is refused and the newer
// record is loaded in its place.
TEST_F(SaveSystemTest, StaleWriteKeepsAndLoadsTheNewerRecord) {
    Load();
    SaveData other = NewPlayerSaveData();
    other.Coin = 1234.0f;
    // Written straight to the store, past the save system, which therefore still holds the version
    // from its own load.
    store().Put("players", kUid, ToDocument(other));  // the other device
    data->playerData->Coin = 10.0f;
    saveSystem->SaveGame(*data->playerData);
    // Two steps have to fit in: the refused write, then the load that follows it.
    world.Run(0.5f);
    EXPECT_EQ(Stored().at("Coin"), 1234.0f);
    ASSERT_TRUE(data->playerData);
    // The local 10 is given up; the newer stored record wins as a whole.
    EXPECT_EQ(data->playerData->Coin, 1234.0f);
}

TEST_F(SaveSystemTest, AStoredRecordOutOfRangeIsClampedOnLoad) {
    SaveData stored = NewPlayerSaveData();
    stored.Zombie_Spawn_Multiple = 1e6f;
    store().Put("players", kUid, ToDocument(stored));
    world.log.TakeNew();
    Load();
    ASSERT_TRUE(data->playerData);
    EXPECT_EQ(data->playerData->Zombie_Spawn_Multiple, 10.0f);
    const auto lines = Lines();
    // The warning names the field with its value before and after, 1000000 and 10, so a clamped
    // record can be traced in the log.
    EXPECT_NE(std::find(lines.begin(), lines.end(),
                        "warning: Record value out of range, clamped: Zombie_Spawn_Multiple 1000000 -> 10"),
              lines.end());
}

TEST_F(SaveSystemTest, SaveThenRunsAfterTheWriteCompletes) {
    Load();
    // Without this wait the first write would still be under way, and its completion could be
    // mistaken for that of the save below.
    world.Run(0.25f);  // the new player's write completes
    bool done = false;
    data->playerData->Coin = 77.0f;
    // The callback looks into the store itself, so done turns true only if 77 is already there
    // when it runs; a callback that came too early would leave it false.
    saveSystem->SaveThen([&] { done = Stored().at("Coin") == 77.0f; });
    EXPECT_FALSE(done);
    world.Run(0.25f);
    EXPECT_TRUE(done);
}

}  // namespace
}  // namespace game
