#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "tests/support/LogGuard.h"

#include "tests/floor/FloorTestRig.h"

namespace {

using Type = SLCarAnimationType;

bool listed(const std::vector<eng::Ref<SLCarAnimation>>& list, const SLCarAnimation* car) {
    return std::any_of(list.begin(), list.end(),
                       [car](const eng::Ref<SLCarAnimation>& r) { return r == car; });
}

bool inAnyList(SLMachineScript& m, const SLCarAnimation* car) {
    return listed(m.waitingArr, car) || listed(m.CurrentFixingArr, car) ||
           listed(m.CurrentPaintingArr, car) || listed(m.CurrentAddingParts, car);
}

// A new idle car handed to the controller as the path manager would hand it.
SLCarAnimation* joinQueue(floortest::Rig& f, int kind = 1) {
    SLCarAnimation* car = f.idleCar();
    f.cars->LoadCarsCallBack(&car->gameObject(), kind);
    return car;
}

TEST(Spawning, OneChancePerIntervalAndNoDrawWhileEveryWorkingQueueHoldsFour) {
    floortest::Rig f(floortest::MachineFloor(2));
    f.registerIdleCars();
    f.setFrequency(2.0f);
    std::vector<float> chances;
    float last = f.gm->timeRecord;
    auto run = [&](double seconds) {
        const double until = f.engine.time().time + seconds;
        while (f.engine.time().time < until) {
            f.frames(1);
            if (f.gm->timeRecord != last) chances.push_back(last = f.gm->timeRecord);
        }
    };
    run(30.5);
    ASSERT_EQ(chances.size(), 15u);
    EXPECT_NEAR(chances.front(), 2.0f, 0.021f);
    for (size_t i = 1; i < chances.size(); ++i) EXPECT_NEAR(chances[i] - chances[i - 1], 2.0f, 0.021f);

    // Only machine 0 works; with four cars in its queue no number is drawn, yet the clock moves on.
    SLMachineScript& m = f.machine(0);
    for (auto& c : m.waitingArr) eng::Destroy(&c->gameObject());
    m.waitingArr.clear();
    for (int i = 0; i < 4; ++i) m.waitingArr.push_back(f.idleCar());
    const int before = f.built;
    eng::Random untouched = f.engine.random();
    chances.clear();
    run(10.0);
    EXPECT_EQ(chances.size(), 5u);
    EXPECT_EQ(untouched.next(), f.engine.random().next());
    EXPECT_EQ(f.built, before);
}

TEST(Spawning, AboutOneChanceInSevenAndAHalfBringsACar) {
    floortest::Rig f(floortest::MachineFloor(1));
    f.registerIdleCars();
    f.setFrequency(0.5f);
    int arrived = 0;
    // Empty the queue every frame so there is always room: 1200 chances.
    for (int frame = 0; frame < 600 * 60; ++frame) {
        f.frames(1);
        for (auto& c : f.machine(0).waitingArr) {
            ++arrived;
            eng::Destroy(&c->gameObject());
        }
        f.machine(0).waitingArr.clear();
    }
    EXPECT_GT(arrived, 110);  // expected 160
    EXPECT_LT(arrived, 215);
}

TEST(Spawning, NoChanceBeforeTheTablesAreIn) {
    floortest::Rig f(floortest::MachineFloor(1));
    f.registerIdleCars();
    f.setFrequency(0.0f);  // what the tables hold before they are loaded
    f.frames(300);
    EXPECT_EQ(f.gm->timeRecord, 0.0f);
    EXPECT_EQ(f.built, 0);
}

TEST(Spawning, ARequestTheLoaderNeverAnswersDoesNotStopTheCars) {
    testlog::ExpectError(SLPathManager::kCarTemplatePath);  // the loads that find no template
    floortest::Rig f(floortest::MachineFloor(1));
    f.setFrequency(0.02f);
    f.frames(60);  // no car templates yet: a request is made and never answered
    EXPECT_TRUE(f.machine(0).waitingArr.empty());
    f.registerIdleCars();
    f.frames(int(SLCarsControll::kRequestGiveUpSeconds * 60) + 60);
    EXPECT_GT(f.built, 0);
    EXPECT_FALSE(f.machine(0).waitingArr.empty());
}

TEST(LineChoice, FewestWaitingWinsAndTiesGoToTheEarlierLine) {
    struct Case {
        const char* what;
        std::vector<int32_t> levels;  // three per machine
        std::vector<int> waiting;     // cars already queued per machine
        int chosen;
    };
    const std::vector<Case> cases = {
        {"all empty: the first", {1, 0, 0, 1, 0, 0, 1, 0, 0}, {0, 0, 0}, 0},
        {"the shortest queue", {1, 0, 0, 1, 0, 0, 1, 0, 0}, {2, 1, 3}, 1},
        {"a tie goes to the earlier line", {1, 0, 0, 1, 0, 0, 1, 0, 0}, {2, 1, 1}, 1},
        {"an unbuilt line never beats a working one", {1, 0, 0, 0, 0, 0, 0, 0, 1}, {3, 0, 3}, 0},
        {"any built stage makes a line work", {1, 0, 0, 0, 0, 1, 0, 0, 0}, {1, 0, 0}, 1},
        {"an unbuilt first line is passed over", {0, 0, 0, 1, 0, 0, 0, 0, 0}, {0, 0, 0}, 1},
        {"a full queue is passed over", {1, 0, 0, 1, 0, 0, 1, 0, 0}, {4, 3, 3}, 1},
        {"every queue full: none", {1, 0, 0, 1, 0, 0, 1, 0, 0}, {4, 4, 4}, -1},
        {"nothing built: none", {0, 0, 0, 0, 0, 0, 0, 0, 0}, {0, 0, 0}, -1},
    };
    for (const auto& c : cases) {
        floortest::Rig f(floortest::MachineFloor(3));
        f.setLevels(c.levels);
        f.frames(1);
        for (int m = 0; m < 3; ++m)
            for (int k = 0; k < c.waiting[size_t(m)]; ++k) f.machine(m).waitingArr.push_back(f.idleCar());
        EXPECT_EQ(SLCarsControll::ChooseLine(), c.chosen) << c.what;
    }
}

TEST(LineChoice, NewCarsFillTheLinesInTurnAndTakeTheirLinesRoute) {
    floortest::Rig f(floortest::MachineFloor(3));
    f.setLevels({1, 0, 0, 1, 0, 0, 1, 0, 0});
    f.frames(1);
    const int expected[] = {0, 1, 2, 0, 1, 2, 0};
    for (int i = 0; i < 7; ++i) {
        SLCarAnimation* car = joinQueue(f, i % 8);
        const int line = expected[i];
        EXPECT_EQ(car->CurrentLine, line);
        EXPECT_EQ(car->path.get(), f.routes[size_t(line)]);
        EXPECT_EQ(car->CurrentType, i % 8);
        EXPECT_EQ(car->gameObject().parent(), &f.cars->gameObject());
        EXPECT_EQ(car->gameObject().name(), std::to_string(line) + "_" + std::to_string(i / 3));
        EXPECT_EQ(car->CarAniamtionCallBack.size(), 1u);
        EXPECT_EQ(car->type(), Type::None);  // the go signal does nothing to a new car
        EXPECT_TRUE(listed(f.machine(line).waitingArr, car));
    }
}

TEST(LineChoice, EveryQueuedCarGetsItsSlotAnewAndAFullQueueTakesNoMore) {
    floortest::Rig f(floortest::MachineFloor(1));
    f.frames(1);
    SLMachineScript& m = f.machine(0);
    const std::vector<eng::Vec3> slots = m.WaithPathArr();
    ASSERT_EQ(slots.size(), 4u);
    std::vector<SLCarAnimation*> queued;
    for (int i = 0; i < 4; ++i) queued.push_back(joinQueue(f));
    for (size_t k = 0; k < queued.size(); ++k) EXPECT_EQ(queued[k]->CurrentWaitingPosition, slots[k]) << k;

    // A fifth car finds no place and is not placed.
    eng::Ref<SLCarAnimation> fifth = joinQueue(f);
    EXPECT_EQ(m.waitingArr.size(), 4u);
    f.frames(1);
    EXPECT_FALSE(fifth);

    // The first two leave; the slots move up when the next car joins.
    m.waitingArr.erase(m.waitingArr.begin(), m.waitingArr.begin() + 2);
    SLCarAnimation* late = joinQueue(f);
    EXPECT_EQ(queued[2]->CurrentWaitingPosition, slots[0]);
    EXPECT_EQ(queued[3]->CurrentWaitingPosition, slots[1]);
    EXPECT_EQ(late->CurrentWaitingPosition, slots[2]);
    EXPECT_EQ(late->gameObject().name(), "0_2");
}

TEST(DefaultCars, ComeOncePerWorkingStageWhenTheEquipmentReachesTwo) {
    floortest::Rig f(floortest::MachineFloor(2));
    f.registerIdleCars();
    f.setLevels({1, 1, 0, 1, 0, 0});
    f.frames(10);
    EXPECT_FALSE(f.cars->isLoad);  // equipment level 1: none
    EXPECT_EQ(f.built, 0);

    f.setEquipLocation(6);  // the purchase builds machine 1's adding stage
    f.gm->setEquipLevel(2);
    f.frames(1);
    EXPECT_TRUE(f.cars->isLoad);
    f.frames(5);
    EXPECT_EQ(f.built, 4);  // fixing and painting of machine 0, fixing and adding of machine 1
    SLMachineScript& m0 = f.machine(0);
    SLMachineScript& m1 = f.machine(1);
    EXPECT_EQ(m0.CurrentFixingArr.size(), 1u);
    EXPECT_EQ(m0.CurrentPaintingArr.size(), 1u);
    EXPECT_EQ(m1.CurrentFixingArr.size(), 1u);
    EXPECT_EQ(m1.CurrentAddingParts.size(), 1u);
    EXPECT_TRUE(m0.waitingArr.empty());
    EXPECT_TRUE(m1.CurrentPaintingArr.empty());
    // Each car reported its stage at once, so the machine works.
    EXPECT_TRUE(m0.AnimatorIsPlaying(0));
    EXPECT_TRUE(m0.AnimatorIsPlaying(1));
    EXPECT_FALSE(m0.AnimatorIsPlaying(2));
    EXPECT_TRUE(m1.AnimatorIsPlaying(0));
    EXPECT_TRUE(m1.AnimatorIsPlaying(2));
    SLCarAnimation* adding = m1.CurrentAddingParts.front().get();
    ASSERT_NE(adding, nullptr);
    EXPECT_EQ(adding->type(), Type::AddingParts);
    EXPECT_EQ(adding->CurrentLine, 1);
    EXPECT_EQ(adding->path.get(), f.routes[1]);
    EXPECT_EQ(adding->gameObject().parent(), &f.cars->gameObject());

    // Later frames ask for none, whatever is built.
    f.machine(1).setPaintingLevel(1);
    f.frames(10);
    EXPECT_EQ(f.built, 4);
}

TEST(DefaultCars, AResumedGameAsksInItsFirstFrame) {
    floortest::Rig f(floortest::MachineFloor(1));
    f.registerIdleCars();
    f.setLevels({2, 0, 0});
    f.gm->setEquipLevel(2);  // before the floor's set-up, as a loaded save would be
    f.frames(1);
    EXPECT_TRUE(f.cars->isLoad);
    f.frames(4);
    EXPECT_EQ(f.built, 1);
    EXPECT_EQ(f.machine(0).CurrentFixingArr.size(), 1u);
}

TEST(UnplacedCopies, AreDestroyedAtOnce) {
    floortest::Rig f(floortest::MachineFloor(1));
    f.registerIdleCars();
    f.frames(1);
    // A kind beyond the car kinds, from the path manager.
    SLCarAnimation* tooFar = f.idleCar("kindBeyond");
    f.cars->LoadRecourseCallBack(&tooFar->gameObject(), SLPathManager::kCarKeyOffset + kCarKinds, {});
    // A default car of a kind below 0.
    SLCarAnimation* below = f.idleCar("kind-1");
    f.cars->CreatDefaultCars(SLPathManager::kCarKeyOffset - 1, &below->gameObject(), {});
    // A default car when every working stage is taken.
    SLCarAnimation* busy = f.idleCar("busy");
    f.machine(0).CurrentFixingArr.push_back(busy);
    SLCarAnimation* spare = f.idleCar("spare");
    f.cars->CreatDefaultCars(SLPathManager::kCarKeyOffset + 2, &spare->gameObject(), {});
    eng::Ref<SLCarAnimation> refs[] = {tooFar, below, spare};
    f.frames(1);
    for (auto& r : refs) EXPECT_FALSE(r);
    EXPECT_EQ(f.machine(0).CurrentFixingArr.size(), 1u);
    EXPECT_TRUE(f.machine(0).waitingArr.empty());

    // Through the real path: only a kind beyond the last is unlocked, so every new car is an unplaced copy.
    f.gm->defaletCarLevel = {{0, 0}, {1, 0}, {2, 0}, {3, 0}, {4, 0}, {5, 0}, {6, 0}, {7, 0}, {kCarKinds, 1}};
    f.setFrequency(0.1f);
    f.frames(600);
    EXPECT_GT(f.built, 0);
    EXPECT_TRUE(f.scene().FindDeep("car") == nullptr);
    EXPECT_TRUE(f.machine(0).waitingArr.empty());
}

TEST(JourneyReports, MoveTheCarThroughItsMachinesListsAndLetTheNextCarGo) {
    floortest::Rig f(floortest::MachineFloor(2));
    f.setLevels({1, 1, 0, 1, 0, 0});
    f.frames(1);
    SLMachineScript& m = f.machine(0);
    SLCarAnimation* a = joinQueue(f);
    joinQueue(f);  // to line 1
    SLCarAnimation* b = joinQueue(f);
    ASSERT_EQ(b->CurrentLine, 0);

    a->setType(Type::waitingEnded);
    EXPECT_FALSE(listed(m.waitingArr, a));
    EXPECT_TRUE(listed(m.CurrentFixingArr, a));
    a->setType(Type::Fixing);
    EXPECT_TRUE(m.AnimatorIsPlaying(0));
    f.frames(10);
    const float t = m.Machines[0]->FixingAnimation->normalizedTime();
    a->setType(Type::Fixing);  // a report every frame does not restart the animation
    EXPECT_EQ(m.Machines[0]->FixingAnimation->normalizedTime(), t);

    // Reports of driving and waiting change nothing.
    for (Type quiet : {Type::GoToFixing, Type::GoToPainting, Type::GoToAdding, Type::GoToJumping, Type::None})
        a->setType(quiet);
    b->setType(Type::waiting);
    EXPECT_TRUE(listed(m.CurrentFixingArr, a));
    EXPECT_EQ(m.waitingArr.size(), 1u);
    EXPECT_TRUE(m.AnimatorIsPlaying(0));

    // The end of fixing lets the first queued car go before the finished car moves on.
    a->setType(Type::FixingEnded);
    EXPECT_FALSE(m.AnimatorIsPlaying(0));
    EXPECT_EQ(b->type(), Type::waitingEnded);
    EXPECT_TRUE(m.waitingArr.empty());
    ASSERT_EQ(m.CurrentFixingArr.size(), 1u);
    EXPECT_EQ(m.CurrentFixingArr[0], b);
    EXPECT_TRUE(listed(m.CurrentPaintingArr, a));

    a->setType(Type::Painting);
    EXPECT_TRUE(m.AnimatorIsPlaying(1));
    a->setType(Type::PaintingEnded);
    EXPECT_FALSE(m.AnimatorIsPlaying(1));
    EXPECT_FALSE(inAnyList(m, a));  // no adding stage on this machine

    eng::Ref<SLCarAnimation> gone = a;
    a->setType(Type::AnimationEnded);
    EXPECT_FALSE(inAnyList(m, a));
    EXPECT_TRUE(a->CarAniamtionCallBack.empty());
    f.frames(1);
    EXPECT_FALSE(gone);

    // A report from a line without a machine is ignored.
    f.cars->CarAnimationCallBackInfo(Type::FixingEnded, 7, b);
    EXPECT_TRUE(listed(m.CurrentFixingArr, b));
}

TEST(JourneyReports, ACarLeavingTheQueueGoesToTheFirstBuiltStage) {
    floortest::Rig f(floortest::MachineFloor(1));
    f.setLevels({0, 0, 2});
    f.frames(1);
    SLMachineScript& m = f.machine(0);
    SLCarAnimation* car = joinQueue(f);
    car->setType(Type::waitingEnded);
    EXPECT_TRUE(listed(m.CurrentAddingParts, car));
    car->setType(Type::AddingParts);
    EXPECT_TRUE(m.AnimatorIsPlaying(2));
    EXPECT_TRUE(m.Machines[1]->AddingAnimation->IsInState("up"));
    car->setType(Type::AddingPartsEnded);
    EXPECT_FALSE(m.AnimatorIsPlaying(2));
    EXPECT_FALSE(inAnyList(m, car));
}

TEST(JourneyReports, TheFixingStopOfAMachineWithoutFixingListsNoCarTwice) {
    floortest::Rig f(floortest::MachineFloor(1));
    f.setLevels({0, 1, 1});
    f.frames(1);
    SLMachineScript& m = f.machine(0);
    SLCarAnimation* car = joinQueue(f);
    car->setType(Type::waitingEnded);
    ASSERT_EQ(m.CurrentPaintingArr.size(), 1u);
    // Every queued car still passes the fixing stop.
    car->setType(Type::Fixing);
    EXPECT_FALSE(m.AnimatorIsPlaying(0));  // no fixing machine to work
    car->setType(Type::FixingEnded);
    EXPECT_EQ(m.CurrentPaintingArr.size(), 1u);
    car->setType(Type::PaintingEnded);
    EXPECT_FALSE(listed(m.CurrentPaintingArr, car));
    EXPECT_TRUE(listed(m.CurrentAddingParts, car));
    car->setType(Type::AnimationEnded);
    EXPECT_FALSE(inAnyList(m, car));
}

}  // namespace
