// The car's journey on a hand-made straight line: queue, go signal, stops, stage timers with taps and
// buffs, the drive out, and the reports in order.
#include <gtest/gtest.h>

#include "tests/floor/FloorTestRig.h"

namespace {

using floortest::CountOf;
using floortest::FirstFrameOf;
using floortest::Folded;
using floortest::Report;
using floortest::Rig;
using T = SLCarAnimationType;

void raiseBuff(GameManager& gm, bool running, DoubleIncomeType kind) {
    gm.isStartDoubleIncome = running;
    gm.incomeType = kind;
    gm.DoubleIncomCallBack();
}

TEST(CarJourney, LoneCarDrivesUpTheQueueLeavesOnItsOwnAndReportsEveryStateInOrder) {
    Rig rig(floortest::JourneyFloor({1, 0, 0}));
    std::vector<Report> log;
    SLCarAnimation* car = rig.spawn(0, &log);
    eng::Ref<SLCarAnimation> ref(car);
    SLMachineScript& m = *rig.lines[0];
    bool leverUpOnLeaving = false;
    car->CarAniamtionCallBack.add([&](SLCarAnimationType t, int32_t, SLCarAnimation*) {
        if (t == T::waitingEnded) leverUpOnLeaving = m.starUpdate;
    });

    rig.engine.Frame();  // set-up: placed on the start, and the first driving step is taken at once
    ASSERT_EQ(log.size(), 1u);
    EXPECT_EQ(log[0].type, T::None);
    EXPECT_EQ(car->transform().localPosition(), rig.routes[0]->PathInfo[0].location);
    EXPECT_FLOAT_EQ(car->halfMoveToWaitSpeed, 4.0f);
    EXPECT_FALSE(car->goodCar->activeSelf());
    // The body is turned round, the root is reset.
    EXPECT_FLOAT_EQ(car->gameObject().child(0)->transform().localEulerAngles().y, 180.0f);

    ASSERT_TRUE(rig.runUntil([&] { return car->type() == T::Fixing; }));
    EXPECT_FALSE(floortest::Contains(m.waitingArr, car));
    EXPECT_TRUE(floortest::Contains(m.CurrentFixingArr, car));
    EXPECT_TRUE(leverUpOnLeaving);
    EXPECT_EQ(car->transform().localPosition(), rig.routes[0]->FixLocation);
    EXPECT_FLOAT_EQ(car->realTime, 3.01f);  // leaving on its own sets the speed row's duration

    ASSERT_TRUE(rig.runUntil([&] { return !ref; }));
    EXPECT_EQ(Folded(log), (std::vector<T>{T::None, T::waiting, T::GoToFixing, T::waitingEnded, T::Fixing,
                                           T::FixingEnded, T::GoToJumping, T::AnimationEnded}));
    EXPECT_EQ(CountOf(log, T::None), 1);
    // At the head: one waiting report, then the fixing stop is free the same frame.
    EXPECT_EQ(CountOf(log, T::waiting), 1);
    EXPECT_EQ(FirstFrameOf(log, T::waiting), FirstFrameOf(log, T::waitingEnded));
    // 3.01 s of stage at 60 frames a second: 181 frames (180.6 rounded up).
    EXPECT_EQ(FirstFrameOf(log, T::FixingEnded) - FirstFrameOf(log, T::Fixing), 181);
    EXPECT_TRUE(m.CurrentFixingArr.empty());
    EXPECT_TRUE(m.waitingArr.empty());
}

TEST(CarJourney, QueuedCarsTakeTheirSlotsMoveUpAndLeaveOnTheGoSignal) {
    Rig rig(floortest::JourneyFloor({1, 0, 0}));
    std::vector<Report> a, b, c;
    SLCarAnimation* carA = rig.spawn(0, &a);
    SLCarAnimation* carB = rig.spawn(1, &b);
    SLCarAnimation* carC = rig.spawn(2, &c);
    const SLPathCompoent& route = *rig.routes[0];
    EXPECT_EQ(carB->CurrentWaitingPosition, (eng::Vec3{3, 5, 0}));
    EXPECT_EQ(carC->CurrentWaitingPosition, (eng::Vec3{2, 5, 0}));

    ASSERT_TRUE(rig.runUntil([&] { return carA->type() == T::Fixing; }));
    // B reached its slot behind the head and said so once; C the same.
    EXPECT_EQ(Folded(b), (std::vector<T>{T::None, T::waiting}));
    EXPECT_EQ(Folded(c), (std::vector<T>{T::None, T::waiting}));
    // B moves up to the head and stands there reporting waiting each frame while A is fixed.
    ASSERT_TRUE(
        rig.runUntil([&] { return carB->transform().localPosition() == route.WaitingEndedLocation; }));
    const size_t before = b.size();
    rig.frames(10);
    EXPECT_EQ(b.size(), before + 10);
    for (size_t i = before; i < b.size(); ++i) EXPECT_EQ(b[i].type, T::waiting);
    ASSERT_TRUE(rig.runUntil([&] { return carC->transform().localPosition() == eng::Vec3{3, 5, 0}; }));
    EXPECT_EQ(rig.lines[0]->waitingArr.size(), 2u);

    // A's fixing ends: in that frame B gets the go signal and enters the fixing list.
    ASSERT_TRUE(rig.runUntil([&] { return carB->type() == T::GoToFixing; }));
    EXPECT_EQ(FirstFrameOf(b, T::waitingEnded), FirstFrameOf(a, T::FixingEnded));
    EXPECT_TRUE(floortest::Contains(rig.lines[0]->CurrentFixingArr, carB));
    EXPECT_FALSE(floortest::Contains(rig.lines[0]->CurrentFixingArr, carA));
    // B left on the signal and keeps its set-up duration: 3.01 s is 181 frames (180.6 rounded up).
    EXPECT_FLOAT_EQ(carB->realTime, 3.01f);
    ASSERT_TRUE(rig.runUntil([&] { return carB->type() == T::GoToJumping; }));
    EXPECT_EQ(FirstFrameOf(b, T::FixingEnded) - FirstFrameOf(b, T::Fixing), 181);

    // C: slot, slot again after moving up (no report on the way), the head, the signal.
    EXPECT_EQ(FirstFrameOf(c, T::waitingEnded), FirstFrameOf(b, T::FixingEnded));
    EXPECT_EQ(Folded(c), (std::vector<T>{T::None, T::waiting, T::waitingEnded, T::GoToFixing}));
    EXPECT_EQ(Folded(b), (std::vector<T>{T::None, T::waiting, T::waitingEnded, T::GoToFixing, T::Fixing,
                                         T::FixingEnded, T::GoToJumping}));
}

TEST(CarJourney, GoSignalDoesNothingUnlessTheCarIsWaiting) {
    Rig rig(floortest::JourneyFloor({1, 0, 0}));
    std::vector<Report> log;
    SLCarAnimation* car = rig.spawn(0, &log);
    rig.engine.Frame();
    ASSERT_EQ(car->type(), T::None);  // on its first drive to the head
    car->StarAniamtion();
    EXPECT_EQ(car->type(), T::None);
    EXPECT_EQ(log.size(), 1u);
    EXPECT_FALSE(rig.lines[0]->starUpdate);

    ASSERT_TRUE(rig.runUntil([&] { return car->type() == T::Fixing; }));
    const size_t n = log.size();
    car->StarAniamtion();
    EXPECT_EQ(log.size(), n);
    EXPECT_TRUE(car->IsRoutineRunning("Fixing"));
    EXPECT_FALSE(car->IsRoutineRunning("GotoFixing"));
}

TEST(CarJourney, FullMachineVisitsEveryStopInOrderAndEveryStageTakesTheSpeedRowsTime) {
    // The speed row's time, and the frames each stage takes with it (a whole number of frames is the strict
    // comparison's tie, so one more is also right).
    struct Case {
        float speedTime;
        int64_t frames;
    };
    for (const Case& c : {Case{5.0f, 300}, Case{3.01f, 181}, Case{1.0f, 60}}) {
        Rig rig(floortest::JourneyFloor({1, 1, 1}, c.speedTime));
        std::vector<Report> log;
        SLCarAnimation* car = rig.spawn(0, &log);
        eng::Ref<SLCarAnimation> ref(car);
        ASSERT_TRUE(rig.runUntil([&] { return !ref; }, 6000)) << c.speedTime;
        for (auto [start, end] :
             {std::pair{T::Fixing, T::FixingEnded}, std::pair{T::Painting, T::PaintingEnded},
              std::pair{T::AddingParts, T::AddingPartsEnded}}) {
            const int64_t frames = FirstFrameOf(log, end) - FirstFrameOf(log, start);
            EXPECT_TRUE(frames == c.frames || frames == c.frames + 1)
                << c.speedTime << " s, " << SLCarAnimationTypeName(start) << ": " << frames;
        }
    }
    Rig rig(floortest::JourneyFloor({1, 1, 1}));
    std::vector<Report> log;
    SLCarAnimation* car = rig.spawn(0, &log);
    eng::Ref<SLCarAnimation> ref(car);
    const SLPathCompoent& route = *rig.routes[0];
    ASSERT_TRUE(rig.runUntil([&] { return car->type() == T::Painting; }));
    EXPECT_EQ(car->transform().localPosition(), route.SprayPaintingLoacation);
    EXPECT_TRUE(floortest::Contains(rig.lines[0]->CurrentPaintingArr, car));
    ASSERT_TRUE(rig.runUntil([&] { return car->type() == T::AddingParts; }));
    EXPECT_EQ(car->transform().localPosition(), route.AccessoryLocation);
    ASSERT_TRUE(rig.runUntil([&] { return !ref; }));
    EXPECT_EQ(Folded(log),
              (std::vector<T>{T::None, T::waiting, T::GoToFixing, T::waitingEnded, T::Fixing, T::FixingEnded,
                              T::GoToPainting, T::Painting, T::PaintingEnded, T::GoToAdding, T::AddingParts,
                              T::AddingPartsEnded, T::GoToJumping, T::AnimationEnded}));
    for (SLMachineScript* m : rig.lines) {
        EXPECT_TRUE(m->CurrentFixingArr.empty());
        EXPECT_TRUE(m->CurrentPaintingArr.empty());
        EXPECT_TRUE(m->CurrentAddingParts.empty());
    }
}

TEST(CarJourney, SkippedStagesAreDrivenThroughAsOrdinaryPoints) {
    // Painting not built, adding parts built: fixing hands straight over to the adding-parts approach.
    Rig rig(floortest::JourneyFloor({1, 0, 1}));
    std::vector<Report> log;
    SLCarAnimation* car = rig.spawn(0, &log);
    eng::Ref<SLCarAnimation> ref(car);
    ASSERT_TRUE(rig.runUntil([&] { return !ref; }));
    EXPECT_EQ(Folded(log), (std::vector<T>{T::None, T::waiting, T::GoToFixing, T::waitingEnded, T::Fixing,
                                           T::FixingEnded, T::GoToAdding, T::AddingParts, T::AddingPartsEnded,
                                           T::GoToJumping, T::AnimationEnded}));
}

TEST(CarJourney, DefaultCarsStartOnTheirStopWithTheTableDuration) {
    struct Case {
        T stage;
        const char* stop;
        bool good;
    };
    for (const Case& c : {Case{T::Fixing, "fix", false}, Case{T::Painting, "paint", true},
                          Case{T::AddingParts, "add", true}}) {
        Rig rig(floortest::JourneyFloor({1, 1, 1}));
        std::vector<Report> log;
        SLCarAnimation* car = rig.placeInto(0, c.stage, &log);
        rig.engine.Frame();  // set-up
        const int64_t setUp = rig.frame();
        const SLPathCompoent& route = *rig.routes[0];
        const eng::Vec3 stop = c.stage == T::Fixing     ? route.FixLocation
                               : c.stage == T::Painting ? route.SprayPaintingLoacation
                                                        : route.AccessoryLocation;
        EXPECT_EQ(car->transform().localPosition(), stop) << c.stop;
        EXPECT_EQ(car->goodCar->activeSelf(), c.good) << c.stop;
        EXPECT_EQ(car->badCar->activeSelf(), !c.good) << c.stop;
        if (c.stage == T::Painting) {
            EXPECT_TRUE(car->Painting[0]->activeSelf());
        }
        if (c.stage == T::AddingParts) {
            EXPECT_FALSE(car->Painting[0]->activeSelf());  // a colour, never the plain look
        }
        EXPECT_EQ(route.PathInfo[size_t(car->MoveToLocation)].location, stop) << c.stop;
        EXPECT_EQ(CountOf(log, T::None), 0) << c.stop;

        const T ended = c.stage == T::Fixing     ? T::FixingEnded
                        : c.stage == T::Painting ? T::PaintingEnded
                                                 : T::AddingPartsEnded;
        ASSERT_TRUE(rig.runUntil([&] { return FirstFrameOf(log, ended) >= 0; })) << c.stop;
        // speedTime 3.01 s: 181 frames.
        EXPECT_EQ(FirstFrameOf(log, ended) - FirstFrameOf(log, c.stage, setUp), 181) << c.stop;
    }
}

TEST(CarJourney, TapsShortenTheRunningStageAndSpeedTheCarUp) {
    Rig rig(floortest::JourneyFloor({1, 0, 0}));
    std::vector<Report> log;
    SLCarAnimation* car = rig.placeInto(0, T::Fixing, &log);
    rig.engine.Frame();  // set-up
    const int64_t setUp = rig.frame();
    EXPECT_FLOAT_EQ(car->moveingToWaitSpeed, 2.0f);
    rig.frames(30);
    rig.touch->ScreenDidTouch();
    EXPECT_FLOAT_EQ(car->moveingToWaitSpeed, 4.0f);
    rig.gm->TouchScreenEvent();  // the tutorial raises it directly
    EXPECT_FLOAT_EQ(car->moveingToWaitSpeed, 4.0f);
    EXPECT_FLOAT_EQ(car->realTime, 3.01f - 2 * 0.33333334f);
    ASSERT_TRUE(rig.runUntil([&] { return FirstFrameOf(log, T::FixingEnded) >= 0; }));
    // 2.3433 s: 141 frames (140.6 rounded up).
    EXPECT_EQ(FirstFrameOf(log, T::FixingEnded) - FirstFrameOf(log, T::Fixing, setUp), 141);

    // Outside a stage a tap only speeds up.
    car->moveingToWaitSpeed = 2;
    const float rt = car->realTime;
    ASSERT_EQ(car->type(), T::GoToJumping);
    rig.touch->ScreenDidTouch();
    EXPECT_FLOAT_EQ(car->realTime, rt);
    EXPECT_FLOAT_EQ(car->moveingToWaitSpeed, 4.0f);
}

TEST(CarJourney, EnoughTapsEndTheStageOnItsNextFrame) {
    Rig rig(floortest::JourneyFloor({1, 0, 0}));
    std::vector<Report> log;
    SLCarAnimation* car = rig.placeInto(0, T::Fixing, &log);
    rig.frames(3);
    for (int i = 0; i < 10; ++i) rig.touch->ScreenDidTouch();
    EXPECT_LT(car->realTime, 0.0f);
    const int64_t tappedAt = rig.frame();
    rig.engine.Frame();
    EXPECT_EQ(FirstFrameOf(log, T::FixingEnded), tappedAt + 1);
}

TEST(CarJourney, TapsChangeNothingDuringASpeedBuff) {
    Rig rig(floortest::JourneyFloor({1, 0, 0}));
    SLCarAnimation* car = rig.placeInto(0, T::Fixing);
    rig.frames(2);
    raiseBuff(*rig.gm, true, DoubleIncomeType::speed);
    EXPECT_FLOAT_EQ(car->realTime, 1.505f);  // half the speed row's 3.01 s
    EXPECT_FLOAT_EQ(car->moveingToWaitSpeed, 4.0f);
    car->moveingToWaitSpeed = 3;  // so a tap would show
    rig.touch->ScreenDidTouch();
    EXPECT_FLOAT_EQ(car->realTime, 1.505f);
    EXPECT_FLOAT_EQ(car->moveingToWaitSpeed, 3.0f);
}

TEST(CarJourney, BuffChangesSetDurationAndSpeed) {
    // A speed buff cuts a stage that has already run longer than half the row's time at its next frame.
    {
        Rig rig(floortest::JourneyFloor({1, 0, 0}));
        std::vector<Report> log;
        SLCarAnimation* car = rig.placeInto(0, T::Fixing, &log);
        rig.frames(160);  // 2.65 s into the 3.01 s stage
        ASSERT_EQ(car->type(), T::Fixing);
        raiseBuff(*rig.gm, true, DoubleIncomeType::speed);
        const int64_t at = rig.frame();
        rig.engine.Frame();
        EXPECT_EQ(FirstFrameOf(log, T::FixingEnded), at + 1);
        // The stages that follow while the buff runs take half the row's time too.
        EXPECT_FLOAT_EQ(car->realTime, 1.505f);
    }
    // A car that comes while a speed buff runs drives fast and takes half the row's time at every stage.
    {
        Rig rig(floortest::JourneyFloor({1, 1, 1}));
        raiseBuff(*rig.gm, true, DoubleIncomeType::speed);
        std::vector<Report> log;
        SLCarAnimation* car = rig.spawn(0, &log);
        eng::Ref<SLCarAnimation> ref(car);
        rig.engine.Frame();  // set-up
        EXPECT_FLOAT_EQ(car->moveingToWaitSpeed, car->halfMoveToWaitSpeed);
        ASSERT_TRUE(rig.runUntil([&] { return !ref; }, 6000));
        for (auto [start, end] :
             {std::pair{T::Fixing, T::FixingEnded}, std::pair{T::Painting, T::PaintingEnded},
              std::pair{T::AddingParts, T::AddingPartsEnded}}) {
            const int64_t frames = FirstFrameOf(log, end) - FirstFrameOf(log, start);
            EXPECT_TRUE(frames == 91 || frames == 92) << SLCarAnimationTypeName(start) << ": " << frames;
        }
    }
    // Any other buff change slows a car to 1 unit a frame and gives it the row's time from its stage's start.
    for (auto kind : {DoubleIncomeType::coin, DoubleIncomeType::exp, DoubleIncomeType::none}) {
        Rig rig(floortest::JourneyFloor({1, 0, 0}));
        std::vector<Report> log;
        SLCarAnimation* car = rig.placeInto(0, T::Fixing, &log);
        rig.engine.Frame();  // set-up
        const int64_t setUp = rig.frame();
        rig.frames(59);
        car->realTime = 9;  // as an earlier buff may have left it
        raiseBuff(*rig.gm, kind != DoubleIncomeType::none, kind);
        EXPECT_FLOAT_EQ(car->moveingToWaitSpeed, 1.0f);
        EXPECT_FLOAT_EQ(car->realTime, 3.01f);
        ASSERT_TRUE(rig.runUntil([&] { return FirstFrameOf(log, T::FixingEnded) >= 0; }));
        EXPECT_EQ(FirstFrameOf(log, T::FixingEnded) - FirstFrameOf(log, T::Fixing, setUp), 181);
    }
    // A car already at speed 1 is left alone.
    {
        Rig rig(floortest::JourneyFloor({1, 0, 0}));
        SLCarAnimation* car = rig.placeInto(0, T::Fixing);
        rig.engine.Frame();
        car->moveingToWaitSpeed = 1.005f;
        raiseBuff(*rig.gm, true, DoubleIncomeType::coin);
        EXPECT_FLOAT_EQ(car->moveingToWaitSpeed, 1.005f);
        EXPECT_FLOAT_EQ(car->realTime, 3.01f);
    }
}

TEST(CarJourney, DrivingStepIsPerFrameAndTakesThePointsRotation) {
    Rig rig(floortest::JourneyFloor({1, 0, 0}));
    SLCarAnimation* car = rig.placeInto(0, T::Fixing);
    rig.engine.Frame();
    car->StopAllCoroutines();
    car->transform().setLocalPosition({0, 0, 0});
    PathInfoModel p{{3, 4, 0}, {10, 20, 30}};
    car->MoveTowardsWithSpeed(2, p);
    EXPECT_NEAR(car->transform().localPosition().x, 1.2f, 1e-6f);
    EXPECT_NEAR(car->transform().localPosition().y, 1.6f, 1e-6f);
    EXPECT_EQ(car->transform().localEulerAngles(), (eng::Vec3{10, 20, 30}));
    car->MoveTowardsWithSpeed(3, p);  // within reach: lands on the point
    EXPECT_EQ(car->transform().localPosition(), p.location);
}

TEST(CarJourney, RemovedCarLeavesTheTapAndBuffLists) {
    Rig rig(floortest::JourneyFloor({1, 0, 0}));
    SLCarAnimation* car = rig.spawn(0);
    rig.engine.Frame();
    EXPECT_EQ(rig.gm->TouchScreenEvent.size(), 1u);
    EXPECT_EQ(rig.gm->DoubleIncomCallBack.size(), 1u);
    eng::Destroy(&car->gameObject());
    rig.engine.Frame();
    EXPECT_EQ(rig.gm->TouchScreenEvent.size(), 0u);
    EXPECT_EQ(rig.gm->DoubleIncomCallBack.size(), 0u);
    rig.touch->ScreenDidTouch();  // nobody left to call
}

TEST(CarJourney, HeadWithoutFreeStopWaitsForTheSignalEvenWhenTheStopFreesLater) {
    // Another car holds the fixing list when ours arrives; ours must not leave on its own once the list
    // empties without a go signal.
    Rig rig(floortest::JourneyFloor({1, 0, 0}));
    SLCarAnimation* holder = rig.placeInto(0, T::Fixing);
    std::vector<Report> log;
    SLCarAnimation* car = rig.spawn(0, &log);
    ASSERT_TRUE(rig.runUntil([&] {
        return car->type() == T::waiting &&
               car->transform().localPosition() == rig.routes[0]->WaitingEndedLocation;
    }));
    rig.lines[0]->CurrentFixingArr.clear();  // freed behind the car's back
    rig.frames(20);
    EXPECT_EQ(car->type(), T::waiting);
    EXPECT_TRUE(car->IsRoutineRunning("GotoWaiting"));
    car->StarAniamtion();
    EXPECT_EQ(car->type(), T::GoToFixing);
    EXPECT_FALSE(car->IsRoutineRunning("GotoWaiting"));
    (void)holder;
}

TEST(CarJourney, ACarJoiningAsTheHeadLeavesTakesTheFreedSlotAndDrivesThrough) {
    // The head car leaves in the frame a new car joins: the newcomer's slot is already out of date before
    // its set-up. It must still drive the queue once, not twice, and come out at the end.
    Rig rig(floortest::JourneyFloor({1, 0, 0}));
    SLCarAnimation* holder = rig.placeInto(0, T::Fixing);
    SLCarAnimation* head = rig.spawn(0);
    ASSERT_TRUE(rig.runUntil([&] {
        return head->type() == T::waiting &&
               head->transform().localPosition() == rig.routes[0]->WaitingEndedLocation;
    }));
    std::vector<Report> log;
    SLCarAnimation* late = rig.spawn(1, &log);
    eng::Ref<SLCarAnimation> lateRef(late);
    EXPECT_EQ(late->CurrentWaitingPosition, (eng::Vec3{3, 5, 0}));
    holder->realTime = -1;  // the holder's stage is over on its next step: the head car goes in that frame
    rig.lines[0]->CurrentFixingArr.clear();
    head->StarAniamtion();
    ASSERT_EQ(head->type(), T::GoToFixing);
    // Moved up before its set-up, so set-up sends it straight to the head.
    EXPECT_EQ(late->CurrentWaitingPosition, rig.routes[0]->WaitingEndedLocation);
    rig.engine.Frame();
    EXPECT_EQ(Folded(log), (std::vector<T>{T::None}));
    ASSERT_TRUE(rig.runUntil([&] { return !lateRef; }, 6000)) << SLCarAnimationTypeName(late->type());
    EXPECT_EQ(Folded(log), (std::vector<T>{T::None, T::waiting, T::waitingEnded, T::GoToFixing, T::Fixing,
                                           T::FixingEnded, T::GoToJumping, T::AnimationEnded}));
}

TEST(CarJourney, StartingAPhaseByNameReplacesTheCopyThatRuns) {
    Rig rig(floortest::JourneyFloor({1, 0, 0}));
    SLCarAnimation* car = rig.spawn(0);
    rig.engine.Frame();
    const size_t running = rig.scene().routineCount();
    ASSERT_TRUE(car->IsRoutineRunning("GotoWaiting"));
    for (int i = 0; i < 3; ++i) car->StartRoutine("GotoWaiting");
    EXPECT_EQ(rig.scene().routineCount(), running);
}

TEST(CarJourney, ACarWaitsOnThePointBeforeAStopAnotherCarHolds) {
    // Painting is held by a long stage. The car that finishes fixing stays on the fixing stop, and the next
    // car, let go from the queue head, stays on the head: nobody drives into a stop that is taken.
    Rig rig(floortest::JourneyFloor({1, 1, 0}, 1.0f));
    const SLPathCompoent& route = *rig.routes[0];
    SLCarAnimation* painter = rig.placeInto(0, T::Painting);
    rig.engine.Frame();
    painter->realTime = 1e6f;
    SLCarAnimation* first = rig.spawn(0);
    SLCarAnimation* second = rig.spawn(1);
    ASSERT_TRUE(rig.runUntil([&] { return first->type() == T::GoToPainting; }));
    ASSERT_TRUE(rig.runUntil([&] { return second->type() == T::GoToFixing; }));
    rig.frames(120);
    EXPECT_EQ(first->type(), T::GoToPainting);
    EXPECT_EQ(first->transform().localPosition(), route.FixLocation);
    EXPECT_EQ(second->transform().localPosition(), route.WaitingEndedLocation);

    // The painter leaves: each car moves up one stop, and in turn.
    painter->realTime = -1;
    ASSERT_TRUE(rig.runUntil([&] { return first->type() == T::Painting; }));
    EXPECT_EQ(first->transform().localPosition(), route.SprayPaintingLoacation);
    ASSERT_TRUE(rig.runUntil([&] { return second->type() == T::Fixing; }));
    EXPECT_EQ(second->transform().localPosition(), route.FixLocation);
}

// Spacing on a line. The test routes are laid out ten times longer than the rig's, with a car's spacing
// of 8 units (less than the 10 between queue slots), so that cars meet at the speed of 2 units a frame.
constexpr float kSpacing = 8.0f;

void layOut(SLPathCompoent& r, std::vector<eng::Vec3> points, eng::Vec3 start, eng::Vec3 head, eng::Vec3 fix,
            eng::Vec3 paint, eng::Vec3 add, eng::Vec3 speedUp) {
    r.PathInfo.clear();
    for (eng::Vec3 p : points) r.PathInfo.push_back({p, floortest::kTurnedAboutZ});
    r.StartLoacation = start;
    r.WaitingEndedLocation = head;
    r.FixLocation = fix;
    r.SprayPaintingLoacation = paint;
    r.AccessoryLocation = add;
    r.SpeedUpLocation = speedUp;
    r.carSpacing = kSpacing;
    r.MarkChanged();
}

// The rig's straight lane at y = 5, stretched: slots at x 10, 20, 30, the head at 40, the stops at 60, 80
// and 100, the speed-up point at 120 and the end at 140.
void layOutLongLane(SLPathCompoent& r) {
    std::vector<eng::Vec3> points;
    for (float x : {1.f, 2.f, 3.f, 4.f, 4.f, 6.f, 6.f, 8.f, 8.f, 10.f, 10.f, 12.f, 14.f})
        points.push_back({10 * x, 5, 0});
    layOut(r, points, {5, 5, 0}, {40, 5, 0}, {60, 5, 0}, {80, 5, 0}, {100, 5, 0}, {120, 5, 0});
}

std::vector<SLCarAnimation*> onFloor(const std::vector<eng::Ref<SLCarAnimation>>& cars) {
    std::vector<SLCarAnimation*> out;
    for (const auto& r : cars)
        if (SLCarAnimation* c = r.get(); c && c->onFloor()) out.push_back(c);
    return out;
}

// Lets a new car come once the spawn point is clear (the spawner's rule), and runs its first frame.
SLCarAnimation* spawnWhenClear(Rig& rig) {
    EXPECT_TRUE(rig.runUntil([] { return SLCarsControll::LineHasRoom(0); }, 200));
    SLCarAnimation* car = rig.spawn(0);
    rig.engine.Frame();
    return car;
}

TEST(LineOrder, FollowsTheCarsAlongTheRouteAsTheyJoinAtStopsAndOneIsRemovedMidway) {
    Rig rig(floortest::JourneyFloor({1, 1, 1}, 1.0f));
    layOutLongLane(*rig.routes[0]);
    auto order = [&] { return onFloor(rig.cars->LineInOrder(0)); };
    // Every frame: the line's cars listed furthest first (x grows along this route), each where it
    // believes it is, and no two closer than the spacing.
    auto check = [&] {
        const std::vector<SLCarAnimation*> cars = order();
        for (size_t i = 0; i < cars.size(); ++i) {
            EXPECT_TRUE(rig.cars->KeepsInOrder(*cars[i])) << "frame " << rig.frame();
            if (i + 1 < cars.size()) {
                EXPECT_GE(cars[i]->transform().localPosition().x, cars[i + 1]->transform().localPosition().x)
                    << "frame " << rig.frame();
            }
            for (size_t j = i + 1; j < cars.size(); ++j)
                EXPECT_GE(
                    eng::distance(cars[i]->transform().localPosition(), cars[j]->transform().localPosition()),
                    kSpacing - 1e-3f)
                    << "frame " << rig.frame();
        }
        return !::testing::Test::HasFailure();
    };

    // Three cars queue up first; two default cars then join further on, at the painting and adding stops.
    std::vector<eng::Ref<SLCarAnimation>> queued;
    for (int i = 0; i < 3; ++i) queued.emplace_back(spawnWhenClear(rig));
    SLCarAnimation* painter = rig.placeInto(0, T::Painting);
    SLCarAnimation* adder = rig.placeInto(0, T::AddingParts);
    rig.engine.Frame();
    painter->realTime = 1e6f;
    adder->realTime = 1e6f;
    ASSERT_EQ(order().size(), 5u);
    EXPECT_EQ(order()[0], adder);
    EXPECT_EQ(order()[1], painter);
    for (int i = 0; i < 300 && check(); ++i) rig.engine.Frame();
    ASSERT_TRUE(queued[0]);
    EXPECT_EQ(queued[0]->type(), T::GoToPainting);  // done fixing, the painting stop is held

    // The painter is removed in the middle of the line: it holds nothing any more, and the car behind it
    // takes the painting stop.
    eng::Destroy(&painter->gameObject());
    ASSERT_TRUE(rig.runUntil([&] { return !check() || queued[0]->type() == T::Painting; }, 600));
    ASSERT_TRUE(check());
    adder->realTime = -1;
    ASSERT_TRUE(rig.runUntil(
        [&] {
            return !check() || std::none_of(queued.begin(), queued.end(), [](auto& c) { return bool(c); });
        },
        3000));
    EXPECT_TRUE(order().empty());
}

TEST(LineOrder, ACarKeepsItsDistanceToAnExitRoadThatComesBackBesideItsLane) {
    // The lane runs along y = 5 to the fixing stop; the route turns round and comes back along y = 11 past
    // the painting and adding stops. A car standing on the adding stop is far ahead along the route but
    // only 6 units from the lane: a queued car passing it halts a spacing short of it.
    Rig rig(floortest::JourneyFloor({1, 1, 1}, 1.0f));
    layOut(*rig.routes[0],
           {{10, 5, 0},
            {20, 5, 0},
            {30, 5, 0},
            {40, 5, 0},
            {40, 5, 0},
            {60, 5, 0},
            {60, 5, 0},
            {70, 5, 0},
            {70, 11, 0},
            {60, 11, 0},
            {60, 11, 0},
            {20, 11, 0},
            {20, 11, 0},
            {10, 11, 0},
            {0, 11, 0}},
           {5, 5, 0}, {40, 5, 0}, {60, 5, 0}, {60, 11, 0}, {20, 11, 0}, {10, 11, 0});
    ASSERT_FALSE(rig.routes[0]->RunsStraightAhead());
    SLCarAnimation* painter = rig.placeInto(0, T::Painting);
    SLCarAnimation* adder = rig.placeInto(0, T::AddingParts);
    rig.engine.Frame();
    adder->realTime = 1e6f;
    SLCarAnimation* car = spawnWhenClear(rig);
    float closest = 1e9f;
    for (int i = 0; i < 120; ++i) {
        rig.engine.Frame();
        closest = std::min(
            closest, eng::distance(car->transform().localPosition(), adder->transform().localPosition()));
    }
    EXPECT_GE(closest, kSpacing - 1e-3f);
    EXPECT_GT(car->transform().localPosition().x, 12.0f);  // it drove up to the car beside the lane
    EXPECT_LT(car->transform().localPosition().x, 15.0f);
    ASSERT_TRUE(painter);

    adder->realTime = -1;
    ASSERT_TRUE(rig.runUntil([&] { return car->type() == T::Fixing; }, 2000));
}

TEST(LineOrder, ARouteLaidOutAnewUnderItsCarsGivesTheQueueItsNewSlots) {
    Rig rig(floortest::JourneyFloor({1, 0, 0}));
    SLCarAnimation* first = rig.spawn(0);
    SLCarAnimation* second = rig.spawn(1);
    SLCarAnimation* third = rig.spawn(2);
    ASSERT_TRUE(rig.runUntil([&] { return first->type() == T::Fixing && third->type() == T::waiting; }));
    ASSERT_EQ(third->CurrentWaitingPosition, (eng::Vec3{3, 5, 0}));

    // The queue's points move over by one, in place.
    SLPathCompoent& route = *rig.routes[0];
    for (size_t i = 0; i < 3; ++i) route.PathInfo[i].location.y += 1;
    route.MarkChanged();
    rig.engine.Frame();
    EXPECT_EQ(second->CurrentWaitingPosition, route.WaitingEndedLocation);
    EXPECT_EQ(third->CurrentWaitingPosition, (eng::Vec3{3, 6, 0}));
}

}  // namespace
