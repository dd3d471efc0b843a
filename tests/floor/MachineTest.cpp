/*
 * Checks how the machines of a floor show, run and rank their three stages: 0 fixing, 1 painting,
 * 2 adding parts. Every test builds its own floor with MachineFloor, sets levels or table rows
 * where it needs them, and runs a frame before it looks at anything. Levels are listed three per
 * machine, and level n of a stage is drawn by the level object with index n - 1, level 0 meaning
 * not built. The tests then act through the machine, the machine list or the game state and read
 * the result back from the level objects' models, lights and animators.
 */
#include <gtest/gtest.h>

#include "tests/floor/FloorTestRig.h"

namespace {

// An empty reference counts as not shown, so false covers both a hidden object and one that was
// never set.
bool shown(const eng::Ref<eng::GameObject>& o) {
    return o && o->activeSelf();
}

// Which level objects show the stage machine of `stage`: one flag per level object.
std::vector<bool> visibleVersions(floortest::Rig& f, int machine, int stage) {
    std::vector<bool> out;
    for (int lv = 0; lv < 3; ++lv) {
        SLMachineLevel1& l = f.level(machine, lv);
        // Any stage other than 0 and 1 is taken as adding parts.
        out.push_back(shown(stage == 0 ? l.FixingMachine : stage == 1 ? l.PaintingMachine : l.AddingMachine));
    }
    return out;
}

TEST(Machines, ANewGameShowsTheFirstFixingMachineAndAnEmptyLotNextToIt) {
    floortest::Rig f(floortest::MachineFloor(2));
    f.frames(1);
    SLMachineScript& m0 = f.machine(0);
    SLMachineScript& m1 = f.machine(1);
    EXPECT_EQ(m0.FixingLevel(), 1);
    EXPECT_EQ(visibleVersions(f, 0, 0), (std::vector<bool>{true, false, false}));
    EXPECT_EQ(visibleVersions(f, 0, 1), (std::vector<bool>{false, false, false}));
    // A built machine shows default views for the stages it still lacks; a machine with no stage
    // at all, like m1 below, shows only its empty lot.
    EXPECT_TRUE(shown(m0.PaintingDefaultView));
    EXPECT_TRUE(shown(m0.AddingDefaultView));
    EXPECT_TRUE(shown(m0.stageView));
    EXPECT_FALSE(shown(m0.emputyView));

    EXPECT_FALSE(m1.isBuilt());
    EXPECT_TRUE(shown(m1.emputyView));
    EXPECT_FALSE(shown(m1.stageView));
    EXPECT_FALSE(shown(m1.PaintingDefaultView));
    EXPECT_FALSE(shown(m1.AddingDefaultView));
    EXPECT_EQ(visibleVersions(f, 1, 0), (std::vector<bool>{false, false, false}));
}

TEST(Machines, SavedLevelsGoToTheirMachinesAndStagesAndRaisingSwapsTheVisibleVersion) {
    floortest::Rig f(floortest::MachineFloor(2));
    // Machine 0 gets fixing 2, painting 0 and adding 3; machine 1 gets only painting 1.
    f.setLevels({2, 0, 3, 0, 1, 0});
    f.frames(1);
    EXPECT_EQ(f.machine(0).FixingLevel(), 2);
    EXPECT_EQ(f.machine(0).AddingLevel(), 3);
    EXPECT_EQ(f.machine(1).PaintingLevel(), 1);
    EXPECT_FALSE(shown(f.machine(0).AddingDefaultView));
    EXPECT_TRUE(shown(f.machine(0).PaintingDefaultView));
    EXPECT_EQ(visibleVersions(f, 0, 2), (std::vector<bool>{false, false, true}));

    f.machine(1).setPaintingLevel(2);
    // No frame runs between the setter and this check, so the swap has to happen inside the
    // setter.
    EXPECT_EQ(visibleVersions(f, 1, 1), (std::vector<bool>{false, true, false}));
    f.machine(1).setPaintingLevel(4);  // past the visual levels: nothing shows
    EXPECT_EQ(visibleVersions(f, 1, 1), (std::vector<bool>{false, false, false}));
}

TEST(Machines, AnEquipmentPurchaseBuildsTheStageItsRowNames) {
    floortest::Rig f(floortest::MachineFloor(2));
    f.frames(1);
    // Locations count from 1: 5 is index 4 = 1 * 3 + 1. The location is set first because the
    // change of equipment level is what carries the purchase out.
    f.setEquipLocation(5);  // slot 4: machine 1, painting
    f.gm->setEquipLevel(2);
    EXPECT_EQ(f.gm->MachineLevels[4], 1);
    EXPECT_EQ(f.machine(1).PaintingLevel(), 1);
    EXPECT_TRUE(shown(f.machine(1).stageView));
    EXPECT_EQ(visibleVersions(f, 1, 1), (std::vector<bool>{true, false, false}));

    f.setEquipLocation(1);  // machine 0 fixing, 1 -> 2
    f.gm->setEquipLevel(3);
    EXPECT_EQ(f.machine(0).FixingLevel(), 2);
    EXPECT_EQ(visibleVersions(f, 0, 0), (std::vector<bool>{false, true, false}));

    // A row without a slot, or one past the machines, changes no machine.
    for (int32_t slot : {0, 25, 9}) {
        f.setEquipLocation(slot);
        // The level goes up each round, so every slot is tried with a real change of level.
        f.gm->setEquipLevel(f.gm->equipLevel() + 1);
    }
    // 9 is index 8 = 2 * 3 + 2. The game state still records the raise; only the machine to show
    // it is absent.
    EXPECT_EQ(f.gm->MachineLevels[8], 1);  // slot 9 is machine 2, which this floor lacks
    EXPECT_EQ(f.machine(0).FixingLevel(), 2);
    EXPECT_EQ(f.machine(1).PaintingLevel(), 1);
}

TEST(Machines, TheFloorGoingAwayUnwiresThePurchase) {
    auto f = std::make_unique<floortest::Rig>(floortest::MachineFloor(1));
    f->frames(1);
    EXPECT_TRUE(bool(f->gm->raiseMachineStage));
    // The game state outlives the machine list here, so hooks left in it would point at a
    // destroyed object.
    eng::Destroy(&f->machines->gameObject());
    f->frames(1);
    EXPECT_FALSE(bool(f->gm->raiseMachineStage));
    EXPECT_FALSE(bool(f->gm->currentEquipLocation));
}

TEST(Machines, OnlyTheVisibleVersionWorksAndTheLightsFollow) {
    floortest::Rig f(floortest::MachineFloor(1));
    f.setLevels({2, 0, 0});
    f.frames(1);
    SLMachineScript& m = f.machine(0);
    // Set-up leaves every stage still, free lights on.
    for (int lv = 0; lv < 3; ++lv) {
        EXPECT_FALSE(f.level(0, lv).AnimatorIsPlaying(0));
        EXPECT_TRUE(shown(f.level(0, lv).FixingFreeModel));
        EXPECT_FALSE(shown(f.level(0, lv).FixingBusyModel));
    }
    // The argument picks the stage, not the level. Fixing is at level 2, so only level object 1
    // may start.
    m.StartPlayFixingAnimation(0);
    EXPECT_TRUE(m.AnimatorIsPlaying(0));
    EXPECT_TRUE(f.level(0, 1).FixingAnimation->IsInState("Fix"));
    EXPECT_EQ(f.level(0, 1).FixingAnimation->speed(), 1.0f);
    EXPECT_TRUE(shown(f.level(0, 1).FixingBusyModel));
    EXPECT_FALSE(shown(f.level(0, 1).FixingFreeModel));
    for (int lv : {0, 2}) {
        EXPECT_FALSE(f.level(0, lv).AnimatorIsPlaying(0));
        EXPECT_TRUE(shown(f.level(0, lv).FixingFreeModel));
    }
    f.frames(20);
    const float played = f.level(0, 1).FixingAnimation->normalizedTime();
    EXPECT_GT(played, 0.0f);
    m.StopPalyingFixingAnimation(0);
    EXPECT_FALSE(m.AnimatorIsPlaying(0));
    EXPECT_TRUE(shown(f.level(0, 1).FixingFreeModel));
    f.frames(5);
    EXPECT_EQ(f.level(0, 1).FixingAnimation->normalizedTime(), played);  // frozen where it stood
    m.StartPlayFixingAnimation(0);                                       // carries on, no restart
    // Checked before another frame runs, so an equal time shows that starting again does not
    // rewind the animation.
    EXPECT_EQ(f.level(0, 1).FixingAnimation->normalizedTime(), played);

    // The work state names of the three stages.
    m.setPaintingLevel(1);
    m.setAddingLevel(3);
    // Despite its name the call starts any stage: 1 is painting, now on level object 0, and 2 is
    // adding parts, on level object 2.
    m.StartPlayFixingAnimation(1);
    m.StartPlayFixingAnimation(2);
    EXPECT_TRUE(f.level(0, 0).PaintingAnimation->IsInState("Painting"));
    EXPECT_TRUE(f.level(0, 2).AddingAnimation->IsInState("up"));
    m.StopAllAnimatiors();
    for (int stage = 0; stage < 3; ++stage) EXPECT_FALSE(m.AnimatorIsPlaying(stage));
}

TEST(Machines, StageOperationsOfAnUnbuiltStageActOnTheFirstLevelObject) {
    floortest::Rig f(floortest::MachineFloor(1));
    f.frames(1);
    SLMachineScript& m = f.machine(0);
    // True turns the busy light on and the free light off.
    m.SetLightGreen(2, true);  // adding parts, level 0
    EXPECT_TRUE(shown(f.level(0, 0).AddingBusyModel));
    EXPECT_FALSE(shown(f.level(0, 0).AddingFreeModel));
    m.StartPlayFixingAnimation(2);  // level 0: no version plays
    EXPECT_FALSE(m.AnimatorIsPlaying(2));
    // The start call also puts out the busy light set by hand above, as nothing is working.
    EXPECT_FALSE(shown(f.level(0, 0).AddingBusyModel));
}

TEST(Machines, TheLeverLiftsOncePerStartAndComesBackToRest) {
    floortest::Rig f(floortest::MachineFloor(1));
    f.frames(1);
    SLMachineScript& m = f.machine(0);
    eng::Animator& lever = *m.LiftingLever;
    EXPECT_TRUE(lever.IsInState("normal"));
    EXPECT_TRUE(lever.GetBool("StopLifting"));
    m.StartLiftingLeverAnimator();
    m.StartLiftingLeverAnimator();  // a second start keeps the lift running
    EXPECT_TRUE(m.starUpdate);
    f.frames(2);
    EXPECT_TRUE(lever.IsInState("Lifting"));
    int frames = 0;
    // The frame limit makes a lift that never ends fail the check below instead of hanging the
    // test.
    while (m.starUpdate && frames < 120) {
        f.frames(1);
        ++frames;
    }
    EXPECT_FALSE(m.starUpdate);
    // 0.5 s is 30 frames, two of which ran before the count began, so about 28 are expected; the
    // bounds leave room for state changes.
    EXPECT_GE(frames, 25);  // a 0.5 s lift at 60 frames a second
    EXPECT_LE(frames, 33);
    EXPECT_TRUE(lever.GetBool("StopLifting"));
    // The lever needs one more frame to act on StopLifting and return to its rest state.
    f.frames(1);
    EXPECT_TRUE(lever.IsInState("normal"));
}

TEST(Machines, CompareToOrdersBuiltMachinesByQueueLength) {
    floortest::Rig f(floortest::MachineFloor(2));
    f.setLevels({1, 0, 0, 1, 0, 0});
    f.frames(1);
    SLMachineScript& a = f.machine(0);
    SLMachineScript& b = f.machine(1);
    SLCarAnimation* car = f.idleCar();
    EXPECT_EQ(a.CompareTo(&b), 0);
    a.waitingArr.push_back(car);
    EXPECT_EQ(a.CompareTo(&b), 1);
    EXPECT_EQ(b.CompareTo(&a), -1);
    EXPECT_EQ(a.CompareTo(nullptr), 1);

    b.setFixingLevel(0);  // b unbuilt
    // Being built counts as well as queue length: built against unbuilt gives 1, the other way
    // round 0, while a still has its one car.
    EXPECT_EQ(a.CompareTo(&b), 1);
    EXPECT_EQ(b.CompareTo(&a), 0);
    a.setFixingLevel(0);  // both unbuilt
    EXPECT_EQ(b.CompareTo(&a), -1);
    EXPECT_EQ(a.CompareTo(&b), -1);

    // The reference is taken before the destroy, since it reads as null afterwards while b itself
    // must not be touched.
    eng::Ref<SLMachineScript> gone(&b);  // as the machine list holds it
    eng::Destroy(&b.gameObject());
    f.frames(1);
    // Machine a is unbuilt by now, yet the result is 1 and not -1, so a missing machine is decided
    // before the levels are compared.
    EXPECT_EQ(a.CompareTo(gone.get()), 1);  // a machine that is gone
}

TEST(Machines, RoomForANewCarMeansABuiltMachineWithFewerWaitingThanTheQueueRowAndItsLaneAllow) {
    // The queue row's capacity (0: the tables are not in), and the waiting cars that fill machine 0. Its lane
    // has four places, so a row above four still takes four.
    struct Case {
        int capacity;
        size_t full;
    };
    // The limit is the smaller of the row and the four places, with 0 leaving just the places: 0
    // gives 4, 3 gives 3, 5 gives 4.
    for (const Case& c : {Case{0, 4}, Case{3, 3}, Case{5, 4}}) {
        floortest::Rig f(floortest::MachineFloor(2));
        auto row = std::make_shared<AddtionLevelInfoModel>();
        row->car_queue_capacity = c.capacity;
        f.tables->queueLevelModel = row;
        f.frames(1);
        std::vector<SLCarAnimation*> cars;
        for (size_t i = 0; i < c.full; ++i) cars.push_back(f.idleCar());
        EXPECT_TRUE(f.machines->getCanCreatCars()) << c.capacity;
        // Stops one car short of full; with a capacity of 3, two cars wait and one place is left.
        for (size_t i = 0; i + 1 < c.full; ++i) f.machine(0).waitingArr.push_back(cars[i]);
        EXPECT_TRUE(f.machines->getCanCreatCars()) << c.capacity;
        f.machine(0).waitingArr.push_back(cars.back());
        EXPECT_FALSE(f.machines->getCanCreatCars()) << c.capacity << ": machine 1 has room but is not built";
        // Any one stage makes a machine count as built, so adding parts alone opens its empty
        // queue.
        f.machine(1).setAddingLevel(1);
        EXPECT_TRUE(f.machines->getCanCreatCars()) << c.capacity;
        f.machine(0).setFixingLevel(0);
        f.machine(1).setAddingLevel(0);
        // The queue is emptied so that only the lack of a built stage can refuse the car.
        f.machine(0).waitingArr.clear();
        EXPECT_FALSE(f.machines->getCanCreatCars()) << c.capacity << ": nothing built";
    }
}

}  // namespace
