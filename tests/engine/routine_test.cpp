// Routines and delayed calls: waits on game and real time, frames, conditions, children, endings.
#include "engine/routine.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>

#include "engine/log.h"
#include "engine/scene.h"
#include "tests/engine/recorder.h"

namespace {

using engine::GameObject;
using engine::Routine;
using engine::Scene;
using enginetest::Recorder;

// Runs whatever routine factory it is given when asked.
class Runner : public engine::ComponentOf<Runner> {
public:
    static constexpr std::string_view kTypeName = "Runner";
    // Registers the name that Invoke uses to reach Ping.
    static void RegisterOperations(engine::OperationBinder<Runner>& ops) { ops.Add("Ping", &Runner::Ping); }
    void Ping() { ++pings; }
    int pings = 0;
};

// Sets a flag when destroyed: shows that a routine's frame (and its locals) went away.
struct Witness {
    explicit Witness(bool* destroyed) : destroyed(destroyed) {}
    ~Witness() { *destroyed = true; }
    bool* destroyed;
};

constexpr float kFrame = 1.0f / 60.0f;

// Frames until `done` holds (at most `limit` real seconds); returns the real time it took.
float RunUntil(Scene& scene, const bool& done, float limit) {
    // `done` comes in by reference, so the loop sees a routine set it during Frame. Unscaled time
    // keeps the limit in real seconds at any time scale.
    const float start = scene.time().unscaledTime();
    while (!done && scene.time().unscaledTime() - start < limit) scene.Frame(kFrame);
    return scene.time().unscaledTime() - start;
}

// A playing scene with one Runner.
struct World {
    World() {
        object = &scene.CreateGameObject("runner");
        runner = &object->AddComponent<Runner>();
        // Begins play once the component is in place, so a test can start routines without running
        // a frame first.
        scene.BeginPlay();
    }
    // Owns what the two pointers below point to; they must not be used once the scene has removed
    // their targets.
    Scene scene;
    GameObject* object;
    Runner* runner;
};

struct RoutineTest : ::testing::Test, World {};

TEST_F(RoutineTest, GameTimeWaitsFollowTheTimeScaleAndRealTimeWaitsDoNot) {
    struct Case {
        const char* name;
        std::function<Routine(bool&)> make;
        float expectedRealSeconds;
    };
    const Case cases[] = {
        {"WaitSeconds",
         [](bool& done) -> Routine {
             // At a time scale of 0.2, one game second takes 1 / 0.2 = 5 real seconds, or 300
             // frames.
             co_await engine::WaitSeconds{1.0f};
             done = true;
         },
         5.0f},
        {"WaitRealSeconds",
         [](bool& done) -> Routine {
             co_await engine::WaitRealSeconds{1.0f};
             done = true;
         },
         1.0f},
    };
    for (const Case& c : cases) {
        scene.time().SetTimeScale(0.2f);
        bool done = false;
        runner->StartRoutine(c.make(done));
        const float took = RunUntil(scene, done, 10.0f);
        EXPECT_TRUE(done) << c.name;
        // A wait can end only on a frame, so it may run up to about one frame over; 1.5 frames
        // (0.025 s) allows for that and for rounding.
        EXPECT_NEAR(took, c.expectedRealSeconds, 1.5f * kFrame) << c.name;
    }
}

TEST_F(RoutineTest, BodyRunsAtOnceThenResumesAtTheRoutineStageOfLaterFrames) {
    std::vector<int> steps;
    // State comes in as a parameter, not a capture: the coroutine frame keeps its parameters,
    // while captures stay in the lambda object and would dangle if that went first.
    auto body = [](std::vector<int>& steps) -> Routine {
        steps.push_back(1);
        co_await engine::NextFrame{};
        steps.push_back(2);
        co_await engine::WaitSeconds{0.0f};  // a zero wait still waits for the next frame
        steps.push_back(3);
    };
    runner->StartRoutine(body(steps));
    // StartRoutine has already run the body up to its first co_await.
    EXPECT_EQ(steps, std::vector<int>{1});
    scene.Frame(kFrame);
    EXPECT_EQ(steps, (std::vector<int>{1, 2}));
    scene.Frame(kFrame);
    EXPECT_EQ(steps, (std::vector<int>{1, 2, 3}));
    EXPECT_EQ(scene.routines().routineCount(), 0u);
}

TEST_F(RoutineTest, WaitUntilIsCheckedOncePerFrame) {
    int checks = 0;
    bool ready = false;
    bool done = false;
    auto body = [](int& checks, bool& ready, bool& done) -> Routine {
        co_await engine::WaitUntil{[&] {
            ++checks;
            return ready;
        }};
        done = true;
    };
    runner->StartRoutine(body(checks, ready, done));
    for (int i = 0; i < 3; ++i) scene.Frame(kFrame);
    // Three frames give three checks, so StartRoutine makes none of its own when the body reaches
    // the wait.
    EXPECT_EQ(checks, 3);
    ready = true;
    scene.Frame(kFrame);
    EXPECT_TRUE(done);
}

TEST_F(RoutineTest, AwaitingARoutineRunsItAsAChild) {
    std::vector<std::string> steps;
    struct Bodies {
        static Routine Child(std::vector<std::string>& steps) {
            steps.push_back("child start");
            co_await engine::NextFrame{};
            steps.push_back("child end");
        }
        static Routine Parent(std::vector<std::string>& steps) {
            steps.push_back("parent start");
            // The child runs at once up to its own first wait. When it ends, the parent goes on in
            // the same frame, so nesting costs no extra frame.
            co_await Child(steps);
            steps.push_back("parent end");
        }
    };
    runner->StartRoutine(Bodies::Parent(steps));
    EXPECT_EQ(steps, (std::vector<std::string>{"parent start", "child start"}));
    scene.Frame(kFrame);
    EXPECT_EQ(steps, (std::vector<std::string>{"parent start", "child start", "child end", "parent end"}));
}

TEST_F(RoutineTest, RemovalDeactivationAndStopEndTheRoutineAndFreeItsFrame) {
    struct Case {
        const char* name;
        std::function<void(World&)> end;
    };
    const Case cases[] = {
        {"object removed", [](World& f) { f.scene.Destroy(*f.object); }},
        {"component removed", [](World& f) { f.scene.Destroy(*f.runner); }},
        {"object deactivated", [](World& f) { f.object->SetActive(false); }},
        {"stopped", [](World& f) { f.runner->StopAllRoutines(); }},
    };
    for (const Case& c : cases) {
        // Each case needs a fresh world, because the endings destroy or switch off parts of it.
        World f;
        bool frameGone = false;
        int resumes = 0;
        auto body = [](bool& frameGone, int& resumes) -> Routine {
            // The loop below never finishes, so this local is destroyed only when the suspended
            // frame itself is.
            Witness witness(&frameGone);
            for (;;) {
                co_await engine::NextFrame{};
                ++resumes;
            }
        };
        f.runner->StartRoutine(body(frameGone, resumes));
        f.scene.Frame(kFrame);
        // Shows that the routine was really resuming; without this, an unchanged count later would
        // prove nothing.
        ASSERT_EQ(resumes, 1) << c.name;
        c.end(f);
        // Two frames leave time for deferred removal, and would bring `resumes` to 3 if the
        // routine were still alive.
        f.scene.Frame(kFrame);
        f.scene.Frame(kFrame);
        EXPECT_EQ(resumes, 1) << c.name;
        EXPECT_TRUE(frameGone) << c.name;
    }
}

TEST_F(RoutineTest, ARoutineCanStopItsOwnComponentsRoutines) {
    bool frameGone = false;
    int after = 0;
    auto body = [](Runner& runner, bool& frameGone, int& after) -> Routine {
        Witness witness(&frameGone);
        co_await engine::NextFrame{};
        // A coroutine frame cannot be destroyed while it runs, so its release has to wait until
        // the body suspends at the next co_await. The line after that wait must never run.
        runner.StopAllRoutines();
        co_await engine::NextFrame{};
        ++after;
    };
    runner->StartRoutine(body(*runner, frameGone, after));
    for (int i = 0; i < 3; ++i) scene.Frame(kFrame);
    EXPECT_TRUE(frameGone);
    EXPECT_EQ(after, 0);
}

TEST_F(RoutineTest, TearDownDestroysSuspendedFrames) {
    // Declared outside the block because the witness writes to it while the scene is being torn
    // down.
    bool frameGone = false;
    {
        Scene local;
        auto& r = local.CreateGameObject("r").AddComponent<Runner>();
        local.BeginPlay();
        auto body = [](bool& frameGone) -> Routine {
            Witness witness(&frameGone);
            // No frame is run and the wait is long, so only the scene's destructor can end this
            // routine.
            co_await engine::WaitSeconds{100.0f};
        };
        r.StartRoutine(body(frameGone));
    }
    EXPECT_TRUE(frameGone);
}

// ---- delayed calls

TEST_F(RoutineTest, InvokeCallsTheOperationWhenItsGameTimeFallsDue) {
    scene.time().SetTimeScale(0.5f);
    runner->Invoke("Ping", 1.0f);
    EXPECT_TRUE(runner->IsInvoking());
    for (int i = 0; i < 115; ++i) scene.Frame(kFrame);  // 1.92 s real, 0.96 s game
    EXPECT_EQ(runner->pings, 0);
    // 121 frames in all make 2.02 s real and 1.01 s game, just past the one-second delay.
    for (int i = 0; i < 6; ++i) scene.Frame(kFrame);
    EXPECT_EQ(runner->pings, 1);
    EXPECT_FALSE(runner->IsInvoking());
}

TEST_F(RoutineTest, CancelledRemovedOrUnknownDelayedCallsDoNothing) {
    engine::CaptureSink log;
    runner->Invoke("Ping", 0.1f);
    // Comes before the next Invoke, so it cancels only the pending Ping.
    runner->CancelInvoke();
    runner->Invoke("NoSuchOperation", 0.1f);
    auto& other = scene.CreateGameObject("other").AddComponent<Runner>();
    other.Invoke("Ping", 0.1f);
    scene.Destroy(other.gameObject());
    // Twelve frames are 0.2 s, twice the delay, so anything still pending would have fallen due.
    for (int i = 0; i < 12; ++i) scene.Frame(kFrame);
    EXPECT_EQ(runner->pings, 0);
    // Only the unknown name is logged; the cancelled call and the one on a removed object end
    // silently.
    ASSERT_EQ(log.lines().size(), 1u);
    EXPECT_EQ(log.lines()[0].level, engine::LogLevel::Warning);
    EXPECT_NE(log.lines()[0].text.find("NoSuchOperation"), std::string::npos);
}

}  // namespace
