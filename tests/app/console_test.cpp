// Tests of the line console on the real scene with in-memory services: the grammar of
// every command, its one-line answers, and refusals that change nothing.
#include "app/console.h"

#include <gtest/gtest.h>

#include "game/data/culture.h"

namespace {

// Runs command lines through a console that drives a real game session and checks the lines it
// answers. Each test gets a session and console of its own, and most commands go through One,
// which holds them to exactly one answer line. The tests share no session state, but the culture
// is static and outlives a session, so it is put back after each test.
class ConsoleTest : public ::testing::Test {
protected:
    // A failed ASSERT here returns early, and gtest then skips the test body, so no test runs with
    // a null session or console.
    void SetUp() override {
        game::SessionOptions options;
        auto loaded = game::LoadConfig(game::DefaultSettingsPath(), "");
        ASSERT_TRUE(loaded.ok) << loaded.error;
        options.config = loaded.content;
        std::string error;
        session = game::GameSession::Create(std::move(options), error);
        ASSERT_NE(session, nullptr) << error;
        console = std::make_unique<app::Console>(*session);
    }
    void TearDown() override { game::Culture::SetCurrent("invariant"); }

    // It uses EXPECT because gtest's ASSERT macros need a function returning void. With no answer
    // it returns an empty string instead of reading answer[0].
    std::string One(const std::string& line) {
        auto answer = console->Execute(line);
        EXPECT_EQ(answer.size(), 1u) << line;
        return answer.empty() ? std::string() : answer[0];
    }

    // The console is built on a reference to the session, so the session is declared first:
    // members are destroyed in reverse order and the console goes before it.
    std::unique_ptr<game::GameSession> session;
    std::unique_ptr<app::Console> console;
};

TEST_F(ConsoleTest, BadCommandsAnswerOneErrorLine) {
    const char* bad[] = {
        "",
        "jump",
        "advance",
        "advance -1",
        "advance 1 0",
        "advance x",
        "frames 1.5",
        "click Nowhere",
        "click Canvas",  // an object without a button
        "type Canvas/SignIn",
        "slide Canvas/SignIn x",
        "tap nothing-here",
        "key Nokey down",
        "key Escape sideways",
        "pointer down 1",
        "pointer left 1 2",
        "app sleep",
        "app focus maybe",
        "get Coin",
        "set record.Coin",
        "dump everything",
        "text Nowhere",
        "shown Nowhere",
        "find",
        "tree a b",
        "call UIManager",
        "call Nobody.Op",
        "call UIManager.NoSuchOperation",
        "culture xx-XX",
        "seed -3",
        "timescale -1",
        "timescale fast",
        "quit now",
    };
    for (const char* line : bad) {
        auto answer = console->Execute(line);
        // The size must be asserted before answer[0] is read; an empty answer would otherwise be
        // indexed out of range.
        ASSERT_EQ(answer.size(), 1u) << line;
        EXPECT_TRUE(answer[0].starts_with("error: ")) << line << " -> " << answer[0];
    }
    // The list ends with "quit now", so this also shows that a refused quit leaves the console
    // running.
    EXPECT_FALSE(console->finished());
}

TEST_F(ConsoleTest, ReadsTheSceneAndDrivesWidgets) {
    EXPECT_EQ(One("advance 0.5"), "ok");
    EXPECT_EQ(One("frames 3"), "ok");
    EXPECT_EQ(One("shown Canvas/SignIn"), "true");
    EXPECT_EQ(One("text Canvas/SignIn/Anonymous/Text"), "Play as guest");
    EXPECT_EQ(One("find portal"), "0");

    auto tree = console->Execute("tree Canvas/SignIn");
    ASSERT_FALSE(tree.empty());
    EXPECT_EQ(tree[0], "Canvas/SignIn Untagged shown Image");
    // Only the first row has a fixed place, the object asked for; the button's row may come
    // anywhere after it.
    EXPECT_NE(std::find(tree.begin(), tree.end(), "Canvas/SignIn/Anonymous Untagged shown Image,Button"),
              tree.end());

    EXPECT_EQ(One("call UIManager.UIGuncelle"), "ok");
    EXPECT_EQ(One("key Escape down"), "ok");
    EXPECT_EQ(One("pointer down 10 20"), "ok");
    EXPECT_EQ(One("pointer move 30 20"), "ok");
    EXPECT_EQ(One("pointer up"), "ok");
    EXPECT_EQ(One("app pause"), "ok");
    EXPECT_EQ(One("app focus false"), "ok");
    EXPECT_EQ(One("seed 7"), "ok");
    EXPECT_EQ(One("culture tr-TR"), "ok");
    EXPECT_EQ(game::Culture::Current().name(), "tr-TR");
}

TEST_F(ConsoleTest, QuitEndsTheConsole) {
    EXPECT_EQ(One("quit"), "ok");
    EXPECT_TRUE(console->finished());
    // A line sent after quit still gets its one answer, but as an error: "frames 3" was accepted
    // above, "frames 1" is refused here.
    auto after = console->Execute("frames 1");
    ASSERT_EQ(after.size(), 1u);
    EXPECT_TRUE(after[0].starts_with("error: "));
}

}  // namespace
