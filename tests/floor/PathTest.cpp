/*
 * Checks what is worked out from a car route's points: a machine's queue slots, the route's shape
 * and length, its stop markers and the rules it must keep. Most tests build a bare route without a
 * scene and pass it to the function under test. The rest use a floor rig, because they need a
 * machine bound to its route or a controller that looks routes up by line. Many results hang on
 * two neighbouring points at the same place, which mark a stop.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "floor/SLMachineScript.h"
#include "floor/SLPathCompoent.h"
#include "floor/SLPathControl.h"
#include "tests/floor/FloorTestRig.h"

namespace {

using eng::Vec3;

// Sets nothing but the points, so a test that depends on StartLoacation or a stop location must
// fill it in itself.
std::shared_ptr<SLPathCompoent> routeOf(std::vector<Vec3> points) {
    auto r = std::make_shared<SLPathCompoent>();
    for (Vec3 p : points) r->PathInfo.push_back({p, {}});
    return r;
}

std::shared_ptr<SLPathCompoent> straight() {
    auto r = std::make_shared<SLPathCompoent>();
    floortest::FillStraightRoute(*r, 5.0f);
    return r;
}

// Looks for a fragment in any of the messages, so a broken route may report further problems in
// any order.
bool mentions(const std::vector<std::string>& problems, const std::string& word) {
    for (const auto& p : problems)
        if (p.find(word) != std::string::npos) return true;
    return false;
}

TEST(QueueSlots, AreTheRoutePointsUpToTheQueueHeadInReverse) {
    struct Case {
        const char* what;
        std::vector<Vec3> points;
        std::vector<Vec3> slots;
    };
    // In the first case the pair at x = 4 ends the walk, and reversing 1, 2, 3, 4 puts the queue
    // head at index 0 and the place farthest back last.
    const std::vector<Case> cases = {
        {"three points behind the head",
         {{1, 5, 0}, {2, 5, 0}, {3, 5, 0}, {4, 5, 0}, {4, 5, 0}, {6, 5, 0}},
         {{4, 5, 0}, {3, 5, 0}, {2, 5, 0}, {1, 5, 0}}},
        {"a route beginning with a repeated point",
         {{1, 5, 0}, {1, 5, 0}, {2, 5, 0}, {3, 5, 0}},
         {{1, 5, 0}}},
        {"a repeat within 0.1 ends the slots",
         {{1, 5, 0}, {2, 5, 0}, {2.05f, 5, 0}, {3, 5, 0}},
         {{2, 5, 0}, {1, 5, 0}}},
        {"a first point at the origin gives none", {{0.05f, 0, 0}, {2, 5, 0}, {2, 5, 0}}, {}},
        {"no repeat at all: every point", {{1, 5, 0}, {2, 5, 0}}, {{2, 5, 0}, {1, 5, 0}}},
        {"an empty route", {}, {}},
    };
    for (const auto& c : cases) {
        auto r = routeOf(c.points);
        EXPECT_EQ(SLMachineScript::QueueSlotsOf(r.get()), c.slots) << c.what;
    }
    EXPECT_TRUE(SLMachineScript::QueueSlotsOf(nullptr).empty());
}

TEST(QueueSlots, FollowTheMachinesRouteWhenItChanges) {
    floortest::Rig f(floortest::MachineFloor(1));
    f.frames(1);
    SLMachineScript& m = f.machine(0);
    SLPathCompoent& route = *f.routes[0];
    ASSERT_EQ(m.CurrentPath.get(), &route);
    EXPECT_EQ(m.WaithPathArr().size(), 4u);
    EXPECT_EQ(m.WaithPathArr().front(), route.WaitingEndedLocation);
    // A point taken out is noticed by itself...
    route.PathInfo.erase(route.PathInfo.begin());
    // Dropping the first point leaves three up to the head, and no MarkChanged call was needed for
    // that.
    EXPECT_EQ(m.WaithPathArr().size(), 3u);
    // ...a point moved in place once the route is marked changed.
    route.PathInfo[0].location.y += 1;
    route.MarkChanged();
    // The slots run backwards from the head, so the route's first point is the last slot.
    EXPECT_EQ(m.WaithPathArr().back(), route.PathInfo[0].location);
    EXPECT_EQ(SLMachineScript::QueueSlotsOf(&route), m.WaithPathArr());
}

TEST(RouteShape, RunsStraightAheadWhileNoLegTurnsBackOnAnother) {
    struct Case {
        const char* what;
        Vec3 start;
        std::vector<Vec3> points;
        bool straightAhead;
    };
    // Right angles are allowed, but legs that are not neighbours count too: the exit road turns by
    // 90 degrees twice, yet its last leg runs against the first. The leg from the start to the
    // first point is also included, which fails the spawn point at x = 3.
    const Case cases[] = {
        {"one straight lane", {0, 0, 0}, {{1, 0, 0}, {2, 0, 0}, {2, 0, 0}, {5, 0, 0}}, true},
        {"a lane and a right angle", {0, 0, 0}, {{0, 0, 0}, {4, 0, 0}, {4, 3, 0}, {9, 3, 0}}, true},
        {"an exit road coming back beside the lane", {0, 0, 0}, {{4, 0, 0}, {4, 2, 0}, {1, 2, 0}}, false},
        {"a spawn point past the first point", {3, 0, 0}, {{1, 0, 0}, {2, 0, 0}, {6, 0, 0}}, false},
        {"legs more than a right angle apart", {0, 0, 0}, {{2, 0, 0}, {1, 3, 0}}, false},
    };
    for (const Case& c : cases) {
        auto r = routeOf(c.points);
        r->StartLoacation = c.start;
        EXPECT_EQ(r->RunsStraightAhead(), c.straightAhead) << c.what;
    }
    auto r = routeOf({{1, 0, 0}, {4, 0, 0}, {4, 4, 0}});
    EXPECT_EQ(r->ArcLengths(), (std::vector<float>{0, 3, 7}));
    EXPECT_TRUE(r->RunsStraightAhead());
    r->PathInfo[2].location = {0, 0, 0};  // the last leg now turns back
    r->MarkChanged();
    EXPECT_FALSE(r->RunsStraightAhead());
    // The turned leg from x = 4 to 0 is 4 long, like the one it replaces, so the lengths stay the
    // same while the shape changes.
    EXPECT_EQ(r->ArcLengths(), (std::vector<float>{0, 3, 7}));
}

TEST(RouteInvariants, AWellFormedRouteHasNoProblems) {
    auto r = straight();
    // The streamed text is evaluated only when the expectation fails, so front() is not called on
    // an empty list.
    EXPECT_TRUE(CheckRouteInvariants(*r).empty()) << CheckRouteInvariants(*r).front();
}

TEST(RouteInvariants, EachBrokenRuleIsNamed) {
    struct Case {
        const char* what;
        void (*breakIt)(SLPathCompoent&);
        const char* named;
    };
    const Case cases[] = {
        {"no fixing marker", [](SLPathCompoent& r) { r.PathInfo[6].location.x += 0.5f; }, "FixLocation"},
        {"painting location off the route", [](SLPathCompoent& r) { r.SprayPaintingLoacation.y += 1; },
         "SprayPaintingLoacation"},
        {"queue head not a marker", [](SLPathCompoent& r) { r.WaitingEndedLocation.x = 3.5f; },
         "WaitingEndedLocation"},
        {"painting before fixing",
         [](SLPathCompoent& r) { std::swap(r.FixLocation, r.SprayPaintingLoacation); }, "after the stops"},
        {"a repeated point before the head",
         [](SLPathCompoent& r) { r.PathInfo.insert(r.PathInfo.begin() + 1, r.PathInfo[1]); },
         "not the queue head"},
        {"first point at the origin",
         [](SLPathCompoent& r) {
             // An offset of 0.05 still counts as the origin, where a route would yield no queue
             // slots.
             r.PathInfo.insert(r.PathInfo.begin(), PathInfoModel{{0, 0, 0.05f}, {}});
         },
         "origin"},
        {"ends at the speed-up point", [](SLPathCompoent& r) { r.PathInfo.pop_back(); }, "past it"},
        {"speed-up point missing",
         [](SLPathCompoent& r) {
             r.SpeedUpLocation = {50, 50, 50};
         },
         "SpeedUpLocation"},
        {"not a number", [](SLPathCompoent& r) { r.PathInfo[2].location.y = std::nanf(""); }, "finite"},
        {"no points", [](SLPathCompoent& r) { r.PathInfo.clear(); }, "no points"},
    };
    for (const auto& c : cases) {
        // Every case damages its route, so each starts from a new one.
        auto r = straight();
        c.breakIt(*r);
        const auto problems = CheckRouteInvariants(*r);
        EXPECT_TRUE(mentions(problems, c.named))
            << c.what << ": " << (problems.empty() ? "none" : problems[0]);
    }
}

TEST(RouteInvariants, AMarkerIsFoundOnlyFromTheGivenPointOn) {
    auto r = straight();
    EXPECT_EQ(FindStopMarker(*r, r->WaitingEndedLocation), 3);
    EXPECT_EQ(FindStopMarker(*r, r->FixLocation), 5);
    // The fixing pair sits at indices 5 and 6; a search from 6 sees just its second half and finds
    // no pair.
    EXPECT_EQ(FindStopMarker(*r, r->FixLocation, 6), -1);
    EXPECT_EQ(FindStopMarker(*r, r->SpeedUpLocation), -1);  // a single point is no marker
}

TEST(RouteControl, LinesOutsideTheListHaveNoRoute) {
    // Must come before the rig is built, since the rig brings the controller into being.
    EXPECT_EQ(SLPathControl::PathOfLine(0), nullptr);  // no controller
    floortest::Rig f(floortest::MachineFloor(2));
    EXPECT_EQ(SLPathControl::PathOfLine(1), f.routes[1]);
    EXPECT_EQ(SLPathControl::PathOfLine(2), nullptr);
    EXPECT_EQ(SLPathControl::PathOfLine(-1), nullptr);
}

}  // namespace
