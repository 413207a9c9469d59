// Pointer, key and text input: per-frame flags, drag axes and taps on objects.
#include "engine/input.h"

#include <gtest/gtest.h>

#include <functional>

#include "engine/camera.h"
#include "engine/collider.h"
#include "engine/object.h"
#include "engine/scene.h"
#include "engine/transform.h"

namespace engine {
namespace {

// Feeds pointer, key and text events into a scene's input and checks what each frame reports.
// Events are queued by calls such as PointerDown and take effect when the frame's input stage
// runs, so tests feed, run a frame and then read. Taps are counted by a TapProbe on objects with
// sphere colliders, found through the main camera set up by the fixture. Most tests run the input
// stage alone through Frame; the one on waiting events runs whole scene frames.
class TapProbe : public ComponentOf<TapProbe> {
public:
    static constexpr std::string_view kTypeName = "TapProbe";
    int taps = 0;
    int* alsoCounted = nullptr;  // a counter that outlives the probe's object
    void OnTap() override {
        ++taps;
        if (alsoCounted != nullptr) ++*alsoCounted;
    }
};

// A 1000 × 1000 screen and a 90° camera at the origin looking along +z: the world point
// (x, y, 10) shows at pixel (500 + 50x, 500 - 50y).
class InputTest : public ::testing::Test {
protected:
    void SetUp() override {
        scene.SetScreenSize(1000, 1000);
        GameObject& cam = scene.CreateGameObject("Main Camera");
        cam.SetTag(Camera::kMainCameraTag);
        cam.AddComponent<Camera>().fieldOfView = 90.0f;
        scene.BeginPlay();
    }
    // At depth 10 a radius of 1 covers about 50 pixels around the centre, so a target at x 0 is
    // still hit at (505, 495) but not at (750, 500).
    GameObject& Target(std::string name, float x, float z = 10, float radius = 1) {
        GameObject& o = scene.CreateGameObject(std::move(name));
        o.transform().SetPosition({x, 0, z});
        o.AddComponent<SphereCollider>().radius = radius;
        o.AddComponent<TapProbe>();
        return o;
    }
    static int Taps(GameObject& o) { return o.GetComponent<TapProbe>()->taps; }
    // Runs the input stage alone, so no other part of the scene's frame can affect the result.
    void Frame() { input().BeginFrame(scene); }
    Input& input() { return scene.input(); }

    Scene scene;
};

TEST_F(InputTest, TapNeedsPressAndReleaseOnTheSameObject) {
    GameObject& a = Target("a", 0);
    GameObject& b = Target("b", 5);  // pixel (750, 500)
    struct Case {
        const char* name;
        Vec2 down, up;
        int tapsA, tapsB;
    };
    const Case cases[] = {
        {"press and release on a", {500, 500}, {505, 495}, 1, 0},
        {"press on a, release on b", {500, 500}, {750, 500}, 0, 0},
        {"press on a, release on nothing", {500, 500}, {100, 100}, 0, 0},
        {"press on nothing, release on b", {100, 100}, {750, 500}, 0, 0},
        {"press and release on b", {750, 500}, {750, 500}, 0, 1},
    };
    for (const Case& c : cases) {
        // The probes keep counting from case to case, so each case compares against the counts
        // before it.
        int beforeA = Taps(a), beforeB = Taps(b);
        input().PointerDown(c.down.x, c.down.y);
        Frame();
        // Move and release reach the same frame, so the release must be tested at the new position
        // and not where the press was.
        input().PointerMove(c.up.x, c.up.y);
        input().PointerUp(c.up.x, c.up.y);
        Frame();
        EXPECT_EQ(Taps(a) - beforeA, c.tapsA) << c.name;
        EXPECT_EQ(Taps(b) - beforeB, c.tapsB) << c.name;
    }
}

TEST_F(InputTest, TapOnAnObjectRemovedMeanwhileDoesNothing) {
    GameObject& a = Target("a", 0);
    int tapsOnA = 0;
    // The probe may be gone with its object by the time of the check, so its taps are also counted
    // in a local variable.
    a.GetComponent<TapProbe>()->alsoCounted = &tapsOnA;
    // Behind a at the same pixel: once a is gone the release lands on it, but it was not pressed.
    GameObject& behind = Target("behind", 0, 20, 2);
    // The press is tied to a, the nearer object. At twice the depth and twice the radius, the one
    // behind covers the same pixels and is what the release finds.
    input().PointerDown(500, 500);
    Frame();
    scene.Destroy(a);
    input().PointerUp(500, 500);
    Frame();  // must not touch the removed object
    EXPECT_EQ(tapsOnA, 0);
    EXPECT_EQ(Taps(behind), 0);
}

TEST_F(InputTest, MouseAxesAreThisFramesDrag) {
    input().PointerDown(100, 100);
    Frame();
    // The pointer jumped to (100, 100) with this press; without an exception for it, that jump
    // would read as a large drag.
    EXPECT_EQ(input().GetAxis("Mouse X"), 0.0f);  // pressing somewhere is no drag
    input().PointerMove(110, 100);
    input().PointerMove(120, 90);
    Frame();
    // Both moves of the frame add up: 100 to 110 to 120 makes 20. Pixel y went from 100 to 90, and
    // since pixels count downward this reads as +10.
    EXPECT_FLOAT_EQ(input().GetAxis("Mouse X"), 20 * Input::kAxisPerPixel);
    EXPECT_FLOAT_EQ(input().GetAxis("Mouse Y"), 10 * Input::kAxisPerPixel);  // up is positive
    EXPECT_EQ(input().mousePosition(), Vec2(120, 90));
    // A frame without moves brings the axes back to zero, although the button is still held.
    Frame();
    EXPECT_EQ(input().GetAxis("Mouse X"), 0.0f);
    EXPECT_EQ(input().GetAxis("Mouse Y"), 0.0f);
    EXPECT_EQ(input().GetAxis("Horizontal"), 0.0f);
}

TEST_F(InputTest, DownAndUpFlagsLastExactlyOneFrame) {
    struct Reading {
        bool held, down, up;
    };
    auto key = [&] {
        return Reading{input().GetKey(KeyCode::Escape), input().GetKeyDown(KeyCode::Escape),
                       input().GetKeyUp(KeyCode::Escape)};
    };
    auto mouse = [&] {
        return Reading{input().GetMouseButton(0), input().GetMouseButtonDown(0), input().GetMouseButtonUp(0)};
    };
    struct Step {
        const char* name;
        std::function<void()> feed;
        Reading expectedKey, expectedMouse;
    };
    // The steps build on each other: each one starts from the state the step before left, so their
    // order matters.
    const Step steps[] = {
        {"press",
         [&] {
             input().KeyDown(KeyCode::Escape);
             input().PointerDown(1, 1);
         },
         {true, true, false},
         {true, true, false}},
        {"hold", [] {}, {true, false, false}, {true, false, false}},
        {"repeat while held",
         [&] { input().KeyDown(KeyCode::Escape); },
         {true, false, false},
         {true, false, false}},
        {"release",
         [&] {
             input().KeyUp(KeyCode::Escape);
             input().PointerUp(1, 1);
         },
         {false, false, true},
         {false, false, true}},
        {"idle", [] {}, {false, false, false}, {false, false, false}},
    };
    for (const Step& s : steps) {
        s.feed();
        Frame();
        // The flags are read after the frame has taken in the events; a second frame before this
        // line would already have cleared down and up.
        Reading k = key(), m = mouse();
        EXPECT_EQ(k.held, s.expectedKey.held) << s.name;
        EXPECT_EQ(k.down, s.expectedKey.down) << s.name;
        EXPECT_EQ(k.up, s.expectedKey.up) << s.name;
        EXPECT_EQ(m.held, s.expectedMouse.held) << s.name;
        EXPECT_EQ(m.down, s.expectedMouse.down) << s.name;
        EXPECT_EQ(m.up, s.expectedMouse.up) << s.name;
    }
    // The pointer calls drove button 0, and button 1 must not have followed.
    EXPECT_FALSE(input().GetMouseButton(1));
}

TEST_F(InputTest, EventsWaitForTheFramesInputStage) {
    input().KeyDown(KeyCode::Escape);
    // Text typed in several pieces before one frame is joined in order, including letters of more
    // than one byte, and is dropped again by the next frame.
    input().TypeText("ab");
    input().TypeText("ç");
    EXPECT_FALSE(input().GetKey(KeyCode::Escape));
    EXPECT_EQ(input().inputString(), "");
    // A whole scene frame runs the input stage by itself, so no separate BeginFrame is needed
    // here.
    scene.Frame(0.016f);
    EXPECT_TRUE(input().GetKeyDown(KeyCode::Escape));
    EXPECT_EQ(input().inputString(), "abç");
    scene.Frame(0.016f);
    EXPECT_EQ(input().inputString(), "");
}

TEST(KeyNames, ReadBothWays) {
    // Reading a name accepts a small first letter, while writing gives the capitalized form; an
    // unknown name such as F13 gives None and not an error.
    EXPECT_EQ(KeyCodeFromName("escape"), KeyCode::Escape);
    EXPECT_EQ(KeyCodeFromName("Escape"), KeyCode::Escape);
    EXPECT_EQ(KeyCodeFromName("Return"), KeyCode::Return);
    EXPECT_EQ(KeyCodeFromName("F13"), KeyCode::None);
    EXPECT_EQ(KeyName(KeyCode::Escape), "Escape");
}

}  // namespace
}  // namespace engine
