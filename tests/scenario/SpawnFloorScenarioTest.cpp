/*
 * Steps the real floor from chosen saves and checks that routes and machines match by index, and
 * that cars pass through the machines' lists without being lost or listed twice. Both tests build
 * a station, advance it by frames and read the controllers' own arrays. The second keeps an
 * eng::Ref to every car it meets; a Ref that tests false means the car is gone.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <set>
#include <vector>

#include "core/GameManager.h"
#include "core/ResourceManager.h"
#include "floor/CarTemplates.h"
#include "floor/FloorBuilder.h"
#include "floor/SLCarAnimation.h"
#include "floor/SLCarsControll.h"
#include "floor/SLMachineControll.h"
#include "floor/SLMachineScript.h"
#include "floor/SLPathCompoent.h"
#include "floor/SLPathControl.h"
#include "tables/SLLevelManager.h"
#include "tests/scenario/StationRig.h"

// The shipped service floor with the shipped tables and car templates, run headless.
namespace {

using Cars = std::vector<eng::Ref<SLCarAnimation>>;

TEST(ShippedFloorScenario, EveryRouteKeepsTheRulesAndBelongsToAMachine) {
    station::Station f(1, station::Busy({1}, 1));
    f.frames(1);
    SLPathControl* paths = SLPathControl::Instance();
    ASSERT_NE(paths, nullptr);
    // The loop below indexes routes and machines with the same i, so a difference in length must
    // stop the test here.
    ASSERT_EQ(paths->AllPathArr.size(), f.machines().size());
    ASSERT_EQ(paths->AllPathArr.size(), 8u);
    for (size_t i = 0; i < paths->AllPathArr.size(); ++i) {
        ASSERT_TRUE(paths->AllPathArr[i]);
        for (const auto& problem : CheckRouteInvariants(*paths->AllPathArr[i]))
            ADD_FAILURE() << "route " << i << ": " << problem;
        EXPECT_EQ(f.machines()[i]->CurrentPath.get(), paths->AllPathArr[i].get());
        EXPECT_EQ(f.machines()[i]->CurrentIndex, int(i));
        EXPECT_FALSE(f.machines()[i]->WaithPathArr().empty());
    }
}

TEST(ShippedFloorScenario, CarsUseEveryWorkingLineAndLeaveNoTrace) {
    // Machines 0, 2 and 5 work (5 with painting and adding only); the rest are empty lots.
    station::Station f(11, station::Busy({2, 1, 1, 0, 0, 0, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1, 2}, 4));
    std::set<SLCarAnimation*> seen;
    std::vector<eng::Ref<SLCarAnimation>> refs;
    std::map<int, int> carsPerLine;
    for (int frame = 0; frame < 60 * 30; ++frame) {
        f.frames(1);
        for (SLCarAnimation* c : f.liveCars())
            if (seen.insert(c).second) {
                refs.push_back(c);
                ++carsPerLine[c->CurrentLine];
            }
        for (SLMachineScript* m : f.machines()) {
            const Cars* lists[] = {&m->waitingArr, &m->CurrentFixingArr, &m->CurrentPaintingArr,
                                   &m->CurrentAddingParts};
            // One set serves all four lists, so the insert fails for a car listed twice in one
            // list as well as for a car in two lists.
            std::set<SLCarAnimation*> once;
            for (const Cars* l : lists)
                for (auto& r : *l) {
                    ASSERT_TRUE(r) << "a gone car is still listed, frame " << frame;
                    ASSERT_TRUE(once.insert(r.get()).second) << "a car in two lists, frame " << frame;
                    ASSERT_EQ(r->CurrentLine, m->CurrentIndex);
                }
            // Busy leaves the queue level at 1, whose capacity is 4.
            ASSERT_LE(m->waitingArr.size(), 4u);
            ASSERT_LE(m->CurrentFixingArr.size(), 1u);
            if (!m->isBuilt()) {
                ASSERT_TRUE(once.empty()) << "a car at an empty lot";
            }
        }
    }
    const size_t finished = size_t(std::count_if(refs.begin(), refs.end(), [](auto& r) { return !r; }));
    EXPECT_GE(finished, 3u);
    // Every car met must be either gone or still a child of the controller.
    EXPECT_EQ(seen.size(), finished + f.liveCars().size());
    // Must come before the next check, whose operator[] would add missing lines to the map.
    EXPECT_EQ(carsPerLine.size(), 3u);
    for (int line : {0, 2, 5}) EXPECT_GE(carsPerLine[line], 2) << "line " << line;
    EXPECT_GT(f.gm->currentMoney, BigInt(0));
}

}  // namespace
