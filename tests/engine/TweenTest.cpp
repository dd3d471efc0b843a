/*
 * Checks the easing curves and the tween system of the engine against values worked out by hand.
 * The easing tests call the curve functions directly. The tween tests build an engine fixture,
 * start tweens through its tween system and step it a chosen number of frames, so every expected
 * value is a count of 1/60 s frames divided by the tween's duration. Between steps they read the
 * transform, or the local variable a setter writes, and the counters that completion callbacks
 * raise. Those callbacks capture locals by reference, so the locals must outlive the frames that
 * may run them.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "engine/Object.h"
#include "engine/Scene.h"
#include "engine/Tween.h"
#include "tests/engine/TestPlatform.h"

namespace {

using eng::Ease;
using eng::Vec2;
using eng::Vec3;
using test::EngineFixture;

// Kept by hand: an ease missing here is skipped by the end-value and name checks without any
// failure.
const std::vector<Ease> kAllEases = {
    Ease::Linear,   Ease::InQuad,     Ease::OutQuad,   Ease::InOutQuad, Ease::InCubic,
    Ease::OutCubic, Ease::InOutCubic, Ease::InQuint,   Ease::OutQuint,  Ease::InOutQuint,
    Ease::InBack,   Ease::OutBack,    Ease::InOutBack, Ease::OutBounce, Ease::InOutSine,
};

// A tolerance of 0 is allowed and demands equality, since EXPECT_NEAR accepts a difference equal
// to the bound.
void expectNear(Vec3 a, Vec3 b, float tol = 1e-4f) {
    EXPECT_NEAR(a.x, b.x, tol);
    EXPECT_NEAR(a.y, b.y, tol);
    EXPECT_NEAR(a.z, b.z, tol);
}

TEST(Easing, EveryEaseStartsAtZeroEndsAtOneAndHasAName) {
    for (Ease e : kAllEases) {
        SCOPED_TRACE(std::string(eng::EaseName(e)));
        // The ends are compared exactly, not nearly, so a formula that reaches 1 with a rounding
        // error fails here.
        EXPECT_EQ(eng::EaseValue(e, 0.0f), 0.0f);
        EXPECT_EQ(eng::EaseValue(e, 1.0f), 1.0f);
        EXPECT_EQ(eng::EaseValue(e, -0.5f), 0.0f);  // clamped
        EXPECT_EQ(eng::EaseValue(e, 1.5f), 1.0f);
        EXPECT_EQ(eng::EaseFromName(eng::EaseName(e)), e);
        // Close to the ends the curve is close to the end values (no jumps).
        EXPECT_NEAR(eng::EaseValue(e, 1e-4f), 0.0f, 2e-3f);
        // The bound leaves room for steep ends: the quintic has slope 5 there, so a step of 1e-4
        // moves it by about 5e-4, well below 2e-3.
        EXPECT_NEAR(eng::EaseValue(e, 1.0f - 1e-4f), 1.0f, 2e-3f);
    }
    // An unknown name has to give an empty result rather than fall back to some ease.
    EXPECT_FALSE(eng::EaseFromName("Elastic"));
}

TEST(Easing, ShapesOfTheCurves) {
    struct Case {
        Ease ease;
        float t;
        float value;
    };
    // Reference values of the usual formulas.
    const Case cases[] = {
        {Ease::Linear, 0.25f, 0.25f},       {Ease::InQuad, 0.5f, 0.25f},
        {Ease::OutQuad, 0.5f, 0.75f},       {Ease::InOutQuad, 0.25f, 0.125f},
        {Ease::InCubic, 0.5f, 0.125f},      {Ease::OutCubic, 0.5f, 0.875f},
        {Ease::InOutCubic, 0.25f, 0.0625f}, {Ease::InQuint, 0.5f, 0.03125f},
        {Ease::OutQuint, 0.5f, 0.96875f},   {Ease::InOutQuint, 0.25f, 0.015625f},
        {Ease::InOutSine, 0.5f, 0.5f},      {Ease::OutBounce, 0.5f, 0.765625f},
        {Ease::InBack, 0.5f, -0.0876975f},  {Ease::OutBack, 0.5f, 1.0876975f},
        {Ease::InOutBack, 0.5f, 0.5f},
    };
    // Two of the values traced: in-out-quint at 0.25 is 16 * 0.25^5 = 0.015625, and in-back at 0.5
    // is 2.70158 * 0.125 - 1.70158 * 0.25 = -0.0876975.
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(eng::EaseName(c.ease)));
        EXPECT_NEAR(eng::EaseValue(c.ease, c.t), c.value, 1e-5f);
    }
    // In-out curves are point-symmetric about the middle.
    for (Ease e : {Ease::InOutQuad, Ease::InOutCubic, Ease::InOutQuint, Ease::InOutBack, Ease::InOutSine})
        for (float t : {0.1f, 0.2f, 0.35f})
            EXPECT_NEAR(eng::EaseValue(e, t) + eng::EaseValue(e, 1.0f - t), 1.0f, 1e-5f) << eng::EaseName(e);
    // In-out-back dips below 0 early and overshoots 1 late; in-out-quint does neither.
    float lo = 1, hi = 0, quintLo = 1, quintHi = 0;
    for (int i = 0; i <= 100; ++i) {
        float t = float(i) / 100.0f;
        lo = std::min(lo, eng::EaseValue(Ease::InOutBack, t));
        hi = std::max(hi, eng::EaseValue(Ease::InOutBack, t));
        quintLo = std::min(quintLo, eng::EaseValue(Ease::InOutQuint, t));
        quintHi = std::max(quintHi, eng::EaseValue(Ease::InOutQuint, t));
    }
    // The true extremes are about -0.1 and 1.1, near t = 0.24 and 0.76. The bounds stop short of
    // them because the samples, 0.01 apart, may miss the exact peak.
    EXPECT_LT(lo, -0.09f);
    EXPECT_GT(hi, 1.09f);
    EXPECT_EQ(quintLo, 0.0f);
    EXPECT_EQ(quintHi, 1.0f);
    // Moves started without SetEase depend on this default, so changing it alters their motion.
    EXPECT_EQ(eng::kDefaultEase, Ease::OutQuad);
}

TEST(Tween, MoveLandsExactlyOnTheTargetAndCompletesOnce) {
    EngineFixture f;
    auto* obj = f.scene().CreateObject("car");
    obj->transform().setPosition({1, 1, 1});
    int completed = 0;
    eng::TweenHandle h = f.engine.tweens().Move(obj, {3, -4, 5}, 0.5f).OnComplete([&] { ++completed; });
    EXPECT_TRUE(f.engine.tweens().IsActive(h));
    // 29 frames are 0.483 s of 0.5 s. Out-quad is then at 1 - (1/30)^2 = 0.9989, so x is about
    // 2.998: close to the target, yet the exact comparison below still tells them apart.
    f.frames(29);
    EXPECT_EQ(completed, 0);
    EXPECT_NE(obj->transform().position(), (Vec3{3, -4, 5}));
    EXPECT_TRUE(f.engine.tweens().IsActive(h));
    f.frames(1);  // 30 frames of 1/60 s
    EXPECT_EQ(obj->transform().position(), (Vec3{3, -4, 5}));
    EXPECT_EQ(completed, 1);
    EXPECT_FALSE(f.engine.tweens().IsActive(h));
    // Further frames would reveal a finished tween that stays in the list and calls back again.
    f.frames(5);
    EXPECT_EQ(completed, 1);
    EXPECT_EQ(f.engine.tweens().activeCount(), 0);
}

TEST(Tween, DefaultEaseAndFirstAdvanceInTheStartingFrame) {
    struct Starter : eng::Component {
        bool started = false;
        void Update() override {
            // Without this guard a new one-second move would start every frame and the progress
            // checked below would be lost.
            if (started) return;
            started = true;
            engine().tweens().LocalMove(&gameObject(), {1, 0, 0}, 1.0f);
        }
    };
    EngineFixture f;
    auto* obj = f.scene().CreateObject("thing");
    obj->AddComponent<Starter>();
    f.frames(1);  // started in Update, advanced by this frame's whole delta
    const float t = 1.0f / 60.0f;
    EXPECT_NEAR(obj->transform().localPosition().x, eng::EaseValue(eng::kDefaultEase, t), 1e-5f);
    // With the first frame this makes 30 of 60, so out-quad gives 0.75. Had the starting frame not
    // counted, the tween would be one frame behind and miss the tolerance.
    f.frames(29);
    EXPECT_NEAR(obj->transform().localPosition().x, eng::EaseValue(Ease::OutQuad, 0.5f), 1e-4f);
}

TEST(Tween, ScaleAndGenericSlideWithEasing) {
    EngineFixture f;
    auto* panel = f.scene().CreateObject("panel");
    Vec2 anchored{0, -500};
    bool overshot = false;
    int done = 0;
    f.engine.tweens()
        .To(
            panel, [&] { return anchored; },
            [&](Vec2 v) {
                anchored = v;
                // The slide covers 500 units and in-out-back peaks near 1.1, so y rises to about
                // +50 before it settles at 0. A tween that clamped the eased value would never set
                // this flag.
                if (v.y > 0.0f) overshot = true;
            },
            Vec2{0, 0}, 0.5f)
        .SetEase(Ease::InOutBack)
        .OnComplete([&] { ++done; });
    f.engine.tweens().Scale(panel, {2, 2, 2}, 0.25f).SetEase(Ease::Linear);
    f.frames(15);
    expectNear(panel->transform().localScale(), {2, 2, 2}, 0);
    // Halfway through, in-out-back is at 0.5, so y is about -250 while the shorter scale tween has
    // already landed.
    EXPECT_LT(anchored.y, 0.0f);
    f.frames(15);
    EXPECT_TRUE(overshot);
    EXPECT_EQ(anchored, (Vec2{0, 0}));
    EXPECT_EQ(done, 1);

    // The same call works on a plain float; 0.1 s is 6 frames.
    float alpha = 1;
    f.engine.tweens().To(
        panel, [&] { return alpha; }, [&](float v) { alpha = v; }, 0.0f, 0.1f);
    f.frames(6);
    EXPECT_EQ(alpha, 0.0f);
}

TEST(Tween, FullTurnRotationTravelsTheWholeAngle) {
    EngineFixture f;
    auto* wheel = f.scene().CreateObject("wheel");
    float maxZ = 0;
    bool completed = false;
    f.engine.tweens()
        .LocalRotate(wheel, {0, 0, 720}, 1.0f, eng::RotateMode::Full360)
        .SetEase(Ease::Linear)
        .OnComplete([&] { completed = true; });
    // At 12 degrees a frame the angle must never drop, which also shows that the transform reports
    // angles past 360 without wrapping them.
    float last = 0;
    bool monotone = true;
    for (int i = 0; i < 60; ++i) {
        f.frames(1);
        float z = wheel->transform().localEulerAngles().z;
        monotone = monotone && z >= last;
        last = z;
        maxZ = std::max(maxZ, z);
        // Index 29 is the thirtieth frame, half of the 720 degrees.
        if (i == 29) {
            EXPECT_NEAR(z, 360.0f, 0.1f);
        }
    }
    EXPECT_TRUE(monotone);
    EXPECT_GT(maxZ, 360.0f);
    EXPECT_TRUE(completed);
    EXPECT_EQ(wheel->transform().localEulerAngles().z, 720.0f);

    // The start angle is taken as the visible angle in [0, 360): a wheel that has spun to -1970 (= 190)
    // turns on down to -990, never the other way round.
    wheel->transform().setLocalEulerAngles({0, 0, -1970});
    f.engine.tweens().LocalRotate(wheel, {0, 0, -990}, 1.0f, eng::RotateMode::Full360).SetEase(Ease::Linear);
    f.frames(1);
    // The way from 190 down to -990 is 1180 degrees, so one frame of 60 turns it by about 19.67,
    // to 170.33. Starting from the raw -1970 would turn it upwards instead.
    EXPECT_NEAR(wheel->transform().localEulerAngles().z, 190.0f - 1180.0f / 60.0f, 0.01f);
    f.frames(59);
    EXPECT_EQ(wheel->transform().localEulerAngles().z, -990.0f);
}

TEST(Tween, ShortestRotationTakesTheShortWay) {
    EngineFixture f;
    auto* obj = f.scene().CreateObject("arm");
    obj->transform().setLocalEulerAngles({0, 350, 0});
    // With no mode given the shorter way is taken: 350 to 10 is +20 degrees, not -340.
    f.engine.tweens().LocalRotate(obj, {0, 10, 0}, 1.0f).SetEase(Ease::Linear);
    f.frames(30);
    EXPECT_NEAR(obj->transform().localEulerAngles().y, 360.0f, 0.01f);  // through 360, not back through 180
    f.frames(30);
    // The last step stores the angle that was asked for, not the equivalent 370 the turn arrives
    // at.
    EXPECT_EQ(obj->transform().localEulerAngles().y, 10.0f);
}

TEST(Tween, KillWithAndWithoutCompleting) {
    EngineFixture f;
    auto* a = f.scene().CreateObject("a");
    auto* b = f.scene().CreateObject("b");
    int aDone = 0, bDone = 0;
    auto& tw = f.engine.tweens();
    eng::TweenHandle ha = tw.LocalMove(a, {10, 0, 0}, 1.0f).OnComplete([&] { ++aDone; });
    eng::TweenHandle hb = tw.LocalMove(b, {10, 0, 0}, 1.0f).OnComplete([&] { ++bDone; });
    f.frames(10);
    const float aStopped = a->transform().localPosition().x;
    tw.Kill(ha);
    // The second argument asks for completion: the target jumps to its end value and the callback
    // runs inside this call. Without it, as for the first handle, the object stays where it was
    // and no callback runs.
    tw.Kill(hb, true);
    EXPECT_FALSE(tw.IsActive(ha));
    EXPECT_FALSE(tw.IsActive(hb));
    EXPECT_EQ(b->transform().localPosition().x, 10.0f);
    EXPECT_EQ(bDone, 1);
    f.frames(10);
    EXPECT_EQ(a->transform().localPosition().x, aStopped);
    EXPECT_EQ(aDone, 0);
    tw.Kill(hb, true);  // already gone: nothing happens
    tw.Kill(eng::TweenHandle{});
    EXPECT_EQ(bDone, 1);

    // KillAll takes every tween of one object and leaves the others.
    tw.LocalMove(a, {0, 0, 0}, 1.0f);
    tw.Scale(a, {2, 2, 2}, 1.0f);
    eng::TweenHandle other = tw.Scale(b, {3, 3, 3}, 1.0f);
    // The count covers just the two tweens started above, as the earlier move of this object was
    // already killed.
    EXPECT_EQ(tw.KillAll(a), 2);
    EXPECT_TRUE(tw.IsActive(other));
    EXPECT_EQ(tw.activeCount(), 1);
}

TEST(Tween, DestroyedTargetStopsSilently) {
    EngineFixture f;
    auto* obj = f.scene().CreateObject("bottle");
    int done = 0, sets = 0;
    float value = 0;
    eng::TweenHandle h = f.engine.tweens().LocalMove(obj, {5, 0, 0}, 0.5f).OnComplete([&] { ++done; });
    // A setter writes to whatever it captured, not to the object itself, so the counter is needed
    // to prove that it is no longer called once the object is gone.
    f.engine.tweens().To(
        obj, [&] { return value; },
        [&](float v) {
            value = v;
            ++sets;
        },
        1.0f, 0.5f);
    f.frames(5);
    const int setsBefore = sets;
    eng::Destroy(obj);
    // Twice the tweens' whole length, so a tween that survived its target would have finished and
    // raised the counter.
    f.frames(60);
    EXPECT_EQ(done, 0);
    EXPECT_EQ(sets, setsBefore);
    EXPECT_FALSE(f.engine.tweens().IsActive(h));
    EXPECT_EQ(f.engine.tweens().activeCount(), 0);
    // Starting on a target that is gone is ignored.
    eng::TweenHandle none =
        f.engine.tweens().Move(eng::Ref<eng::GameObject>{}, {1, 1, 1}, 1.0f).OnComplete([&] { ++done; });
    // The handle is empty, yet OnComplete could still be chained on it, so callers need no check
    // before configuring a tween.
    EXPECT_FALSE(none);
    f.frames(70);
    EXPECT_EQ(done, 0);
}

TEST(Tween, CallbacksMayStartAndKillTweens) {
    EngineFixture f;
    auto& tw = f.engine.tweens();
    auto* obj = f.scene().CreateObject("panel");
    auto* other = f.scene().CreateObject("other");
    std::vector<std::string> log;
    // Declared ahead of the tweens because the callbacks capture the handles by reference. They
    // are filled by the time the callbacks run, as that happens during later frames.
    eng::TweenHandle self, victim, chained;
    // The first completes, kills itself (no second call), kills a tween later in the list and chains a third.
    self = tw.LocalMove(obj, {1, 0, 0}, 0.1f).SetEase(Ease::Linear).OnComplete([&] {
        log.push_back("first");
        // The tween must already count as finished when its callback runs; otherwise completing it
        // here would call the callback again from within itself.
        tw.Kill(self, true);
        // This removes an entry while the system is in the middle of a frame's work, so its list
        // has to tolerate removal as well as the addition that follows.
        tw.Kill(victim);
        chained = tw.LocalMove(obj, {1, 1, 0}, 0.1f).SetEase(Ease::Linear).OnComplete([&] {
            log.push_back("chained");
        });
    });
    victim = tw.LocalMove(other, {9, 9, 9}, 1.0f).OnComplete([&] { log.push_back("victim"); });
    f.frames(6);
    EXPECT_EQ(log, (std::vector<std::string>{"first"}));
    EXPECT_FALSE(tw.IsActive(victim));
    // Whether the victim still moved in the frame that killed it is left open; the later
    // comparison just requires that it stays put from here on.
    const Vec3 victimAt = other->transform().localPosition();
    EXPECT_TRUE(tw.IsActive(chained));
    // The chained tween begins on the next frame, from where the first one landed.
    EXPECT_EQ(obj->transform().localPosition(), (Vec3{1, 0, 0}));
    f.frames(1);
    // One frame of six gives y = 1/6. A chained tween advanced already in the frame that started
    // it would be at 2/6.
    expectNear(obj->transform().localPosition(), {1, 1.0f / 6.0f, 0});
    f.frames(5);
    EXPECT_EQ(log, (std::vector<std::string>{"first", "chained"}));
    EXPECT_EQ(obj->transform().localPosition(), (Vec3{1, 1, 0}));
    EXPECT_EQ(other->transform().localPosition(), victimAt);

    // A callback that starts a tween on the same object and kills it again at once.
    bool restarted = false;
    tw.Scale(obj, {2, 2, 2}, 0.05f).OnComplete([&] {
        eng::TweenHandle h = tw.Scale(obj, {1, 1, 1}, 0.05f);
        // Completing the inner tween sets the scale to 1 at once. The outer one must have written
        // its 2 before calling back, or it would overwrite this result.
        tw.Kill(h, true);
        restarted = true;
    });
    f.frames(3);
    EXPECT_TRUE(restarted);
    EXPECT_EQ(obj->transform().localScale(), (Vec3{1, 1, 1}));
    EXPECT_EQ(tw.activeCount(), 0);
}

TEST(Tween, DelayLoopsAndYoyo) {
    EngineFixture f;
    auto& tw = f.engine.tweens();
    auto* obj = f.scene().CreateObject("pulse");
    int done = 0;
    // The duration is per cycle, so two loops take 30 frames, and the callback waits for the last
    // of them.
    tw.Scale(obj, {2, 2, 2}, 0.25f).SetEase(Ease::Linear).SetLoops(2, eng::LoopType::Yoyo).OnComplete([&] {
        ++done;
    });
    f.frames(15);  // top of the pulse
    EXPECT_NEAR(obj->transform().localScale().x, 2.0f, 1e-4f);
    f.frames(8);  // on the way back
    // 8 of the 15 frames back leave 2 - 0.533 = 1.467.
    EXPECT_NEAR(obj->transform().localScale().x, 2.0f - 8.0f / 15.0f, 1e-4f);
    f.frames(7);
    EXPECT_EQ(obj->transform().localScale(), (Vec3{1, 1, 1}));  // an even yoyo ends where it began
    EXPECT_EQ(done, 1);

    // Restart loops jump back to the start each cycle; -1 never completes.
    eng::TweenHandle forever =
        tw.LocalMove(obj, {1, 0, 0}, 0.25f).SetEase(Ease::Linear).SetLoops(-1).OnComplete([&] { ++done; });
    // One whole cycle and 3 frames of the next: 3/15 = 0.2.
    f.frames(15 + 3);
    EXPECT_NEAR(obj->transform().localPosition().x, 0.2f, 1e-4f);
    // 600 frames are exactly 40 more cycles.
    f.frames(600);
    EXPECT_TRUE(tw.IsActive(forever));
    EXPECT_EQ(done, 1);
    // An endless tween has to be killed by hand; left running, it would keep writing the position
    // that the delay check below sets and reads.
    tw.Kill(forever);

    // An endless yoyo runs back on every odd cycle and forwards on every even one.
    obj->transform().setLocalScale({1, 1, 1});
    eng::TweenHandle pulse =
        tw.Scale(obj, {2, 2, 2}, 0.25f).SetEase(Ease::Linear).SetLoops(-1, eng::LoopType::Yoyo);
    for (int cycle = 0; cycle < 6; ++cycle) {
        // Only the first step is short; adding 15 frames each time keeps the sample 6 frames into
        // its cycle. Even cycles then read 1.4 and odd ones 1.6.
        f.frames(cycle == 0 ? 6 : 15);  // 6 frames into each cycle
        const float into = 6.0f / 15.0f;
        SCOPED_TRACE(cycle);
        EXPECT_NEAR(obj->transform().localScale().x, cycle % 2 ? 2.0f - into : 1.0f + into, 1e-3f);
    }
    tw.Kill(pulse);

    // A delay waits, then the start value is read when the tween begins.
    obj->transform().setLocalPosition({0, 0, 0});
    tw.LocalMove(obj, {0, 10, 0}, 0.5f).SetEase(Ease::Linear).SetDelay(0.25f);
    f.frames(10);
    EXPECT_EQ(obj->transform().localPosition(), (Vec3{0, 0, 0}));
    // Moved during the 15-frame delay, of which 10 have passed, so that the two possible start
    // values can be told apart.
    obj->transform().setLocalPosition({0, 5, 0});
    f.frames(5 + 15);
    // Five frames end the delay and 15 are half the move: from 5 to 10 that is 7.5. A start value
    // read when the tween was created would give 5.
    EXPECT_NEAR(obj->transform().localPosition().y, 7.5f, 1e-3f);
    f.frames(15);
    EXPECT_EQ(obj->transform().localPosition().y, 10.0f);
}

}  // namespace
