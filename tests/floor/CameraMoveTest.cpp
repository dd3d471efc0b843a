/*
 * Drives the floor camera's pan and zoom through simulated touches, mouse moves and wheel turns,
 * and checks where the focus point, the distance and the camera end up. A test hands its input to
 * the rig, which feeds it to the engine during one frame; the camera component then updates the
 * focus and distance, from which the camera's place follows. Fingers and buttons stay down across
 * frames until released, so the order of the frames is part of each gesture. The last test calls
 * the floor's tap event directly, without input.
 */
#include "floor/CameraMove.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>

#include "core/GameManager.h"
#include "engine/Camera.h"
#include "engine/Input.h"
#include "engine/Scene.h"
#include "floor/ScreenTouchEventScript.h"
#include "tests/engine/TestPlatform.h"

namespace {

using eng::TouchPhase;
using eng::Vec2;
using eng::Vec3;

// Degrees the camera looks down. At the starting distance of 10 it stands 10 * sin 50 = 7.66 above
// the focus and 10 * cos 50 = 6.43 behind it.
constexpr float kPitch = 50.0f;

// A camera looking down at the floor from the front, with its pan and zoom, and input scripted per frame.
struct CameraRig : test::EngineFixture {
    CameraMove* move = nullptr;
    std::function<void(eng::Input&)> feed;

    CameraRig() {
        auto* obj = scene().CreateObject("Main Camera");
        obj->transform().setLocalEulerAngles({kPitch, 0, 0});
        obj->AddComponent<eng::Camera>();
        move = obj->AddComponent<CameraMove>();
        // The handler is added once and reads feed anew each frame, so a test swaps the input
        // without subscribing again. It captures this, so the rig must stay where it was built.
        engine.afterInput.add([this](eng::Input& in) {
            if (feed) feed(in);
        });
        frame();  // set-up and the first placement
    }
    // Runs exactly one frame with the given input, then drops it, so a later frame() without an
    // argument feeds nothing new and a press is not repeated.
    void frame(std::function<void(eng::Input&)> f = {}) {
        feed = std::move(f);
        engine.Frame();
        feed = nullptr;
    }
    Vec3 cameraPos() const { return move->transform().position(); }
    // One pixel of a horizontal drag at one unit from the camera, in world units.
    static float worldPerPixelAtOne() { return 2.0f * std::tan(30.0f * eng::kDegToRad) / 960.0f; }
};

// The rig's constructor has already run the placing frame, so the test reads the result directly.
// The focus starts at the origin, which leaves only the step back along the view.
TEST(CameraMove, StandsBackFromTheFocusAlongItsViewAndKeepsItsRotation) {
    CameraRig rig;
    Vec3 f = rig.move->transform().forward();
    Vec3 p = rig.cameraPos();
    EXPECT_NEAR(p.x, -f.x * 10, 1e-4f);
    EXPECT_NEAR(p.y, -f.y * 10, 1e-4f);
    EXPECT_NEAR(p.z, -f.z * 10, 1e-4f);
    EXPECT_NEAR(p.y, 10 * std::sin(kPitch * eng::kDegToRad), 1e-4f);
    EXPECT_EQ(rig.move->transform().localEulerAngles(), (Vec3{kPitch, 0, 0}));
}

// The camera is placed again only when what its place follows from moved: each of them on its own shows on
// the next frame, and a camera moved by someone else is put back.
TEST(CameraMove, TheCameraFollowsEachOfWhatItsPlaceIsMadeFrom) {
    CameraRig rig;
    auto expectPlaced = [&](const char* what) {
        SCOPED_TRACE(what);
        // The expected place comes from the current values, not from remembered ones. With the
        // focus at (3, 0, -2), distance 10 and the 50 degree pitch it is about (3, 7.66, -8.43).
        const Vec3 want = rig.move->m_CameraOffset - rig.move->transform().forward() * rig.move->distance;
        const Vec3 p = rig.cameraPos();
        EXPECT_NEAR(p.x, want.x, 1e-4f);
        EXPECT_NEAR(p.y, want.y, 1e-4f);
        EXPECT_NEAR(p.z, want.z, 1e-4f);
    };
    rig.move->m_CameraOffset = {3, 0, -2};
    rig.frame();
    expectPlaced("focus");
    rig.move->distance = 7;
    rig.frame();
    expectPlaced("distance");
    rig.move->transform().setLocalEulerAngles({30, 20, 0});
    rig.frame();
    expectPlaced("rotation");
    rig.move->transform().setPosition({50, 50, 50});
    rig.frame();
    expectPlaced("moved away");
    // Turning the parent changes the camera's world rotation without writing its local angles, so
    // a check of the local rotation alone would miss this step.
    auto* holder = rig.scene().CreateObject("rig");
    rig.move->gameObject().SetParent(holder);
    holder->transform().setLocalEulerAngles({0, 90, 0});
    rig.frame();
    expectPlaced("parent turned");
}

// One wheel unit is one unit of distance, towards the focus when positive, and the result is held
// between 5 and 30: from 10, a wheel of -3 gives 13 and 100 stops at 5.
TEST(CameraMove, WheelZoomIsPerFrameAndStopsAtTheLimits) {
    struct Case {
        double frameSeconds;
        float wheel;
        float expected;
    };
    const Case cases[] = {
        {1.0 / 60, 1, 9},   {0.25, 1, 9},  // the frame time does not scale the wheel
        {1.0 / 60, -3, 13}, {1.0 / 60, 100, 5}, {1.0 / 60, -100, 30},
    };
    for (const Case& c : cases) {
        CameraRig rig;
        rig.platform.delta = c.frameSeconds;
        rig.frame([&](eng::Input& in) { in.FeedWheel(c.wheel); });
        EXPECT_FLOAT_EQ(rig.move->distance, c.expected) << c.frameSeconds << " s, wheel " << c.wheel;
    }
    // Pushing on against the far limit frame after frame must neither pass it nor shift the
    // camera, which stays 30 units back from the focus.
    CameraRig rig;
    for (int i = 0; i < 10; ++i) rig.frame([](eng::Input& in) { in.FeedWheel(-50); });
    EXPECT_FLOAT_EQ(rig.move->distance, 30);
    Vec3 f = rig.move->transform().forward();
    EXPECT_NEAR(rig.cameraPos().y, -f.y * 30, 1e-4f);
}

// The distance drops by the change in finger spacing times the frame time. At 0.1 s, going from
// 100 to 120 pixels apart gives 10 - 2 = 8, and closing to 90 gives 8 + 3 = 11. The frame times
// used keep the results inside the limits, so clamping cannot hide a wrong scale.
TEST(CameraMove, PinchIsScaledByTheFrameTimeAndSpreadingZoomsIn) {
    for (double dt : {0.05, 0.1, 0.2}) {
        CameraRig rig;
        rig.platform.delta = dt;
        rig.frame([](eng::Input& in) { in.FeedTouch(0, {200, 400}, TouchPhase::Began); });
        rig.frame([](eng::Input& in) { in.FeedTouch(1, {300, 400}, TouchPhase::Began); });
        EXPECT_FLOAT_EQ(rig.move->distance, 10);  // a landing finger does not zoom
        rig.frame([](eng::Input& in) { in.FeedTouch(1, {320, 400}, TouchPhase::Moved); });
        EXPECT_NEAR(rig.move->distance, 10 - 20 * float(dt), 1e-4f) << dt;
        rig.frame([](eng::Input& in) { in.FeedTouch(0, {230, 400}, TouchPhase::Moved); });  // closer again
        EXPECT_NEAR(rig.move->distance, 10 - 20 * float(dt) + 30 * float(dt), 1e-4f) << dt;
    }
    // Big pinches run into both limits: 380 pixels wider at 0.25 s asks for 95 units closer and
    // stops at 5, then 389 pixels narrower asks for 97.25 units back and stops at 30.
    CameraRig rig;
    rig.platform.delta = 0.25;
    rig.frame([](eng::Input& in) { in.FeedTouch(0, {100, 400}, TouchPhase::Began); });
    rig.frame([](eng::Input& in) { in.FeedTouch(1, {110, 400}, TouchPhase::Began); });
    rig.frame([](eng::Input& in) { in.FeedTouch(1, {500, 400}, TouchPhase::Moved); });
    EXPECT_FLOAT_EQ(rig.move->distance, 5);
    rig.frame([](eng::Input& in) { in.FeedTouch(1, {101, 400}, TouchPhase::Moved); });
    EXPECT_FLOAT_EQ(rig.move->distance, 30);
}

// The first finger moves in the very frame the second lands. Both current positions must become
// the baseline, with no zoom, or the next pinch would be measured from stale points.
TEST(CameraMove, ASecondFingerDuringADragTakesItsBaselineFirst) {
    CameraRig rig;
    rig.platform.delta = 0.1;
    rig.frame([](eng::Input& in) { in.FeedTouch(0, {100, 400}, TouchPhase::Began); });
    rig.frame([](eng::Input& in) {
        in.FeedTouch(0, {120, 400}, TouchPhase::Moved);
        in.FeedTouch(1, {400, 400}, TouchPhase::Began);
    });
    EXPECT_FLOAT_EQ(rig.move->distance, 10);
    EXPECT_EQ(rig.move->oldPosition1, (Vec2{120, 400}));
    EXPECT_EQ(rig.move->oldPosition2, (Vec2{400, 400}));
    EXPECT_FALSE(rig.move->m_IsSingleFinger);
}

// The first pinch ends 110 pixels apart at distance 9. The new pair lands 50 apart without
// zooming, and its first move, to 60 apart, is measured against the old 110: 9 + 50 * 0.1 = 14.
TEST(CameraMove, FingersLandingTogetherAfterAPinchAreMeasuredFromThatPinch) {
    CameraRig rig;
    rig.platform.delta = 0.1;
    rig.frame([](eng::Input& in) { in.FeedTouch(0, {100, 400}, TouchPhase::Began); });
    rig.frame([](eng::Input& in) { in.FeedTouch(1, {200, 400}, TouchPhase::Began); });
    rig.frame([](eng::Input& in) { in.FeedTouch(1, {210, 400}, TouchPhase::Moved); });  // 110 apart
    const float afterPinch = rig.move->distance;
    rig.frame([](eng::Input& in) {
        in.FeedTouch(0, {100, 400}, TouchPhase::Ended);
        in.FeedTouch(1, {210, 400}, TouchPhase::Ended);
    });
    rig.frame();  // no fingers: the two-finger memory stays
    rig.frame([](eng::Input& in) {
        in.FeedTouch(5, {100, 100}, TouchPhase::Began);
        in.FeedTouch(6, {150, 100}, TouchPhase::Began);
    });
    EXPECT_FLOAT_EQ(rig.move->distance, afterPinch);
    rig.frame([](eng::Input& in) { in.FeedTouch(6, {160, 100}, TouchPhase::Moved); });  // 60 apart
    EXPECT_NEAR(rig.move->distance, afterPinch - (60 - 110) * 0.1f, 1e-4f);
}

// The remaining finger's first move after the lift only sets a new starting point; panning by it
// would throw the view across the floor. The following 20 pixels to the left do pan, moving the
// focus right.
TEST(CameraMove, LiftingOneOfTwoFingersDoesNotJump) {
    CameraRig rig;
    rig.frame([](eng::Input& in) {
        in.FeedTouch(0, {100, 400}, TouchPhase::Began);
        in.FeedTouch(1, {300, 400}, TouchPhase::Began);
    });
    rig.frame([](eng::Input& in) { in.FeedTouch(1, {300, 400}, TouchPhase::Ended); });
    const Vec3 before = rig.move->m_CameraOffset;
    // Far from where the last drag was: only recorded.
    rig.frame([](eng::Input& in) { in.FeedTouch(0, {400, 700}, TouchPhase::Moved); });
    EXPECT_EQ(rig.move->m_CameraOffset, before);
    EXPECT_EQ(rig.move->lastSingleTouchPosition, (Vec2{400, 700}));
    rig.frame([](eng::Input& in) { in.FeedTouch(0, {380, 700}, TouchPhase::Moved); });
    EXPECT_GT(rig.move->m_CameraOffset.x, before.x);
}

TEST(CameraMove, DragMovesTheFloorWithTheFingerScaledByHeight) {
    for (float dist : {10.0f, 20.0f}) {
        CameraRig rig;
        // The new distance needs a frame to take effect, since the height read next comes from the
        // placed camera.
        rig.move->distance = dist;
        rig.frame();
        // Pan speed grows with the camera's height, not its distance: 100 pixels move the focus
        // about 0.92 units from a height of 7.66, and twice that from 15.32.
        const float h = rig.cameraPos().y;
        rig.frame([](eng::Input& in) { in.FeedTouch(0, {270, 480}, TouchPhase::Began); });
        rig.frame([](eng::Input& in) { in.FeedTouch(0, {370, 480}, TouchPhase::Moved); });
        Vec3 focus = rig.move->m_CameraOffset;
        // Dragging to the right pulls the view along: the focus goes left.
        EXPECT_NEAR(focus.x, -100 * CameraRig::worldPerPixelAtOne() * h, 1e-3f) << dist;
        EXPECT_NEAR(focus.y, 0, 1e-6f);
        EXPECT_NEAR(focus.z, 0, 1e-4f);
        // A drag towards the top of the screen moves the focus back along the floor, never up.
        rig.frame([](eng::Input& in) { in.FeedTouch(0, {370, 580}, TouchPhase::Moved); });
        EXPECT_LT(rig.move->m_CameraOffset.z, 0);
        EXPECT_NEAR(rig.move->m_CameraOffset.y, 0, 1e-6f);
    }
}

// The huge drags ask for thousands of units, so the focus must stop at 100 on each side in x and
// z. The second drag starts from the clamped focus and still reaches the opposite bounds.
TEST(CameraMove, MouseDragPansAndStopsAtTheBounds) {
    CameraRig rig;
    rig.frame([](eng::Input& in) {
        in.FeedMouseMove({270, 480});
        in.FeedMouseButton(0, true);
    });
    EXPECT_EQ(rig.move->m_CameraOffset, (Vec3{0, 0, 0}));  // the press itself only records
    rig.frame([](eng::Input& in) { in.FeedMouseMove({270 + 1e6f, 480 - 1e6f}); });
    EXPECT_FLOAT_EQ(rig.move->m_CameraOffset.x, -100);
    EXPECT_FLOAT_EQ(rig.move->m_CameraOffset.z, 100);
    // The camera itself stands beyond the line, back along its view.
    EXPECT_LT(rig.cameraPos().z, 100);
    rig.frame([](eng::Input& in) { in.FeedMouseMove({270 - 3e6f, 480 + 3e6f}); });
    EXPECT_FLOAT_EQ(rig.move->m_CameraOffset.x, 100);
    EXPECT_FLOAT_EQ(rig.move->m_CameraOffset.z, -100);

    // Switching the mouse off must silence the wheel as well as the drag; otherwise the wheel of 3
    // would bring the distance to 7.
    CameraRig off;
    off.move->useMouse = false;
    off.frame([](eng::Input& in) {
        in.FeedMouseMove({270, 480});
        in.FeedMouseButton(0, true);
        in.FeedWheel(3);
    });
    off.frame([](eng::Input& in) { in.FeedMouseMove({500, 100}); });
    EXPECT_EQ(off.move->m_CameraOffset, (Vec3{0, 0, 0}));
    EXPECT_FLOAT_EQ(off.move->distance, 10);
}

TEST(ScreenTouchEventScript, ATapCallsEverySubscriberAndNobodyWithoutCars) {
    test::EngineFixture f;
    auto* obj = f.scene().CreateObject("ScreenTouch");
    auto* touch = obj->AddComponent<ScreenTouchEventScript>();
    touch->ScreenDidTouch();  // no game state at all: nothing happens

    // Adding the component sets the shared instance at once, without a frame, so the next tap
    // already finds the game state, though nobody has subscribed yet.
    auto* gm = f.scene().CreateObject("GameManager")->AddComponent<GameManager>();
    ASSERT_EQ(GameManager::_instance, gm);
    const BigInt money = gm->currentMoney;
    touch->ScreenDidTouch();
    EXPECT_EQ(gm->currentMoney, money);
    EXPECT_TRUE(gm->TouchScreenEvent.empty());

    int a = 0, b = 0;
    gm->TouchScreenEvent.add([&] { ++a; });
    // The token removes just this subscriber between the two taps, so it counts one tap while the
    // other counts both.
    auto token = gm->TouchScreenEvent.add([&] { ++b; });
    touch->ScreenDidTouch();
    gm->TouchScreenEvent.remove(token);
    touch->ScreenDidTouch();
    EXPECT_EQ(a, 2);
    EXPECT_EQ(b, 1);
    EXPECT_EQ(ScreenTouchEventScript::Instance(), touch);
}

}  // namespace
