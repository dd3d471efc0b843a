#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "engine/BezierPath.h"
#include "engine/Object.h"
#include "engine/Scene.h"
#include "tests/engine/TestPlatform.h"

namespace {

using eng::BezierPath;
using eng::EndOfPathInstruction;
using eng::Vec3;
using test::EngineFixture;

void expectNear(Vec3 a, Vec3 b, float tol) {
    EXPECT_NEAR(a.x, b.x, tol);
    EXPECT_NEAR(a.y, b.y, tol);
    EXPECT_NEAR(a.z, b.z, tol);
}

BezierPath* makePath(EngineFixture& f, const char* name = "path") {
    return f.scene().CreateObject(name)->AddComponent<BezierPath>();
}

// A straight piece of ten units along x with evenly spaced handles.
std::vector<Vec3> straightTen() {
    return {{0, 0, 0}, {10.0f / 3, 0, 0}, {20.0f / 3, 0, 0}, {10, 0, 0}};
}

// A circle of radius r in the x-z plane from four cubic quarters (counter-clockwise seen from above).
std::vector<Vec3> circle(float r) {
    const float k = 0.5522847f * r;
    return {{r, 0, 0},  {r, 0, k},   {k, 0, r},   {0, 0, r},  {-k, 0, r}, {-r, 0, k},
            {-r, 0, 0}, {-r, 0, -k}, {-k, 0, -r}, {0, 0, -r}, {k, 0, -r}, {r, 0, -k}};
}

TEST(BezierPath, PointAtDistanceUnderEachEndInstruction) {
    EngineFixture f;
    BezierPath* path = makePath(f);
    ASSERT_TRUE(path->SetControlPoints(straightTen()));
    EXPECT_NEAR(path->length(), 10.0f, 1e-4f);
    struct Case {
        float d;
        EndOfPathInstruction end;
        float x;
    };
    const Case cases[] = {
        {2.5f, EndOfPathInstruction::Loop, 2.5f}, {2.5f, EndOfPathInstruction::Reverse, 2.5f},
        {2.5f, EndOfPathInstruction::Stop, 2.5f}, {12, EndOfPathInstruction::Loop, 2},
        {12, EndOfPathInstruction::Reverse, 8},   {12, EndOfPathInstruction::Stop, 10},
        {-2, EndOfPathInstruction::Loop, 8},      {-2, EndOfPathInstruction::Reverse, 2},
        {-2, EndOfPathInstruction::Stop, 0},      {25, EndOfPathInstruction::Reverse, 5},
        {31, EndOfPathInstruction::Loop, 1},      {10, EndOfPathInstruction::Stop, 10},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "d=" << c.d << " end=" << int(c.end));
        expectNear(path->GetPointAtDistance(c.d, c.end), {c.x, 0, 0}, 1e-3f);
        expectNear(path->GetDirectionAtDistance(c.d, c.end), {1, 0, 0}, 1e-4f);
    }
}

TEST(BezierPath, CircleLengthClosedLoopAndRotationFacingAlong) {
    EngineFixture f;
    BezierPath* path = makePath(f);
    ASSERT_TRUE(path->SetControlPoints(circle(2.0f), true));
    EXPECT_EQ(path->anchorCount(), 4);
    EXPECT_EQ(path->segmentCount(), 4);
    const float c = 2.0f * eng::kPi * 2.0f;
    EXPECT_NEAR(path->length(), c, 0.01f);
    // A quarter round lands on the next anchor; a loop of the whole length is back at the start.
    expectNear(path->GetPointAtDistance(path->length() / 4), {0, 0, 2}, 0.01f);
    expectNear(path->GetPointAtDistance(path->length() + 0.5f), path->GetPointAtDistance(0.5f), 1e-4f);
    // The rotation turns an object's forward onto the direction of travel.
    for (float d : {0.0f, 1.0f, 3.3f, 7.0f, 11.5f}) {
        Vec3 dir = path->GetDirectionAtDistance(d);
        Vec3 p = path->GetPointAtDistance(d);
        // On a circle the direction is at right angles to the radius.
        EXPECT_NEAR(eng::dot(dir, p.normalized()), 0.0f, 0.01f);
        Vec3 fwd = eng::Mat4::rotationEuler(path->GetRotationAtDistance(d)).transformDir({0, 0, 1});
        expectNear(fwd, dir, 1e-4f);
    }
    // Climbing and falling pieces pitch the forward up and down.
    ASSERT_TRUE(path->SetControlPoints({{0, 0, 0}, {1, 1, 1}, {2, 2, 2}, {3, 3, 3}}));
    Vec3 fwd = eng::Mat4::rotationEuler(path->GetRotationAtDistance(1.0f)).transformDir({0, 0, 1});
    expectNear(fwd, Vec3{1, 1, 1}.normalized(), 1e-4f);
}

TEST(BezierPath, ClosestDistanceAlongThePath) {
    EngineFixture f;
    BezierPath* path = makePath(f);
    path->SetControlPoints(straightTen());
    EXPECT_NEAR(path->GetClosestDistanceAlongPath({4, 3, -2}), 4.0f, 1e-3f);
    EXPECT_NEAR(path->GetClosestDistanceAlongPath({-5, 1, 0}), 0.0f, 1e-4f);
    EXPECT_NEAR(path->GetClosestDistanceAlongPath({15, 0, 0}), 10.0f, 1e-4f);
    expectNear(path->GetClosestPointOnPath({7, 9, 0}), {7, 0, 0}, 1e-3f);

    path->SetControlPoints(circle(1.0f), true);
    const float len = path->length();
    // A point outside the circle at 135 degrees lies three eighths of the way round.
    const float a = 0.75f * eng::kPi;
    EXPECT_NEAR(path->GetClosestDistanceAlongPath({3 * std::cos(a), 0.5f, 3 * std::sin(a)}), len * 0.375f,
                0.01f);
    // Round trip: the closest distance of a point on the path is that point's distance.
    for (float d : {0.3f, 2.0f, 4.1f, 6.0f})
        EXPECT_NEAR(path->GetClosestDistanceAlongPath(path->GetPointAtDistance(d)), d, 2e-3f);
}

TEST(BezierPath, SmoothPathThroughAnchors) {
    EngineFixture f;
    BezierPath* path = makePath(f);
    const std::vector<Vec3> anchors = {{0, 0, 0}, {4, 1, 2}, {6, 3, -1}, {10, 2, 0}};
    path->SetPoints(anchors);
    ASSERT_EQ(path->anchorCount(), 4);
    ASSERT_EQ(path->controlPoints().size(), 10u);
    for (size_t i = 0; i < anchors.size(); ++i) {
        SCOPED_TRACE(i);
        expectNear(path->anchor(int(i)), anchors[i], 0);
        const float d = path->GetClosestDistanceAlongPath(anchors[i]);
        expectNear(path->GetPointAtDistance(d, EndOfPathInstruction::Stop), anchors[i], 2e-3f);
    }
    expectNear(path->GetPointAtDistance(0), anchors.front(), 1e-5f);
    expectNear(path->GetPointAtDistance(path->length(), EndOfPathInstruction::Stop), anchors.back(), 1e-4f);
    // No corners: at each inner anchor the direction just before and just after agree.
    for (int i : {1, 2}) {
        const float d = path->GetClosestDistanceAlongPath(anchors[size_t(i)]);
        Vec3 before = path->GetDirectionAtDistance(d - 0.01f, EndOfPathInstruction::Stop);
        Vec3 after = path->GetDirectionAtDistance(d + 0.01f, EndOfPathInstruction::Stop);
        EXPECT_GT(eng::dot(before, after), 0.999f);
    }
    // Closed: the way back to the first anchor is smooth too, and the length is longer.
    const float openLength = path->length();
    path->SetClosed(true);
    EXPECT_EQ(path->controlPoints().size(), 12u);
    EXPECT_GT(path->length(), openLength + 5.0f);
    Vec3 before = path->GetDirectionAtDistance(path->length() - 0.01f);
    Vec3 after = path->GetDirectionAtDistance(0.01f);
    EXPECT_GT(eng::dot(before, after), 0.999f);
    // Degenerate paths answer without failing.
    path->SetPoints({{1, 2, 3}});
    EXPECT_EQ(path->length(), 0.0f);
    expectNear(path->GetPointAtDistance(5), {1, 2, 3}, 0);
    EXPECT_EQ(path->GetClosestDistanceAlongPath({9, 9, 9}), 0.0f);
    path->SetPoints({});
    EXPECT_EQ(path->length(), 0.0f);
}

TEST(BezierPath, EditsRaiseTheChangeNotificationAndRefreshTheLength) {
    EngineFixture f;
    BezierPath* path = makePath(f);
    int changes = 0;
    auto token = path->pathChanged.add([&] { ++changes; });
    path->SetPoints({{0, 0, 0}, {10, 0, 0}});
    EXPECT_EQ(changes, 1);
    EXPECT_NEAR(path->length(), 10.0f, 1e-3f);
    path->SetAnchor(1, {20, 0, 0});
    EXPECT_EQ(changes, 2);
    EXPECT_NEAR(path->length(), 20.0f, 1e-3f);
    path->AddAnchor({20, 0, 10});
    EXPECT_EQ(changes, 3);
    EXPECT_EQ(path->anchorCount(), 3);
    path->SetClosed(true);
    EXPECT_EQ(changes, 4);

    // Hand-set handles follow their anchor when it moves; the length follows the edit.
    path->SetControlPoints(straightTen());
    EXPECT_EQ(changes, 5);
    path->SetAnchor(0, {-10, 0, 0});
    EXPECT_EQ(path->controlPoints()[1].x, 10.0f / 3 - 10);
    EXPECT_NEAR(path->length(), 20.0f, 1e-2f);
    path->AddAnchor({10, 0, 5});
    EXPECT_NEAR(path->length(), 25.0f, 1e-2f);
    EXPECT_EQ(changes, 7);

    // A control point count that does not fit changes nothing.
    EXPECT_FALSE(path->SetControlPoints({{0, 0, 0}, {1, 0, 0}}));
    EXPECT_FALSE(path->SetControlPoints({{0, 0, 0}, {1, 0, 0}, {2, 0, 0}, {3, 0, 0}}, true));
    EXPECT_EQ(changes, 7);
    path->pathChanged.remove(token);
    path->SetPoints({});
    EXPECT_EQ(changes, 7);
}

TEST(BezierPath, PointsFollowThePathObjectsTransform) {
    EngineFixture f;
    BezierPath* path = makePath(f);
    path->SetControlPoints(straightTen());
    auto& tr = path->gameObject().transform();
    tr.setLocalPosition({0, 5, 0});
    tr.setLocalEulerAngles({0, -90, 0});  // local +x becomes world +z
    tr.setLocalScale({2, 2, 2});
    EXPECT_NEAR(path->length(), 20.0f, 1e-3f);
    expectNear(path->GetPointAtDistance(5), {0, 5, 5}, 1e-3f);
    expectNear(path->GetDirectionAtDistance(5), {0, 0, 1}, 1e-4f);
    EXPECT_NEAR(path->GetClosestDistanceAlongPath({3, 0, 8}), 8.0f, 1e-3f);
}

}  // namespace
