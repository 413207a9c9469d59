// Tests of the orbit camera: the hold before orbiting, the limits, easing back and the angles kept
// between orbits, driven by pointer input on a headless scene.
#include "game/run/camera_rotation.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "engine/input.h"
#include "engine/log.h"
#include "engine/scene.h"

namespace game {
namespace {

using engine::Vec3;

constexpr float kFrame = 0.125f;  // exact in binary, so hold times add up exactly
constexpr float kStartYaw = 20.0f;
constexpr float kStartPitch = 10.0f;
const Vec3 kRest{0.0f, 2.0f, -5.0f};
const Vec3 kStart{3.0f, 4.0f, -8.0f};

float AngleGap(float a, float b) {
    return std::abs(std::remainder(a - b, 360.0f));
}

struct OrbitScene {
    explicit OrbitScene(bool withTarget = true) {
        auto& centre = scene.CreateGameObject("Target");
        auto& rest = scene.CreateGameObject("RestPoint");
        rest.transform().SetPosition(kRest);
        rest.transform().LookAt(Vec3{0.0f});
        camera = &scene.CreateGameObject("Camera");
        camera->transform().SetPosition(kStart);
        camera->transform().SetEulerAngles({kStartPitch, kStartYaw, 0.0f});
        orbit = &camera->AddComponent<CameraRotation>();
        if (withTarget) orbit->target = engine::Ref<engine::GameObject>(&centre);
        orbit->firstcamera_pos = engine::Ref<engine::GameObject>(&rest);
        scene.BeginPlay();
    }

    Vec3 Position() const { return camera->transform().position(); }
    Vec3 Angles() const { return camera->transform().eulerAngles(); }

    void Frames(int count) {
        for (int i = 0; i < count; ++i) scene.Frame(kFrame);
    }
    void Press() { scene.input().PointerDown(pointer.x, pointer.y); }
    void Release() { scene.input().PointerUp(pointer.x, pointer.y); }
    // A drag of this many pixels during the next frame (+x right, +y down the screen).
    void Drag(float dx, float dy) {
        pointer += engine::Vec2{dx, dy};
        scene.input().PointerMove(pointer.x, pointer.y);
    }
    // Holds long enough to orbit; the camera stands on the orbit at the current angles after it.
    void HoldUntilOrbiting() {
        Press();
        Frames(static_cast<int>(orbit->holdTimeThreshold / kFrame));
    }

    engine::Scene scene;
    engine::GameObject* camera = nullptr;
    CameraRotation* orbit = nullptr;
    engine::Vec2 pointer{540.0f, 960.0f};
};

class CameraRotationTest : public ::testing::Test, public OrbitScene {};

TEST_F(CameraRotationTest, StartsFacingTheTargetWithOrbitingAllowed) {
    scene.Frame(0.0f);
    EXPECT_EQ(CameraRotation::instance, orbit);
    EXPECT_TRUE(orbit->isTurnActive);
    const Vec3 forward = camera->transform().forward();
    const Vec3 toTarget = glm::normalize(-kStart);
    EXPECT_NEAR(glm::dot(forward, toTarget), 1.0f, 1e-4f);
}

TEST(CameraRotationNoTarget, WarnsAndStaysWhereItStands) {
    engine::CaptureSink log;
    OrbitScene s(false);
    s.Frames(1);
    EXPECT_TRUE(log.Contains(CameraRotation::kNoTargetWarning));
    // Orbiting needs a target; easing to the resting point still happens when free.
    s.HoldUntilOrbiting();
    s.Drag(500.0f, 0.0f);
    s.Frames(1);
    EXPECT_GT(glm::length(s.Position()), 5.5f);
}

// ---- hold threshold

struct HoldCase {
    int heldFrames;
    bool orbits;
};

TEST(CameraRotationHold, APressUnderTheThresholdNeverOrbits) {
    const std::vector<HoldCase> cases = {{1, false}, {2, false}, {3, false}, {4, true}, {6, true}};
    for (const HoldCase& c : cases) {
        OrbitScene s;
        s.Frames(1);  // free: starts easing
        float lastGap = glm::length(s.Position() - kRest);
        bool orbited = false;
        s.Press();
        for (int i = 0; i < c.heldFrames; ++i) {
            s.Drag(40.0f, -25.0f);
            s.Frames(1);
            const float gap = glm::length(s.Position() - kRest);
            // On the orbit the camera is `distance` from the target; easing only ever closes in.
            if (std::abs(glm::length(s.Position()) - s.orbit->distance) < 1e-3f)
                orbited = true;
            else
                EXPECT_LT(gap, lastGap) << "held frames " << c.heldFrames << ", frame " << i;
            lastGap = gap;
        }
        s.Release();
        s.Frames(1);
        EXPECT_EQ(orbited, c.orbits) << "held frames " << c.heldFrames;
    }
}

TEST_F(CameraRotationTest, APressFromTheStartHoldsTheCameraUntilReleased) {
    Press();  // held since the first frame: nothing is easing yet
    Frames(3);
    EXPECT_LT(glm::length(Position() - kStart), 1e-5f);
    Release();
    Frames(1);
    EXPECT_LT(glm::length(Position() - kRest), glm::length(kStart - kRest));
}

// ---- limits

struct ClampCase {
    float dragX, dragY;  // pixels in one frame
    float yaw, pitch;    // expected, degrees
};

TEST(CameraRotationClamp, YawStaysNearTheStartAndPitchWithinLimits) {
    const std::vector<ClampCase> cases = {
        {10000.0f, 0.0f, kStartYaw + 30.0f, kStartPitch},   // far right
        {-10000.0f, 0.0f, kStartYaw - 30.0f, kStartPitch},  // far left
        {0.0f, 10000.0f, kStartYaw, 30.0f},                 // far down the screen: pitch up to the limit
        {0.0f, -10000.0f, kStartYaw, -30.0f},
        {10.0f, 0.0f, kStartYaw + 10.0f * engine::Input::kAxisPerPixel * 120.0f * kFrame, kStartPitch},
    };
    for (const ClampCase& c : cases) {
        OrbitScene s;
        s.HoldUntilOrbiting();
        s.Drag(c.dragX, c.dragY);
        s.Frames(1);
        SCOPED_TRACE(testing::Message() << "drag " << c.dragX << "," << c.dragY);
        EXPECT_LT(AngleGap(s.Angles().y, c.yaw), 1e-2f);
        EXPECT_LT(AngleGap(s.Angles().x, c.pitch), 1e-2f);
        EXPECT_NEAR(glm::length(s.Position()), s.orbit->distance, 1e-3f);
        // The camera looks at the target from the orbit.
        EXPECT_NEAR(glm::dot(s.camera->transform().forward(), glm::normalize(-s.Position())), 1.0f, 1e-4f);
    }
}

TEST_F(CameraRotationTest, DraggingOnPastTheLimitStaysAtTheLimit) {
    HoldUntilOrbiting();
    for (int i = 0; i < 5; ++i) {
        Drag(3000.0f, 3000.0f);
        Frames(1);
    }
    EXPECT_LT(AngleGap(Angles().y, kStartYaw + 30.0f), 1e-2f);
    EXPECT_LT(AngleGap(Angles().x, 30.0f), 1e-2f);
    Drag(-10.0f, 0.0f);  // coming back moves at once: the angle was held, not accumulated
    Frames(1);
    EXPECT_LT(
        AngleGap(Angles().y, kStartYaw + 30.0f - 10.0f * engine::Input::kAxisPerPixel * 120.0f * kFrame),
        1e-2f);
}

// ---- easing back and carrying the angles over

TEST_F(CameraRotationTest, EasesBackAndTheNextOrbitStartsWhereTheLastEnded) {
    HoldUntilOrbiting();
    Drag(10000.0f, 10000.0f);
    Frames(1);
    const Vec3 orbitEnd = Position();
    Release();
    Frames(40);  // five seconds free
    EXPECT_LT(glm::length(Position() - kRest), 0.01f);

    HoldUntilOrbiting();  // no drag: the orbit resumes at the angles it ended with
    EXPECT_LT(glm::length(Position() - orbitEnd), 1e-3f);
    EXPECT_LT(AngleGap(Angles().y, kStartYaw + 30.0f), 1e-2f);
    EXPECT_LT(AngleGap(Angles().x, 30.0f), 1e-2f);
}

TEST_F(CameraRotationTest, TurnedOffItNeitherOrbitsNorEases) {
    Frames(1);
    orbit->isTurnActive = false;
    const Vec3 before = Position();
    HoldUntilOrbiting();
    Drag(500.0f, 0.0f);
    Frames(1);
    Release();
    Frames(8);
    EXPECT_EQ(Position(), before);
}

}  // namespace
}  // namespace game
