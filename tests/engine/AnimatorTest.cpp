#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/Animator.h"
#include "engine/Engine.h"
#include "engine/Object.h"
#include "engine/Scene.h"
#include "tests/engine/TestPlatform.h"

namespace {

using eng::Animator;
using eng::AnimatorState;
using eng::AnimatorTransition;
using test::EngineFixture;

constexpr float kFrame = 1.0f / 60.0f;

// A lifting lever: rests in "normal", lifts once through "Lifting" while "StopLifting" is false.
Animator* makeLever(eng::Scene& scene) {
    auto* obj = scene.CreateObject("lever");
    auto* a = obj->AddComponent<Animator>();
    a->AddState({"normal", 1.0f, true, {}})
        .AddState({"Lifting", 0.5f, false,
                   [](eng::GameObject& o, float t) {
                       o.transform().setLocalEulerAngles({45.0f * t, 0, 0});
                   }})
        .AddBool("StopLifting")
        .AddTransition({"normal", "Lifting", {{"StopLifting", false}}, false, 1.0f})
        .AddTransition({"Lifting", "normal", {{"StopLifting", true}}, false, 1.0f});
    return a;
}

TEST(Animator, LeverLiftsOnceWhenItsBoolAllowsIt) {
    EngineFixture f;
    Animator* lever = makeLever(f.scene());
    lever->Play("normal", 0.0f);
    lever->SetBool("StopLifting", true);
    lever->Advance(0);  // applied at once, no time passes
    EXPECT_EQ(lever->currentStateName(), "normal");
    EXPECT_EQ(lever->normalizedTime(), 0.0f);
    f.frames(10);
    EXPECT_EQ(lever->currentStateName(), "normal");

    lever->SetBool("StopLifting", false);
    f.frames(1);  // the transition fires and the new state plays this frame's delta
    EXPECT_EQ(lever->currentStateName(), "Lifting");
    EXPECT_NEAR(lever->normalizedTime(), kFrame / 0.5f, 1e-5f);
    f.frames(29);  // half a second in all: played through once
    EXPECT_GE(lever->normalizedTime(), 1.0f);
    EXPECT_NEAR(lever->gameObject().transform().localEulerAngles().x, 45.0f, 1e-3f);
    f.frames(15);  // a non-looping state holds its end while its time grows on
    EXPECT_NEAR(lever->normalizedTime(), 1.5f, 1e-3f);
    EXPECT_NEAR(lever->gameObject().transform().localEulerAngles().x, 45.0f, 1e-3f);
    EXPECT_EQ(lever->currentStateName(), "Lifting");

    lever->SetBool("StopLifting", true);
    f.frames(1);
    EXPECT_EQ(lever->currentStateName(), "normal");
    EXPECT_NEAR(lever->normalizedTime(), kFrame, 1e-5f);
}

TEST(Animator, LoopingStateTimeGrowsPastOneAndSamplesTheFraction) {
    EngineFixture f;
    auto* obj = f.scene().CreateObject("arm");
    auto* a = obj->AddComponent<Animator>();
    std::vector<float> samples;
    a->AddState({"Fix", 0.5f, true, [&](eng::GameObject&, float t) { samples.push_back(t); }});
    f.frames(45);  // the first state added is entered by itself
    EXPECT_EQ(a->currentStateName(), "Fix");
    EXPECT_NEAR(a->normalizedTime(), 1.5f, 1e-3f);
    EXPECT_EQ(samples.size(), 45u);  // one sample per frame
    EXPECT_NEAR(samples.back(), 0.5f, 1e-3f);

    a->Play("Fix", 0.25f);
    EXPECT_EQ(a->normalizedTime(), 0.25f);
    a->Play("missing");  // unknown: logged, nothing changes
    EXPECT_EQ(a->currentStateName(), "Fix");
    EXPECT_EQ(a->normalizedTime(), 0.25f);
}

TEST(Animator, SpeedZeroDisabledAndInactiveFreeze) {
    EngineFixture f;
    auto* obj = f.scene().CreateObject("machine");
    auto* a = obj->AddComponent<Animator>();
    int samples = 0;
    a->AddState({"Painting", 1.0f, true, [&](eng::GameObject&, float) { ++samples; }});
    a->Play("Painting");
    a->setSpeed(1);
    f.frames(6);
    const float t = a->normalizedTime();
    EXPECT_NEAR(t, 0.1f, 1e-4f);

    a->setSpeed(0);  // stands still where it is
    f.frames(6);
    EXPECT_EQ(a->normalizedTime(), t);

    a->setSpeed(2);
    a->setEnabled(false);
    const int before = samples;
    f.frames(6);
    EXPECT_EQ(a->normalizedTime(), t);
    EXPECT_EQ(samples, before);

    a->setEnabled(true);
    obj->SetActive(false);
    f.frames(6);
    EXPECT_EQ(a->normalizedTime(), t);
    obj->SetActive(true);
    f.frames(6);
    EXPECT_NEAR(a->normalizedTime(), t + 0.2f, 1e-4f);
}

TEST(Animator, AnyStateAndExitTimeTransitions) {
    EngineFixture f;
    auto* obj = f.scene().CreateObject("door");
    auto* a = obj->AddComponent<Animator>();
    a->AddState({"idle", 1.0f, true, {}})
        .AddState({"open", 0.25f, false, {}})
        .AddState({"broken", 1.0f, true, {}})
        .AddBool("Open")
        .AddBool("Broken")
        .AddTransition({"idle", "open", {{"Open", true}}, false, 1.0f})
        .AddTransition({"open", "idle", {}, true, 1.0f})  // back when played through
        .AddTransition({"", "broken", {{"Broken", true}}, false, 1.0f});

    a->SetBool("Open", true);
    f.frames(1);
    EXPECT_EQ(a->currentStateName(), "open");
    a->SetBool("Open", false);
    f.frames(14);  // 0.25 s in the state: its exit time is reached
    EXPECT_EQ(a->currentStateName(), "open");
    EXPECT_GE(a->normalizedTime(), 1.0f);
    f.frames(1);
    EXPECT_EQ(a->currentStateName(), "idle");

    // Any state: fires from wherever the machine is, and does not restart the state it leads to.
    a->SetBool("Broken", true);
    f.frames(1);
    EXPECT_EQ(a->currentStateName(), "broken");
    f.frames(30);
    EXPECT_NEAR(a->normalizedTime(), 31 * kFrame, 1e-4f);
    // Unknown parameters are ignored (and logged).
    a->SetBool("Nope", true);
    EXPECT_FALSE(a->GetBool("Nope"));
    EXPECT_TRUE(a->GetBool("Broken"));
}

// The machine may change after it has run: states, parameters and transitions added later count from the
// next advance, and an effect may redefine its own state while it runs.
TEST(Animator, PartsAddedLaterAndStatesRedefinedByTheirOwnEffectCount) {
    EngineFixture f;
    auto* obj = f.scene().CreateObject("gate");
    auto* a = obj->AddComponent<Animator>();
    std::vector<std::string> ran;
    a->AddState({"shut", 1.0f, true, [&](eng::GameObject&, float) {
                     ran.push_back("shut");
                     // Replaces the running effect (with a capture too big to sit inside the function).
                     const std::string tag(64, 'x');
                     a->AddState({"shut", 1.0f, true, [&ran, tag](eng::GameObject&, float) {
                                      ran.push_back("shut again " + std::to_string(tag.size()));
                                  }});
                 }});
    f.frames(2);
    EXPECT_EQ(ran, (std::vector<std::string>{"shut", "shut again 64"}));

    a->AddTransition({"shut", "open", {{"Go", true}}, false, 1.0f});  // neither state nor bool exist yet
    a->SetBool("Go", true);
    f.frames(1);
    EXPECT_EQ(a->currentStateName(), "shut");
    a->AddState({"open", 0.5f, false, {}}).AddBool("Go", true);
    f.frames(1);
    EXPECT_EQ(a->currentStateName(), "open");
}

TEST(Animator, SystemRegistersOnWakeAndForgetsDestroyedAnimators) {
    EngineFixture f;
    auto& sys = f.engine.animators();
    auto* parent = f.scene().CreateObject("hidden");
    parent->SetActive(false);
    auto* sleeper = f.scene().CreateObject("sleeper", parent)->AddComponent<Animator>();
    sleeper->AddState({"a", 1.0f, true, {}});
    EXPECT_EQ(sys.count(), 0);  // not awake yet
    parent->SetActive(true);
    EXPECT_EQ(sys.count(), 1);

    // An effect that destroys its own object and another animator's object during the pass.
    auto* victimObj = f.scene().CreateObject("victim");
    auto* victim = victimObj->AddComponent<Animator>();
    victim->AddState({"a", 1.0f, true, {}});
    auto* killerObj = f.scene().CreateObject("killer");
    killerObj->AddComponent<Animator>()->AddState(
        {"a", 1.0f, true, [victimObj](eng::GameObject& self, float) {
             eng::Destroy(victimObj);
             eng::Destroy(&self);
         }});
    EXPECT_EQ(sys.count(), 3);
    f.frames(2);
    EXPECT_EQ(sys.count(), 1);
    EXPECT_GT(sleeper->normalizedTime(), 0.0f);
}

}  // namespace
