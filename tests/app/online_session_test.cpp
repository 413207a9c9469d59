// End-to-end online play: two players, each with a game of their own, against one game server
// over loopback. Everything goes through the console as the players would: sign-in, names,
// friendship, a friend challenge fought to its result, a random-opponent battle, and a forged
// request that the server refuses.
//
// The game reaches its components through one static pointer per kind, so two games cannot
// share an address space; each game runs in a child process forked before the server starts,
// and the test talks to its console through a pair of pipes.
#include <gtest/gtest.h>
#include <httplib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <filesystem>
#include <fstream>
#include <memory>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "app/console.h"
#include "app/launcher.h"
#include "server/server.h"

namespace {

namespace fs = std::filesystem;

constexpr char kEndOfAnswer[] = "\x1e";  // closes each answer on the pipe

// ---- pipes

bool WriteAll(int fd, const std::string& text) {
    std::size_t done = 0;
    while (done < text.size()) {
        const ssize_t n = ::write(fd, text.data() + done, text.size() - done);
        if (n <= 0) return false;
        done += static_cast<std::size_t>(n);
    }
    return true;
}

// One line from `fd` without its line break; false at end of input.
bool ReadLine(int fd, std::string& line) {
    line.clear();
    char c = 0;
    while (true) {
        const ssize_t n = ::read(fd, &c, 1);
        if (n <= 0) return false;
        if (c == '\n') return true;
        line += c;
    }
}

// ---- the child: one game driven by lines from the parent

[[noreturn]] void ServeGame(int in, int out) {
    std::string line;
    if (!ReadLine(in, line)) ::_exit(1);
    // "start CONFIG URL"
    std::istringstream words(line);
    std::string verb, config, url;
    words >> verb >> config >> url;
    std::string error;
    app::Launch launch = app::StartGame({.configPath = config, .serverUrl = url}, error);
    if (!launch.session) {
        WriteAll(out, "error: " + error + "\n" + kEndOfAnswer + "\n");
        ::_exit(1);
    }
    app::Console console(*launch.session);
    WriteAll(out, std::string("ok\n") + kEndOfAnswer + "\n");
    while (ReadLine(in, line)) {
        std::string reply;
        for (const std::string& answer : console.Execute(line)) reply += answer + "\n";
        WriteAll(out, reply + kEndOfAnswer + "\n");
        if (console.finished()) break;
    }
    launch = {};
    ::_exit(0);
}

// One game in its own process, with its own state folder and settings file.
class GameProcess {
public:
    explicit GameProcess(const fs::path& root) : root_(root) {
        fs::create_directories(root_);
        int toChild[2];
        int fromChild[2];
        if (::pipe(toChild) != 0 || ::pipe(fromChild) != 0) return;
        pid_ = ::fork();
        if (pid_ == 0) {
            ::close(toChild[1]);
            ::close(fromChild[0]);
            ServeGame(toChild[0], fromChild[1]);
        }
        ::close(toChild[0]);
        ::close(fromChild[1]);
        in_ = fromChild[0];
        out_ = toChild[1];
    }
    ~GameProcess() {
        if (out_ >= 0) ::close(out_);
        if (in_ >= 0) ::close(in_);
        if (pid_ > 0) ::waitpid(pid_, nullptr, 0);
    }

    // Writes the settings file and launches the game against `serverUrl`.
    bool Start(const std::string& serverUrl) {
        const fs::path config = root_ / "settings.toml";
        std::ofstream(config) << "state_dir = \"" << (root_ / "state").string() << "\"\n"
                              << "data_dir = \"" << (root_ / "data").string() << "\"\n"
                              << "culture = \"invariant\"\n";
        return Exchange("start " + config.string() + " " + serverUrl) == std::vector<std::string>{"ok"};
    }

    // Every answer line of one console command.
    std::vector<std::string> Exchange(const std::string& line) {
        std::vector<std::string> answer;
        if (pid_ <= 0 || !WriteAll(out_, line + "\n")) return {"error: no game"};
        std::string got;
        while (ReadLine(in_, got) && got != kEndOfAnswer) answer.push_back(got);
        return answer;
    }
    // A command that answers one line.
    std::string Do(const std::string& line) {
        auto answer = Exchange(line);
        EXPECT_EQ(answer.size(), 1u) << line;
        return answer.empty() ? std::string() : answer[0];
    }
    void Ok(const std::string& line) { EXPECT_EQ(Do(line), "ok") << line; }
    float Number(const std::string& field) { return std::stof(Do("get record." + field)); }
    // The paths of the objects directly under `parent` (from `tree`).
    std::vector<std::string> Children(const std::string& parent) {
        std::vector<std::string> rows;
        for (const std::string& line : Exchange("tree " + parent)) {
            const std::string path = line.substr(0, line.find(' '));
            if (path.size() > parent.size() + 1 && path.compare(0, parent.size() + 1, parent + "/") == 0 &&
                path.find('/', parent.size() + 1) == std::string::npos)
                rows.push_back(path);
        }
        return rows;
    }
    // The row under `parent` whose "name" text is `name`, or "".
    std::string RowNamed(const std::string& parent, const std::string& name) {
        for (const std::string& row : Children(parent))
            if (Do("text " + row + "/name") == name) return row;
        return {};
    }

    fs::path credentialsPath() const { return root_ / "state" / "credentials.json"; }

private:
    fs::path root_;
    pid_t pid_ = -1;
    int in_ = -1;
    int out_ = -1;
};

constexpr char kFriendRows[] = "Canvas/SidePanels/Friends/FriendList/List";
constexpr char kRequestRows[] = "Canvas/SidePanels/Requests/RequestList/List";
constexpr char kChallengeRows[] = "Canvas/SidePanels/Versus/Challenges/Rows";

class OnlineSession : public ::testing::Test {
protected:
    void SetUp() override {
        root_ = fs::temp_directory_path() / ("zedroad-online-" + std::to_string(::getpid()));
        fs::remove_all(root_);
        // A game that died must fail the test, not end it with SIGPIPE on the next command.
        ::signal(SIGPIPE, SIG_IGN);
        // Forked before the server's threads exist.
        a_ = std::make_unique<GameProcess>(root_ / "a");
        b_ = std::make_unique<GameProcess>(root_ / "b");
        server::ServerOptions options;
        options.database = "sqlite:" + (root_ / "server.db").string();
        options.logToStderr = false;
        options.devIdentity = true;  // the games' sign-in stand-ins
        fs::create_directories(root_);
        auto started = server::Server::Start(options);
        ASSERT_TRUE(started.HasValue());
        server_ = std::move(started.Value());
        ASSERT_TRUE(a_->Start(server_->BaseUrl() + "/mortavel.php"));
        ASSERT_TRUE(b_->Start(server_->BaseUrl() + "/mortavel.php"));
    }
    void TearDown() override {
        if (a_) a_->Exchange("quit");
        if (b_) b_->Exchange("quit");
        a_.reset();
        b_.reset();
        if (server_) server_->Stop();
        fs::remove_all(root_);
    }

    // Runs both games side by side for `seconds`, in slices, so their polls interleave.
    void AdvanceBoth(float seconds, float slice = 0.5f) {
        for (float t = 0.0f; t < seconds; t += slice) {
            a_->Ok("advance " + std::to_string(slice));
            b_->Ok("advance " + std::to_string(slice));
        }
    }

    // Anonymous sign-in, the tour skipped, the name registered on the start screen.
    static void Join(GameProcess& game, const std::string& name) {
        game.Ok("advance 0.1");
        game.Ok("click Canvas/SignIn/Anonymous");
        game.Ok("advance 0.3");
        game.Ok("set record.rehber 5");
        game.Ok("call Rehber.Rehber_Kontrol");
        game.Ok("advance 0.5");
        EXPECT_EQ(game.Do("shown Canvas/StartScreen"), "true");
        game.Ok("type Canvas/StartScreen/NameField " + name);
        game.Ok("click Canvas/StartScreen/Register");
        game.Ok("advance 0.3");
        EXPECT_EQ(game.Do("get record.character_name"), name);
        EXPECT_EQ(game.Do("shown Canvas/StartScreen"), "false");
    }

    // Runs both games until `only` (or both) show the battle result, at most a minute.
    void FightToResult(GameProcess* only = nullptr) {
        for (int step = 0; step < 120; ++step) {
            const bool aDone = a_->Do("shown Canvas/BattleResult") == "true";
            const bool bDone = b_->Do("shown Canvas/BattleResult") == "true";
            if (only == a_.get() ? aDone : (aDone && bDone)) return;
            AdvanceBoth(0.5f);
        }
        ADD_FAILURE() << "no battle result within a minute";
    }

    using Reply = std::pair<int, std::string>;
    Reply PostForm(const std::string& idToken, const std::string& form) {
        httplib::Client client(server_->Host(), server_->Port());
        auto res = client.Post("/mortavel.php", {{"Authorization", "Bearer " + idToken}}, form,
                               "application/x-www-form-urlencoded");
        return res ? Reply{res->status, res->body} : Reply{0, ""};
    }
    // A fresh ID token for the account the game remembers.
    std::string IdTokenOf(const GameProcess& game) {
        std::ifstream file(game.credentialsPath());
        const auto remembered = nlohmann::json::parse(file, nullptr, false);
        if (!remembered.is_object() || !remembered.contains("refreshToken")) return {};
        httplib::Client client(server_->Host(), server_->Port());
        const nlohmann::json body = {{"refreshToken", remembered["refreshToken"]}};
        auto res = client.Post("/v1/auth/refresh", body.dump(), "application/json");
        if (!res || res->status != 200) return {};
        const auto session = nlohmann::json::parse(res->body, nullptr, false);
        return session.is_object() && session.contains("idToken") ? session["idToken"].get<std::string>()
                                                                  : "";
    }

    fs::path root_;
    std::unique_ptr<GameProcess> a_;
    std::unique_ptr<GameProcess> b_;
    std::unique_ptr<server::Server> server_;
};

TEST_F(OnlineSession, TwoPlayersBefriendChallengeFightAndSearch) {
    Join(*a_, "Alpha1");
    Join(*b_, "Bravo2");

    // Alpha's car is far stronger, within what the game can reach (the server refuses more); both
    // statistics reach the server with the first cloud save, the pause after half a minute of play.
    a_->Ok("set record.Damage 9000");
    a_->Ok("set record.Health 3000");
    a_->Ok("set record.Defense 1000");
    AdvanceBoth(31.0f, 1.0f);
    for (GameProcess* game : {a_.get(), b_.get()}) {
        game->Ok("app pause");
        game->Ok("advance 0.2");
        game->Ok("app resume");
        game->Ok("advance 0.2");
    }

    // ---- friendship: Alpha asks, Bravo accepts from the requests list
    a_->Ok("click Canvas/SideMenu/FriendsButton");
    a_->Ok("click Canvas/SidePanels/Friends/Tabs/Add");
    a_->Ok("type Canvas/SidePanels/Friends/AddFriend/Name Bravo2");
    a_->Ok("click Canvas/SidePanels/Friends/AddFriend/Send");
    a_->Ok("advance 0.2");
    EXPECT_EQ(a_->Do("text Canvas/SidePanels/Friends/Popup/Message"), "Friend request sent successfully.");
    a_->Ok("click Canvas/SidePanels/Friends/Popup/Close");

    b_->Ok("click Canvas/SideMenu/RequestsButton");
    b_->Ok("advance 0.2");
    const std::string request = b_->RowNamed(kRequestRows, "Alpha1");
    ASSERT_FALSE(request.empty());
    b_->Ok("click " + request + "/Accept");
    b_->Ok("advance 0.2");
    EXPECT_TRUE(b_->Children(kRequestRows).empty());

    // ---- both online: each sees the other's row with the invite button
    AdvanceBoth(3.5f);
    a_->Ok("click Canvas/SidePanels/Friends/Tabs/List");
    b_->Ok("click Canvas/SideMenu/FriendsButton");
    a_->Ok("advance 0.3");
    b_->Ok("advance 0.3");
    const std::string bravoRow = a_->RowNamed(kFriendRows, "Bravo2");
    ASSERT_FALSE(bravoRow.empty());
    EXPECT_EQ(a_->Do("shown " + bravoRow + "/invite_vs"), "true");
    const std::string alphaRow = b_->RowNamed(kFriendRows, "Alpha1");
    ASSERT_FALSE(alphaRow.empty());
    EXPECT_EQ(b_->Do("shown " + alphaRow + "/invite_vs"), "true");

    // ---- Alpha challenges, Bravo accepts from the versus page
    b_->Ok("click Canvas/SideMenu/VersusButton");
    a_->Ok("click " + bravoRow + "/invite_vs");
    a_->Ok("advance 0.2");
    EXPECT_EQ(a_->Do("shown Canvas/VersusWaiting"), "true");
    EXPECT_EQ(a_->Do("text Canvas/VersusWaiting/Caption"), "Alpha1 VS Bravo2");
    b_->Ok("advance 3.2");
    const std::string challenge = b_->RowNamed(kChallengeRows, "Alpha1 VS Bravo2");
    ASSERT_FALSE(challenge.empty());
    // The challenge is marked on the Versus entry too.
    EXPECT_EQ(b_->Do("shown Canvas/SideMenu/VersusButton/Badge"), "true");
    b_->Ok("click " + challenge + "/Accept");
    b_->Ok("advance 0.2");
    EXPECT_EQ(b_->Do("shown Canvas/BattleOverlay"), "true");
    // While the battle runs nothing in the interface can start another one.
    EXPECT_NE(b_->Do("click Canvas/SideMenu/VersusButton"), "ok");
    EXPECT_NE(b_->Do("click Canvas/SideMenu/FriendsButton"), "ok");
    EXPECT_EQ(b_->Do("shown Canvas/SidePanels/Versus"), "false");
    EXPECT_EQ(b_->Do("shown Canvas/ChallengeNotice"), "false");
    EXPECT_EQ(b_->Do("text Canvas/BattleOverlay/Names"), "Bravo2 VS Alpha1");
    a_->Ok("advance 1.2");
    EXPECT_EQ(a_->Do("shown Canvas/VersusWaiting"), "false");
    EXPECT_EQ(a_->Do("shown Canvas/BattleOverlay"), "true");
    EXPECT_EQ(a_->Do("text Canvas/BattleOverlay/Names"), "Alpha1 VS Bravo2");

    FightToResult();
    EXPECT_EQ(a_->Do("text Canvas/BattleResult/Result"), "You Win");
    EXPECT_EQ(b_->Do("text Canvas/BattleResult/Result"), "You Lose");
    for (GameProcess* game : {a_.get(), b_.get()}) {
        // A friend battle scores no versus points.
        EXPECT_EQ(game->Do("shown Canvas/BattleResult/Points"), "false");
        EXPECT_EQ(game->Do("get record.offline_pts"), "0");
        game->Ok("click Canvas/BattleResult/Continue");
        game->Ok("advance 0.5");
        EXPECT_EQ(game->Do("shown Canvas/BattleResult"), "false");
    }
    // The idle run is back on both sides: zombies come again and the cars shoot them.
    const float aKills = a_->Number("mission_defeat_enemies_current");
    const float bKills = b_->Number("mission_defeat_enemies_current");
    AdvanceBoth(10.0f);
    EXPECT_GT(a_->Number("mission_defeat_enemies_current"), aKills);
    EXPECT_GT(b_->Number("mission_defeat_enemies_current"), bKills);
    // The challenge is gone from the server: Bravo's versus page lists none.
    b_->Ok("click Canvas/SideMenu/VersusButton");
    b_->Ok("advance 3.5");
    EXPECT_TRUE(b_->Children(kChallengeRows).empty());
    b_->Ok("click Canvas/SidePanels/Versus/Close");

    // ---- a random opponent: Alpha fights Bravo's stored statistics and wins
    const float winsBefore = a_->Number("mission_battle_win");
    a_->Ok("click Canvas/SideMenu/VersusButton");
    a_->Ok("click Canvas/SidePanels/Versus/Search/SearchButton");
    a_->Ok("advance 0.2");
    EXPECT_EQ(a_->Do("shown Canvas/SidePanels/Versus/Search/CancelButton"), "true");
    a_->Ok("advance 4.2");
    EXPECT_EQ(a_->Do("shown Canvas/BattleOverlay"), "true");
    EXPECT_EQ(a_->Do("text Canvas/BattleOverlay/Names"), "Alpha1 VS Bravo2");
    FightToResult(a_.get());
    EXPECT_EQ(a_->Do("text Canvas/BattleResult/Result"), "You Win");
    EXPECT_EQ(a_->Do("text Canvas/BattleResult/Points/Caption"), "+15 pts");
    EXPECT_EQ(a_->Do("get record.offline_pts"), "15");
    EXPECT_EQ(a_->Do("get record.offline_w"), "1");
    EXPECT_EQ(a_->Number("mission_battle_win"), winsBefore + 1.0f);
    a_->Ok("click Canvas/BattleResult/Continue");
    a_->Ok("advance 0.5");

    // ---- a forged request: Alpha's token, Bravo's name
    const std::string token = IdTokenOf(*a_);
    ASSERT_FALSE(token.empty());
    EXPECT_EQ(PostForm(token, "unity=versus_add&kullaniciadi=Bravo2&friend_name=Alpha1").first, 403);
    // Nothing changed: no challenge to Alpha, and Alpha's own challenge to Bravo was cleared.
    EXPECT_EQ(PostForm(token, "unity=versus_show&kullaniciadi=Alpha1"), (Reply{200, "hata"}));
    EXPECT_EQ(PostForm(token, "unity=versus_kontrol&kullaniciadi=Alpha1&friend_name=Bravo2"),
              (Reply{200, "hata"}));
}

}  // namespace
