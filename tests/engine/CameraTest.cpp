/*
 * Checks how a camera maps between screen and world: where screen points land at a given depth,
 * that the two conversions undo each other, and which camera Camera::main() picks. Screen points
 * are pixels counted from the bottom left, with the depth along the view direction in z. Each test
 * builds its own scene through the fixture and poses its cameras with the fixture's helper.
 */
#include "engine/Camera.h"

#include <gtest/gtest.h>

#include <cmath>

#include "engine/Scene.h"
#include "tests/engine/TestPlatform.h"

namespace {

using eng::Camera;
using eng::Vec3;

void expectNear(Vec3 a, Vec3 b, float tol = 1e-3f) {
    EXPECT_NEAR(a.x, b.x, tol);
    EXPECT_NEAR(a.y, b.y, tol);
    EXPECT_NEAR(a.z, b.z, tol);
}

struct CameraFixture : test::EngineFixture {
    Camera* camera(Vec3 pos, Vec3 euler, const char* name = "Camera") {
        auto* obj = scene().CreateObject(name);
        obj->transform().setLocalPosition(pos);
        obj->transform().setLocalEulerAngles(euler);
        return obj->AddComponent<Camera>();
    }
};

TEST(Camera, ScreenEdgesMatchTheFieldOfViewAndHandedness) {
    CameraFixture f;  // the null renderer's output is 540 x 960
    Camera* cam = f.camera({}, {});
    // Half the vertical field of view is 30 degrees, so at depth 1 the top edge lies t, about
    // 0.577, above the axis and the right edge t * 0.5625, about 0.325, beside it.
    const float t = std::tan(30.0f * eng::kDegToRad);
    const float aspect = 540.0f / 960.0f;
    expectNear(cam->ScreenToWorldPoint({270, 480, 1}), {0, 0, 1});
    expectNear(cam->ScreenToWorldPoint({270, 960, 1}), {0, t, 1});           // top of the screen is up
    expectNear(cam->ScreenToWorldPoint({540, 480, 1}), {t * aspect, 0, 1});  // right is +x
    expectNear(cam->ScreenToWorldPoint({0, 0, 2}), {-2 * t * aspect, -2 * t, 2});
}

TEST(Camera, CentreRayFollowsTheViewDirection) {
    CameraFixture f;
    Camera* cam = f.camera({3, 10, -10}, {45, 30, 0});
    Vec3 fwd = cam->transform().forward();
    Vec3 p = cam->transform().position() + fwd * 7.0f;
    expectNear(cam->WorldToScreenPoint(p), {270, 480, 7});
    expectNear(cam->ScreenToWorldPoint({270, 480, 7}), p);
    auto ray = cam->ScreenPointToRay({270, 480});
    expectNear(ray.origin, {3, 10, -10});
    expectNear(ray.direction, fwd);
}

TEST(Camera, RoundTripsInFrontBehindAndUnderAParent) {
    CameraFixture f;
    auto* rig = f.scene().CreateObject("Rig");
    rig->transform().setLocalPosition({5, 2, 1});
    rig->transform().setLocalEulerAngles({0, 90, 0});
    Camera* cam = f.camera({0, 8, -6}, {50, 0, 0});
    cam->gameObject().SetParent(rig);
    const Vec3 points[] = {{0, 0, 0}, {4, -1, 12}, {-20, 0, 3}, {5, 10, 1}, {30, -5, -40}};
    for (Vec3 p : points) {
        Vec3 s = cam->WorldToScreenPoint(p);
        // The expected value is the starting point itself, so the check holds whatever world pose
        // the camera has under the turned rig.
        expectNear(cam->ScreenToWorldPoint(s), p, 2e-3f);
    }
}

TEST(Camera, NegativeDepthIsTheMirroredPointBehindTheCamera) {
    CameraFixture f;
    Camera* cam = f.camera({0, 10, -10}, {45, 0, 0});
    Vec3 pos = cam->transform().position();
    Vec3 ahead = cam->ScreenToWorldPoint({100, 700, 1});
    Vec3 behind = cam->ScreenToWorldPoint({100, 700, -1});
    expectNear(behind - pos, -(ahead - pos));
    // A world point behind the camera reports a negative depth, and maps back to itself.
    Vec3 back = pos - cam->transform().forward() * 3.0f + Vec3{1, 0, 0};
    Vec3 s = cam->WorldToScreenPoint(back);
    // The step of 1 along x is at right angles to the view direction, as this camera has no yaw,
    // so the depth is -3.
    EXPECT_LT(s.z, 0);
    expectNear(cam->ScreenToWorldPoint(s), back);
    // Panning with depth -1: dragging right moves the mirrored point left, as the game relies on.
    Vec3 a = cam->ScreenToWorldPoint({200, 480, -1}), b = cam->ScreenToWorldPoint({300, 480, -1});
    // At depth 1 the 540 pixels span about 0.65 units, so 100 pixels make about 0.12; at depth -1
    // that becomes about -0.12.
    EXPECT_LT(b.x - a.x, 0);
}

TEST(Camera, MainPrefersTheTaggedActiveCamera) {
    CameraFixture f;
    EXPECT_EQ(Camera::main(), nullptr);
    Camera* first = f.camera({}, {}, "First");
    Camera* tagged = f.camera({}, {}, "Tagged");
    EXPECT_EQ(Camera::main(), first);
    // The tag is set after the component was added, so the choice has to follow the tag as it
    // stands at the call.
    tagged->gameObject().tag = Camera::kMainTag;
    EXPECT_EQ(Camera::main(), tagged);
    tagged->gameObject().SetActive(false);
    EXPECT_EQ(Camera::main(), first);
    // The tagged camera is still inactive, so disabling this one leaves no candidate.
    first->setEnabled(false);
    EXPECT_EQ(Camera::main(), nullptr);
}

}  // namespace
