// Saves and sign-in against the real server, through a stand-in that injects faults: nothing a
// player earned is lost or written into another account, and the game never gets stuck.
// Each test launches the game with --server set to the stand-in's base address (no protocol
// path), so every test also runs the protocol through that address.
#include <gtest/gtest.h>
#include <httplib.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "app/console.h"
#include "app/launcher.h"
#include "engine/log.h"
#include "fault_proxy.h"
#include "server/server.h"

namespace {

namespace fs = std::filesystem;
using app::testing::Fault;
using app::testing::FaultProxy;
using nlohmann::json;

constexpr char kDocuments[] = "/v1/documents/";

// Every log line from the moment it is made, including those written while the game starts.
class LogCapture : public engine::LogSink {
public:
    LogCapture() { engine::Log::AddSink(this); }
    ~LogCapture() override { engine::Log::RemoveSink(this); }
    void Write(engine::LogLevel level, std::string_view text) override {
        const char* prefix = level == engine::LogLevel::Error     ? "error: "
                             : level == engine::LogLevel::Warning ? "warning: "
                                                                  : "info: ";
        all_ += prefix + std::string(text) + "\n";
    }
    bool Has(const std::string& part) const { return all_.find(part) != std::string::npos; }

private:
    std::string all_;
};

// One launch of the game with its console, against `serverUrl`.
class Game {
public:
    explicit Game(const std::string& serverUrl) {
        std::string error;
        app::LaunchOptions options;
        options.serverUrl = serverUrl;
        launch_ = app::StartGame(options, error);
        EXPECT_TRUE(launch_.session) << error;
        if (launch_.session) console_ = std::make_unique<app::Console>(*launch_.session);
    }
    ~Game() { Quit(); }

    std::string Do(const std::string& line) {
        if (!console_ || console_->finished()) return "error: not running";
        auto answer = console_->Execute(line);
        return answer.empty() ? std::string() : answer[0];
    }
    float Number(const std::string& field) { return std::stof(Do("get record." + field)); }
    bool LogHas(const std::string& part) const { return log_.Has(part); }
    void SignInAsGuest() {
        EXPECT_EQ(Do("advance 0.1"), "ok");
        EXPECT_EQ(Do("click Canvas/SignIn/Anonymous"), "ok");
        EXPECT_EQ(Do("advance 0.5"), "ok");
        EXPECT_EQ(Do("shown Canvas/SignIn"), "false");
    }
    // The tour skipped and `name` registered on the start screen.
    void Register(const std::string& name) {
        EXPECT_EQ(Do("set record.rehber 5"), "ok");
        EXPECT_EQ(Do("call Rehber.Rehber_Kontrol"), "ok");
        EXPECT_EQ(Do("advance 0.5"), "ok");
        EXPECT_EQ(Do("type Canvas/StartScreen/NameField " + name), "ok");
        EXPECT_EQ(Do("click Canvas/StartScreen/Register"), "ok");
        EXPECT_EQ(Do("advance 0.3"), "ok");
        EXPECT_EQ(Do("get record.character_name"), name);
    }
    void Quit() {
        if (console_ && !console_->finished()) console_->Execute("quit");
    }
    bool ok() const { return console_ != nullptr; }

private:
    LogCapture log_;  // first, so that it sees the start
    app::Launch launch_;
    std::unique_ptr<app::Console> console_;
};

class SavesSession : public ::testing::Test {
protected:
    void SetUp() override {
        root_ = fs::temp_directory_path() / ("zedroad-saves-" + std::to_string(::getpid()) + "-" +
                                             ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(root_);
        fs::create_directories(root_);
        SetStateDir(root_ / "state");
        ::setenv("ZEDROAD_DATA_DIR", (root_ / "data").c_str(), 1);
        ::setenv("ZEDROAD_GOOGLE_EMAIL", "keeper@example.com", 1);
        server::ServerOptions options;
        options.database = "sqlite:" + (root_ / "server.db").string();
        options.logToStderr = false;
        options.devIdentity = true;
        auto started = server::Server::Start(options);
        ASSERT_TRUE(started.HasValue());
        server_ = std::move(started.Value());
        proxy_ = std::make_unique<FaultProxy>(server_->Host(), server_->Port());
        direct_ = std::make_unique<httplib::Client>(server_->Host(), server_->Port());
    }
    void TearDown() override {
        proxy_.reset();
        if (server_) server_->Stop();
        ::unsetenv("ZEDROAD_STATE_DIR");
        ::unsetenv("ZEDROAD_DATA_DIR");
        ::unsetenv("ZEDROAD_GOOGLE_EMAIL");
        fs::remove_all(root_);
    }

    void SetStateDir(const fs::path& dir) {
        stateDir_ = dir;
        ::setenv("ZEDROAD_STATE_DIR", dir.c_str(), 1);
    }
    fs::path Credentials() const { return stateDir_ / "credentials.json"; }
    // Files in the state folder whose names start with `prefix`.
    int FilesStartingWith(const std::string& prefix) const {
        int count = 0;
        if (!fs::exists(stateDir_)) return 0;
        for (const auto& entry : fs::directory_iterator(stateDir_))
            count += entry.path().filename().string().rfind(prefix, 0) == 0;
        return count;
    }

    // ---- the server, reached directly (another device)

    json PostJson(const std::string& path, const json& body) {
        auto result = direct_->Post(path, body.dump(), "application/json");
        if (!result) return nullptr;
        return json::parse(result->body, nullptr, false);
    }
    // A session of the Google account of `email`.
    json GoogleSession(const std::string& email) {
        json token = PostJson("/v1/dev/google/token", {{"email", email}, {"name", "Keeper"}});
        return PostJson("/v1/auth/signin", {{"provider", "google"}, {"idToken", token["idToken"]}});
    }
    // A fresh ID token for the remembered sign-in of the game.
    json RememberedSession() {
        std::ifstream in(Credentials());
        json saved = json::parse(in, nullptr, false);
        return PostJson("/v1/auth/refresh", {{"refreshToken", saved["refreshToken"]}});
    }
    json Document(const json& session) {
        httplib::Headers headers{{"Authorization", "Bearer " + session["idToken"].get<std::string>()}};
        auto result =
            direct_->Get(std::string(kDocuments) + "players/" + session["uid"].get<std::string>(), headers);
        if (!result || result->status != 200) return nullptr;
        return json::parse(result->body, nullptr, false);
    }
    int PutDocument(const json& session, const json& fields) {
        httplib::Headers headers{{"Authorization", "Bearer " + session["idToken"].get<std::string>()}};
        auto result = direct_->Put(std::string(kDocuments) + "players/" + session["uid"].get<std::string>(),
                                   headers, fields.dump(), "application/json");
        return result ? result->status : 0;
    }
    json Stored(const json& session, const char* field) {
        json document = Document(session);
        return document.is_object() ? document["fields"][field] : json();
    }

    fs::path root_;
    fs::path stateDir_;
    std::unique_ptr<server::Server> server_;
    std::unique_ptr<FaultProxy> proxy_;
    std::unique_ptr<httplib::Client> direct_;
};

// ---- whose record is stored

// A guest connects a Google account that already holds progress, and that account's record does
// not arrive (its read fails): pausing and quitting must not write the guest's record over it.
TEST_F(SavesSession, AccountSwitchNeverWritesOnePlayerIntoAnother) {
    const json keeper = GoogleSession("keeper@example.com");
    ASSERT_EQ(PutDocument(keeper, {{"Coin", 99999}, {"diamond", 4242}, {"rehber", 5}}), 200);
    {
        Game game(proxy_->BaseUrl());
        ASSERT_TRUE(game.ok());
        game.SignInAsGuest();
        EXPECT_EQ(game.Do("set record.Coin 352"), "ok");
        EXPECT_EQ(game.Do("advance 31"), "ok");  // past the pause-save throttle
        proxy_->Inject({"GET", kDocuments, 500});
        EXPECT_EQ(game.Do("call DataBaseManager.SignInWithGoogle"), "ok");
        EXPECT_EQ(game.Do("advance 1"), "ok");
        EXPECT_TRUE(game.LogHas("Veri yükleme başarısız"));
        EXPECT_EQ(game.Do("app pause"), "ok");
        EXPECT_EQ(game.Do("advance 1"), "ok");
        EXPECT_TRUE(game.LogHas("Save held back"));
    }  // quits: the quit save is held back too
    EXPECT_EQ(Stored(keeper, "Coin"), 99999);
    EXPECT_EQ(Stored(keeper, "diamond"), 4242);

    proxy_->Clear();
    Game again(proxy_->BaseUrl());
    EXPECT_EQ(again.Do("advance 0.5"), "ok");
    EXPECT_GE(again.Number("Coin"), 99999.0f);
    EXPECT_EQ(again.Number("diamond"), 4242.0f);
}

// ---- what a failure means

// A 404 that is not the server's own "no document" answer is a failed read: no new player
// replaces the stored progress, and the read is tried again until it works. A 404 on the token
// refresh keeps the credentials.
TEST_F(SavesSession, ForeignNotFoundIsAFailedReadAndKeepsCredentials) {
    {
        Game game(proxy_->BaseUrl());
        game.SignInAsGuest();
        EXPECT_EQ(game.Do("set record.Coin 5000"), "ok");
    }
    const json session = RememberedSession();
    ASSERT_GE(Stored(session, "Coin").get<float>(), 5000.0f);  // and the income of the last frames

    struct Case {
        const char* what;
        Fault fault;
    } cases[] = {
        {"document read", {"GET", kDocuments, 404, R"({"error":"not found"})"}},
        {"document read, HTML", {"GET", kDocuments, 404, "<html>Not Found</html>"}},
        {"token refresh", {"POST", "/v1/auth/refresh", 404, R"({"error":"not found"})"}},
    };
    for (const Case& c : cases) {
        proxy_->Clear();
        proxy_->Inject(c.fault);
        Game game(proxy_->BaseUrl());
        EXPECT_EQ(game.Do("advance 1"), "ok") << c.what;
        EXPECT_FALSE(game.LogHas("yeni oyun")) << c.what;
        EXPECT_TRUE(fs::exists(Credentials())) << c.what;
        EXPECT_GE(Stored(session, "Coin").get<float>(), 5000.0f) << c.what;
        proxy_->Clear();
        EXPECT_EQ(game.Do("advance 6"), "ok") << c.what;  // the read is tried again
        EXPECT_GE(game.Number("Coin"), 5000.0f) << c.what;
    }
}

// ---- the local copy

// Saves made while the server refuses them are kept on the device and sent when it is back:
// here at the next launch. A copy made from an older version than the server's is not sent.
TEST_F(SavesSession, SavesThatMissTheServerAreSentLaterButNeverOverANewerOne) {
    {
        Game game(proxy_->BaseUrl());
        game.SignInAsGuest();
        proxy_->Inject({"PUT", kDocuments, 503});
        EXPECT_EQ(game.Do("set record.Coin 777"), "ok");
    }  // the quit save reaches only the local copy
    const json session = RememberedSession();
    EXPECT_LT(Stored(session, "Coin").get<float>(), 777.0f);
    ASSERT_TRUE(fs::exists(stateDir_ / "local_save.json"));
    EXPECT_EQ(fs::status(stateDir_ / "local_save.json").permissions() & fs::perms::all,
              fs::perms::owner_read | fs::perms::owner_write);

    proxy_->Clear();
    {
        Game game(proxy_->BaseUrl());
        EXPECT_EQ(game.Do("advance 0.5"), "ok");
        EXPECT_GE(game.Number("Coin"), 777.0f);  // the local copy, and income since
        EXPECT_GE(Stored(session, "Coin").get<float>(), 777.0f);
        // Saved again, refused again: meanwhile another device saves a newer record.
        proxy_->Inject({"PUT", kDocuments, 503});
        EXPECT_EQ(game.Do("set record.Coin 888"), "ok");
    }
    ASSERT_EQ(PutDocument(session, {{"Coin", 1234}, {"rehber", 5}}), 200);
    proxy_->Clear();
    Game game(proxy_->BaseUrl());
    EXPECT_EQ(game.Do("advance 0.5"), "ok");
    EXPECT_GE(game.Number("Coin"), 1234.0f);  // the newer save wins
    EXPECT_LT(game.Number("Coin"), 1300.0f);
    EXPECT_GE(Stored(session, "Coin").get<float>(), 1234.0f);
    EXPECT_EQ(FilesStartingWith("local_save.json.superseded-"), 1);  // the older copy is kept
}

// Within one session a refused save is sent again on its own once the server is back.
TEST_F(SavesSession, RefusedSaveIsRetriedInTheSession) {
    Game game(proxy_->BaseUrl());
    game.SignInAsGuest();
    EXPECT_EQ(game.Do("advance 31"), "ok");
    proxy_->Inject({"PUT", kDocuments, 500});
    EXPECT_EQ(game.Do("set record.Coin 4444"), "ok");
    EXPECT_EQ(game.Do("app pause"), "ok");
    EXPECT_EQ(game.Do("advance 1"), "ok");
    const json session = RememberedSession();
    EXPECT_LT(Stored(session, "Coin").get<float>(), 4444.0f);
    proxy_->Clear();
    EXPECT_EQ(game.Do("advance 6"), "ok");
    EXPECT_GE(Stored(session, "Coin").get<float>(), 4444.0f);
}

// ---- sign-out and tokens

TEST_F(SavesSession, SignOutSavesFirst) {
    Game game(proxy_->BaseUrl());
    game.SignInAsGuest();
    const json session = RememberedSession();
    EXPECT_EQ(game.Do("set record.Coin 4321"), "ok");
    game.Do("call FirebaseLogin.SignOut");
    game.Do("advance 0.5");
    EXPECT_GE(Stored(session, "Coin").get<float>(), 4321.0f);
    EXPECT_FALSE(fs::exists(Credentials()));
}

// A 401 on a document (a token signed before the server's secret changed) refreshes the token
// once and sends the save again.
TEST_F(SavesSession, RejectedTokenIsRefreshedOnceAndTheSaveGoesThrough) {
    Game game(proxy_->BaseUrl());
    game.SignInAsGuest();
    EXPECT_EQ(game.Do("advance 31"), "ok");
    const int refreshesBefore = proxy_->Forwarded("POST", "/v1/auth/refresh");
    proxy_->Inject({"PUT", kDocuments, 401, R"({"error":"bad token"})", 1});
    EXPECT_EQ(game.Do("set record.Coin 31337"), "ok");
    EXPECT_EQ(game.Do("app pause"), "ok");
    EXPECT_EQ(game.Do("advance 0.5"), "ok");
    EXPECT_EQ(proxy_->Forwarded("POST", "/v1/auth/refresh"), refreshesBefore + 1);
    EXPECT_GE(Stored(RememberedSession(), "Coin").get<float>(), 31337.0f);
}

// The server starts again with another signing secret: the game's cached ID token is refused,
// refreshed once, and the save goes through.
TEST_F(SavesSession, SavesGoOnAfterTheServersSecretChanges) {
    Game game(proxy_->BaseUrl());
    game.SignInAsGuest();
    EXPECT_EQ(game.Do("advance 31"), "ok");
    server_->Stop();
    server::ServerOptions options;
    options.database = "sqlite:" + (root_ / "server.db").string();
    options.secretFile = (root_ / "another.secret").string();
    options.logToStderr = false;
    auto restarted = server::Server::Start(options);
    ASSERT_TRUE(restarted.HasValue());
    server_ = std::move(restarted.Value());
    proxy_->Retarget(server_->Host(), server_->Port());
    direct_ = std::make_unique<httplib::Client>(server_->Host(), server_->Port());

    EXPECT_EQ(game.Do("set record.Coin 2024"), "ok");
    EXPECT_EQ(game.Do("app pause"), "ok");
    EXPECT_EQ(game.Do("advance 0.5"), "ok");
    EXPECT_TRUE(game.LogHas("Oyun verileri Firestore'a kaydedildi."));
    EXPECT_GE(Stored(RememberedSession(), "Coin").get<float>(), 2024.0f);
}

TEST_F(SavesSession, RejectedTokenOnTheAccountRecordIsRefreshedOnce) {
    Game game(proxy_->BaseUrl());
    game.SignInAsGuest();
    proxy_->Inject({"PUT", "/v1/records/", 401, R"({"error":"bad token"})", 1});
    EXPECT_EQ(game.Do("call DataBaseManager.SignInWithGoogle"), "ok");
    EXPECT_EQ(game.Do("advance 1"), "ok");
    EXPECT_TRUE(game.LogHas("Google hesabı bağlandı ve veri kaydedildi!"));
    const json keeper = GoogleSession("keeper@example.com");
    httplib::Headers headers{{"Authorization", "Bearer " + keeper["idToken"].get<std::string>()}};
    auto record = direct_->Get("/v1/records/users/" + keeper["uid"].get<std::string>(), headers);
    ASSERT_TRUE(record);
    EXPECT_EQ(record->status, 200);
}

// ---- loaded values

// A stored record with absurd values is clamped when it is loaded, and the spawner stays bounded.
TEST_F(SavesSession, AbsurdStoredValuesAreClampedAndTheGameRuns) {
    {
        Game game(proxy_->BaseUrl());
        game.SignInAsGuest();
    }
    const json session = RememberedSession();
    ASSERT_EQ(PutDocument(session, {{"Zombie_Spawn_Multiple", 1e6},
                                    {"Zombie_Spawn_Time", -5},
                                    {"Defense", -3},
                                    {"car_number", 40},
                                    {"music_volume", 7},
                                    {"rehber", 5},
                                    {"Coin", 12}}),
              200);
    Game game(proxy_->BaseUrl());
    EXPECT_EQ(game.Do("advance 0.5"), "ok");
    struct Expect {
        const char* field;
        float value;
    } expected[] = {{"Zombie_Spawn_Multiple", 10.0f},
                    {"Zombie_Spawn_Time", 0.1f},
                    {"Defense", 5.0f},
                    {"car_number", 5.0f},
                    {"music_volume", 1.0f},
                    {"Coin", 12.0f}};
    for (const Expect& e : expected) EXPECT_EQ(game.Number(e.field), e.value) << e.field;
    EXPECT_TRUE(game.LogHas("Record value out of range, clamped: Zombie_Spawn_Multiple 1000000 -> 10"));
    EXPECT_EQ(game.Do("advance 20 20"), "ok");
    const std::string found = game.Do("find Enemy");
    EXPECT_LE(std::stoi(found), 400) << found;
}

// ---- local files

TEST_F(SavesSession, DamagedCredentialsAreReportedAndKeptAside) {
    const std::vector<std::string> damages = {"garbage{", R"({"uid":"abc","refr)", "",
                                              R"({"uid":1,"refreshToken":2})"};
    for (const std::string& damage : damages) {
        fs::remove_all(stateDir_);
        fs::create_directories(stateDir_);
        std::ofstream(Credentials()) << damage;
        Game game(proxy_->BaseUrl());
        EXPECT_EQ(game.Do("advance 0.5"), "ok");
        EXPECT_EQ(FilesStartingWith("credentials.json.damaged-"), 1) << damage;
        EXPECT_TRUE(game.LogHas("error: The saved sign-in was damaged and is kept as")) << damage;
        EXPECT_NE(game.Do("text Canvas/SignIn/Status").find("damaged"), std::string::npos) << damage;
        game.SignInAsGuest();  // a new sign-in does not overwrite the damaged file
        EXPECT_EQ(FilesStartingWith("credentials.json.damaged-"), 1) << damage;
    }
    // A folder where the file should be.
    fs::remove_all(stateDir_);
    fs::create_directories(Credentials());
    Game game(proxy_->BaseUrl());
    EXPECT_EQ(game.Do("advance 0.5"), "ok");
    EXPECT_EQ(FilesStartingWith("credentials.json.damaged-"), 1);
}

TEST_F(SavesSession, UnwritableStateFolderIsShownOnTheSignInPanel) {
    std::ofstream(root_ / "not-a-folder") << "x";
    SetStateDir(root_ / "not-a-folder" / "state");
    Game game(proxy_->BaseUrl());
    EXPECT_EQ(game.Do("advance 0.5"), "ok");
    EXPECT_NE(game.Do("text Canvas/SignIn/Status").find("cannot be remembered"), std::string::npos);
    EXPECT_TRUE(game.LogHas("error: The sign-in cannot be remembered on this device"));
}

// Credentials whose uid and refresh token belong to different accounts: back to the sign-in
// panel, the file kept aside.
TEST_F(SavesSession, MismatchedCredentialsFallBackToTheSignInPanel) {
    {
        Game game(proxy_->BaseUrl());
        game.SignInAsGuest();
    }
    std::ifstream in(Credentials());
    json saved = json::parse(in, nullptr, false);
    in.close();
    saved["uid"] = GoogleSession("someone@example.com")["uid"];
    std::ofstream(Credentials()) << saved.dump();

    Game game(proxy_->BaseUrl());
    EXPECT_EQ(game.Do("advance 1"), "ok");
    EXPECT_EQ(game.Do("shown Canvas/SignIn"), "true");
    EXPECT_EQ(FilesStartingWith("credentials.json.mismatch-"), 1);
    game.SignInAsGuest();
}

// ---- server down at launch

TEST_F(SavesSession, ServerDownAtLaunchIsShownAndNoticedWhenItComesBack) {
    proxy_->Inject({"", "/", 503, "down"});
    Game game(proxy_->BaseUrl());
    EXPECT_EQ(game.Do("advance 1"), "ok");
    EXPECT_NE(game.Do("text Canvas/SignIn/Status").find("cannot be reached"), std::string::npos);
    proxy_->Clear();
    EXPECT_EQ(game.Do("advance 4"), "ok");
    EXPECT_EQ(game.Do("text Canvas/SignIn/Status"), "");
    game.SignInAsGuest();
}

// ---- battles

// A registered name's statistics are on the server at once; an opponent record no player can
// have (all zeros, as a registration holds until its first upload) is refused with the search
// page's message, and no battle starts.
TEST_F(SavesSession, NewNamesUploadTheirStatisticsAndImpossibleOpponentsAreRefused) {
    Game game(proxy_->BaseUrl());
    game.SignInAsGuest();
    game.Register("Rookie1");
    const std::vector<std::string> actions = proxy_->ForwardedActions();
    const auto registered = std::find(actions.begin(), actions.end(), "kayitolma");
    ASSERT_NE(registered, actions.end());
    ASSERT_NE(registered + 1, actions.end());
    EXPECT_EQ(*(registered + 1), "skorupdate");

    Fault zeros{"POST", "/", 200, "0;0;0;0;0;0;newbie;0;0"};
    zeros.unity = "Search_Battle";
    proxy_->Inject(zeros);
    EXPECT_EQ(game.Do("click Canvas/SideMenu/VersusButton"), "ok");
    EXPECT_EQ(game.Do("click Canvas/SidePanels/Versus/Search/SearchButton"), "ok");
    EXPECT_EQ(game.Do("advance 4.5"), "ok");
    EXPECT_EQ(game.Do("shown Canvas/BattleOverlay"), "false");
    EXPECT_EQ(game.Do("text Canvas/SidePanels/Versus/SearchMessage"),
              "No opponent could be prepared. Please try again.");
    EXPECT_EQ(game.Do("shown Canvas/SidePanels/Versus/Search/SearchButton"), "true");
}

}  // namespace
