#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include "engine/Object.h"
#include "engine/Resources.h"
#include "engine/Scene.h"
#include "tests/engine/TestPlatform.h"
#include "tests/support/LogGuard.h"

namespace {

using test::EngineFixture;

struct Recorder : eng::Component {
    std::vector<std::string>* log = nullptr;
    int fixedSteps = 0;
    void note(const std::string& s) {
        if (log) log->push_back(s);
    }
    void Awake() override { note("Awake"); }
    void OnEnable() override { note("OnEnable"); }
    void Start() override { note("Start"); }
    void Update() override { note("Update"); }
    void FixedUpdate() override { ++fixedSteps; }
    void LateUpdate() override { note("LateUpdate"); }
    void OnDisable() override { note("OnDisable"); }
    void OnDestroy() override { note("OnDestroy"); }
};

TEST(SceneLifecycle, HooksRunInOrderAndBuildScopeDefersCreation) {
    std::vector<std::string> log;  // outlives the fixture: hooks still write to it at shutdown
    EngineFixture f;
    {
        eng::Scene::BuildScope scope(f.scene());
        auto* obj = f.scene().CreateObject("thing");
        auto* r = obj->AddComponent<Recorder>();
        r->log = &log;  // set by the builder before the creation hook runs
        EXPECT_TRUE(log.empty());
    }
    EXPECT_EQ(log, (std::vector<std::string>{"Awake", "OnEnable"}));
    f.frames(1);
    EXPECT_EQ(log, (std::vector<std::string>{"Awake", "OnEnable", "Start", "Update", "LateUpdate"}));
}

TEST(SceneLifecycle, InactiveObjectWakesOnFirstActivationAndDisablesOnDeactivation) {
    std::vector<std::string> log;  // outlives the fixture: hooks still write to it at shutdown
    EngineFixture f;
    auto* parent = f.scene().CreateObject("parent");
    parent->SetActive(false);
    auto* child = f.scene().CreateObject("child", parent);
    child->AddComponent<Recorder>()->log = &log;
    f.frames(1);
    EXPECT_TRUE(log.empty());
    parent->SetActive(true);
    EXPECT_EQ(log, (std::vector<std::string>{"Awake", "OnEnable"}));
    parent->SetActive(false);
    EXPECT_EQ(log.back(), "OnDisable");
    EXPECT_FALSE(child->activeInHierarchy());
    EXPECT_TRUE(child->activeSelf());
}

TEST(SceneLifecycle, DestroyIsDeferredToTheEndOfTheFrameAndRefsReadAsGone) {
    std::vector<std::string> log;  // outlives the fixture: hooks still write to it at shutdown
    EngineFixture f;
    auto* obj = f.scene().CreateObject("doomed");
    auto* r = obj->AddComponent<Recorder>();
    r->log = &log;
    eng::Ref<eng::GameObject> ref(obj);
    eng::Ref<Recorder> cref(r);
    f.frames(1);
    eng::Destroy(obj);
    EXPECT_TRUE(ref);  // still there until the frame ends
    EXPECT_EQ(obj->name(), "doomed");
    f.frames(1);
    EXPECT_FALSE(ref);
    EXPECT_FALSE(cref);
    EXPECT_EQ(ref.get(), nullptr);
    EXPECT_EQ(log.back(), "OnDestroy");
    EXPECT_EQ(f.scene().Find("doomed"), nullptr);
    EXPECT_EQ(f.scene().componentCount(), 0u);
}

// Walks over a tree skip what was off before they began, and look again whenever a hook turns something on
// or off on the way: a part a hook turns off before the walk reaches it is still disabled in its turn (and
// before anything is destroyed), and a hook that turns its own object off stops the rest of it waking.
struct Switch : eng::Component {
    std::vector<std::string>* log = nullptr;
    std::string tag;
    eng::GameObject* offOnEnable = nullptr;
    eng::GameObject* offOnDisable = nullptr;
    void note(const char* hook) { log->push_back(tag + ":" + hook); }
    void OnEnable() override {
        note("OnEnable");
        if (auto* o = std::exchange(offOnEnable, nullptr)) o->SetActive(false);
    }
    void OnDisable() override {
        note("OnDisable");
        if (auto* o = std::exchange(offOnDisable, nullptr)) o->SetActive(false);
    }
    void OnDestroy() override { note("OnDestroy"); }
};

TEST(SceneLifecycle, TreeWalksFollowPartsTurnedOffByHooksOnTheWay) {
    std::vector<std::string> log;  // outlives the fixture: hooks still write to it at shutdown
    EngineFixture f;
    // car: a (hooks), spare (off from the start), b, with b's child b1
    struct Car {
        eng::GameObject* root;
        Switch *a, *spare, *b, *b1;
    };
    auto make = [&](bool awake) {
        eng::Scene::BuildScope scope(f.scene());
        Car c;
        c.root = f.scene().CreateObject("car");
        if (!awake) c.root->SetActive(false);
        auto add = [&](eng::GameObject& parent, const char* tag) {
            auto* s = f.scene().CreateObject(tag, &parent)->AddComponent<Switch>();
            s->log = &log;
            s->tag = tag;
            return s;
        };
        c.a = add(*c.root, "a");
        c.spare = add(*c.root, "spare");
        c.spare->gameObject().SetActive(false);
        c.b = add(*c.root, "b");
        c.b1 = add(c.b->gameObject(), "b1");
        return c;
    };
    using Log = std::vector<std::string>;

    Car c = make(true);
    EXPECT_EQ(log, (Log{"a:OnEnable", "b:OnEnable", "b1:OnEnable"}));
    log.clear();
    c.a->offOnDisable = &c.b->gameObject();
    c.root->SetActive(false);
    EXPECT_EQ(log, (Log{"a:OnDisable", "b:OnDisable", "b1:OnDisable"}));
    EXPECT_FALSE(c.b1->isActiveAndEnabled());

    log.clear();
    c.b->gameObject().SetActive(true);
    c.root->SetActive(true);
    c.a->offOnDisable = &c.b->gameObject();
    eng::Destroy(c.root);
    f.frames(1);
    EXPECT_EQ(log, (Log{"a:OnEnable", "b:OnEnable", "b1:OnEnable", "a:OnDisable", "b:OnDisable",
                        "b1:OnDisable", "a:OnDestroy", "b:OnDestroy", "b1:OnDestroy"}));

    // Waking: a turns b off before b's turn, then a second car's a turns its own car off mid-wake.
    log.clear();
    c = make(false);
    c.a->offOnEnable = &c.b->gameObject();
    c.root->SetActive(true);
    EXPECT_EQ(log, (Log{"a:OnEnable"}));
    EXPECT_FALSE(c.b1->isActiveAndEnabled());
    log.clear();
    Car d = make(false);
    auto* second = d.a->gameObject().AddComponent<Switch>();
    second->log = &log;
    second->tag = "a2";
    d.a->offOnEnable = d.root;
    d.root->SetActive(true);
    EXPECT_EQ(log, (Log{"a:OnEnable", "a:OnDisable"}));
    EXPECT_FALSE(second->isActiveAndEnabled());
    d.root->SetActive(true);
    EXPECT_EQ(log,
              (Log{"a:OnEnable", "a:OnDisable", "a:OnEnable", "a2:OnEnable", "b:OnEnable", "b1:OnEnable"}));
}

TEST(SceneLifecycle, AParkedTreeIsOffAndOutOfTheSceneUntilItIsTakenAgain) {
    using Log = std::vector<std::string>;
    Log log;  // outlives the fixture: hooks still write to it at shutdown
    EngineFixture f;
    auto* holder = f.scene().CreateObject("holder");
    auto* body = f.scene().CreateObject("body", holder);
    auto* part = f.scene().CreateObject("part", body);
    part->AddComponent<Recorder>()->log = &log;
    auto* spare = f.scene().CreateObject("spare", body);
    spare->SetActive(false);
    f.frames(1);
    log.clear();

    ASSERT_TRUE(f.scene().Park(*body, "bodies"));
    EXPECT_EQ(log, (Log{"OnDisable"}));
    EXPECT_EQ(holder->childCount(), 0u);
    EXPECT_EQ(body->parent(), nullptr);
    EXPECT_EQ(f.scene().roots().size(), 1u);
    EXPECT_EQ(f.scene().FindDeep("part"), nullptr);
    EXPECT_FALSE(part->activeInHierarchy());
    EXPECT_EQ(f.scene().parkedCount("bodies"), 1u);
    f.frames(2);
    EXPECT_EQ(log, (Log{"OnDisable"}));  // no frames while parked

    EXPECT_EQ(f.scene().Unpark("wheels", nullptr), nullptr);
    auto* next = f.scene().CreateObject("next");
    ASSERT_EQ(f.scene().Unpark("bodies", next), body);
    EXPECT_EQ(f.scene().Find("next/body/part"), part);
    EXPECT_FALSE(body->activeSelf());  // set up while still off
    EXPECT_EQ(log, (Log{"OnDisable"}));
    body->SetActive(true);
    EXPECT_EQ(log, (Log{"OnDisable", "OnEnable"}));  // woken once, started once: no second Awake or Start
    f.frames(1);
    EXPECT_EQ(log, (Log{"OnDisable", "OnEnable", "Update", "LateUpdate"}));
    EXPECT_FALSE(spare->activeSelf());
    EXPECT_EQ(f.scene().Unpark("bodies", next), nullptr);
    EXPECT_EQ(f.scene().parkedCount("bodies"), 0u);
}

TEST(SceneLifecycle, ParkingRefusesWhatIsGoingAndForgetsWhatWentOrWasTurnedOnWhileParked) {
    using Log = std::vector<std::string>;
    Log log;  // outlives the fixture: parked trees are destroyed with the scene
    {
        EngineFixture f;
        auto make = [&](const char* name, eng::GameObject* parent = nullptr) {
            auto* o = f.scene().CreateObject(name, parent);
            auto* r = o->AddComponent<Recorder>();
            r->log = &log;
            return o;
        };
        // Below an object about to be destroyed: it goes with it.
        auto* doomed = make("doomed");
        auto* inside = make("inside", doomed);
        eng::Destroy(doomed);
        EXPECT_FALSE(f.scene().Park(*inside, "s"));
        EXPECT_EQ(inside->parent(), doomed);
        f.frames(1);

        // A full shelf leaves the object where it is, on.
        for (size_t i = 0; i < eng::Scene::kShelfCapacity; ++i)
            EXPECT_TRUE(f.scene().Park(*make("kept"), "s"));
        auto* extra = make("extra");
        EXPECT_FALSE(f.scene().Park(*extra, "s"));
        EXPECT_TRUE(extra->activeInHierarchy());
        EXPECT_EQ(f.scene().Find("extra"), extra);

        // One destroyed while parked, one turned on while parked: neither is handed out, both go.
        auto* gone = f.scene().Unpark("s", nullptr);
        auto* lit = f.scene().Unpark("s", nullptr);
        ASSERT_TRUE(gone && lit);
        ASSERT_TRUE(f.scene().Park(*gone, "s"));
        ASSERT_TRUE(f.scene().Park(*lit, "s"));
        eng::Ref<eng::GameObject> litRef(lit);
        eng::Destroy(gone);
        lit->SetActive(true);
        f.frames(1);
        EXPECT_EQ(f.scene().parkedCount("s"), eng::Scene::kShelfCapacity - 1);
        auto* handed = f.scene().Unpark("s", nullptr);
        EXPECT_TRUE(handed && handed != gone && handed != lit);
        f.frames(1);
        EXPECT_FALSE(litRef);
        EXPECT_EQ(f.scene().parkedCount("s"), eng::Scene::kShelfCapacity - 3);
        log.clear();
    }
    // The five still parked are destroyed with the scene, with the two left in its tree.
    EXPECT_EQ(std::count(log.begin(), log.end(), "OnDestroy"), 7);
}

TEST(SceneLifecycle, FixedStepsFollowGameTime) {
    EngineFixture f;
    auto* r = f.scene().CreateObject("fixed")->AddComponent<Recorder>();
    f.frames(60);  // one second at 60 frames per second
    EXPECT_EQ(r->fixedSteps, 50);
    f.platform.delta = 0.1;
    f.frames(10);
    EXPECT_EQ(r->fixedSteps, 100);
    f.platform.delta = 5.0;  // a stall: game time is cut to the catch-up cap
    f.frames(1);
    EXPECT_LE(r->fixedSteps, 100 + 17);
}

// The per-frame passes keep the old walk's rules while components turn on and off in the middle of one:
// a component later in creation order that an earlier Update turns on runs in the same pass, one that is
// turned off does not, and one turned back on runs again; a component without an Update of its own never
// stops the others.
struct Toggler : eng::Component {
    std::vector<std::string>* log = nullptr;
    std::string tag;
    std::vector<std::pair<eng::Component*, bool>> onUpdate;  // what this Update turns on or off
    void Update() override {
        log->push_back(tag);
        for (auto& [c, on] : onUpdate) c->setEnabled(on);
        onUpdate.clear();
    }
};
struct Silent : eng::Component {};

TEST(SceneLifecycle, PassListsDoNotGrowWithObjectsThatCameAndWentWhileNoFrameWasDrawn) {
    // Headless runs draw only the frames someone looks at, so the overlay pass may not run for hours while
    // cars come and go: what leaves the lists must not wait for that pass to be cleared away.
    EngineFixture f;
    f.engine.shouldDraw = [] { return false; };
    f.frames(1);
    const size_t before = f.scene().passListCapacityInUse();
    for (int round = 0; round < 200; ++round) {
        for (int i = 0; i < 10; ++i) f.scene().CreateObject("car")->AddComponent<Silent>();
        f.frames(1);
        for (auto& root : f.scene().roots())
            if (root->name() == "car") eng::Destroy(root.get());
        f.frames(1);
    }
    EXPECT_LE(f.scene().passListCapacityInUse(), before + 10);
}

// Components destroyed in bulk leave the scene's list as holes closed up later: whatever is asked of the
// list in between (finding components, broadcasts, the count) sees exactly the live ones, in creation order,
// before and after the list is closed up, and a type whose Update is the empty one never runs in the pass.
struct Focused : eng::Component {
    std::vector<int>* log = nullptr;
    int tag = 0;
    void OnApplicationFocus(bool) override { log->push_back(tag); }
};

TEST(SceneLifecycle, ComponentsComingAndGoingInBulkKeepTheirOrderInListsAndBroadcasts) {
    EngineFixture f;
    std::vector<int> heard;
    std::vector<Focused*> live;
    int next = 0;
    auto make = [&](int n) {
        for (int i = 0; i < n; ++i) {
            auto* c = f.scene().CreateObject("c" + std::to_string(next))->AddComponent<Focused>();
            c->gameObject().AddComponent<Silent>();
            c->log = &heard;
            c->tag = next++;
            live.push_back(c);
        }
    };
    auto check = [&](const char* when) {
        SCOPED_TRACE(when);
        std::vector<int> expected;
        for (auto* c : live) expected.push_back(c->tag);
        std::vector<int> found;
        for (auto* c : f.scene().FindComponents<Focused>()) found.push_back(c->tag);
        EXPECT_EQ(found, expected);
        heard.clear();
        f.scene().BroadcastFocus(true);
        EXPECT_EQ(heard, expected);
        EXPECT_EQ(f.scene().componentCount(), 2 * live.size());
    };
    make(20);
    f.frames(1);
    // One at a time (holes stay), then most of them (the list is closed up), then new ones behind.
    for (size_t pick : {3u, 0u, 7u}) {
        eng::Destroy(&live[pick]->gameObject());
        live.erase(live.begin() + long(pick));
        f.frames(1);
        check("after one went");
    }
    for (size_t i = 0; i < 12; ++i) eng::Destroy(&live[i]->gameObject());
    live.erase(live.begin(), live.begin() + 12);
    f.frames(1);
    check("after most went");
    make(5);
    f.frames(1);
    check("after new ones came");
    eng::Destroy(&live[1]->gameObject());
    live.erase(live.begin() + 1);
    f.frames(1);
    check("after one more went");
    EXPECT_LE(f.scene().passListCapacityInUse(), live.size() + 2);
}

TEST(SceneLifecycle, UpdatePassFollowsComponentsTurnedOnAndOffDuringIt) {
    EngineFixture f;
    std::vector<std::string> log;
    auto make = [&](const std::string& tag) {
        auto* o = f.scene().CreateObject(tag);
        o->AddComponent<Silent>();
        auto* t = o->AddComponent<Toggler>();
        t->log = &log;
        t->tag = tag;
        return t;
    };
    auto* a = make("a");
    auto* b = make("b");
    auto* c = make("c");
    auto* d = make("d");
    f.frames(1);
    log.clear();

    a->onUpdate = {{c, false}};  // c, after a, is off before its turn
    f.frames(1);
    EXPECT_EQ(log, (std::vector<std::string>{"a", "b", "d"}));

    log.clear();
    b->onUpdate = {{c, true}, {a, false}};  // c comes back behind the cursor; a goes for the next frame
    f.frames(1);
    EXPECT_EQ(log, (std::vector<std::string>{"a", "b", "c", "d"}));

    log.clear();
    d->gameObject().SetActive(false);
    f.frames(1);
    EXPECT_EQ(log, (std::vector<std::string>{"b", "c"}));

    log.clear();
    d->gameObject().SetActive(true);
    a->setEnabled(true);
    f.frames(1);
    EXPECT_EQ(log, (std::vector<std::string>{"a", "b", "c", "d"}));
}

// ---- routines ----

struct Runner : eng::Component {
    std::vector<std::string> log;
    eng::Ref<Runner> other;

    eng::Routine Steps(std::string tag, int count) {
        for (int i = 0; i < count; ++i) {
            log.push_back(tag + std::to_string(i));
            co_await eng::NextFrame{};
        }
        log.push_back(tag + "-end");
    }
    eng::Routine Timed(double seconds) {
        log.push_back("wait");
        co_await eng::WaitSeconds{seconds};
        log.push_back("done@" + std::to_string(engine().time().frameCount));
    }
    eng::Routine StopOther() {
        for (;;) {
            if (auto* o = other.get()) o->StopCoroutine("victim");
            log.push_back("stopper");
            co_await eng::NextFrame{};
        }
    }
    eng::Routine DestroySelf() {
        log.push_back("before");
        eng::Destroy(&gameObject());
        co_await eng::NextFrame{};
        log.push_back("after");  // never reached: the object is gone by the next frame
    }
    eng::Routine StopSelf() {
        log.push_back("a");
        StopCoroutine("self");
        co_await eng::NextFrame{};
        log.push_back("b");
    }
    eng::Routine Throws() {
        co_await eng::NextFrame{};
        throw std::runtime_error("routine failed on purpose");
    }
};

TEST(Routines, FirstStepRunsInsideTheCallAndLaterStepsOnLaterFrames) {
    EngineFixture f;
    auto* r = f.scene().CreateObject("r")->AddComponent<Runner>();
    r->StartCoroutine(r->Steps("s", 2), "steps");
    EXPECT_EQ(r->log, (std::vector<std::string>{"s0"}));
    f.frames(1);
    EXPECT_EQ(r->log.back(), "s1");
    f.frames(1);
    EXPECT_EQ(r->log.back(), "s-end");
    EXPECT_FALSE(r->IsRoutineRunning("steps"));
}

// A routine that starts itself afresh every frame, written both ways: a new copy each time, or the running
// copy standing in for it. Both must give the same order of steps, stop the same other copies and use up
// the same routine ids.
struct Restarter : eng::Component {
    std::vector<std::string>* log = nullptr;
    bool carryOn = false;
    eng::Routine Tick(int n) {
        for (;; ++n) {
            log->push_back("tick" + std::to_string(n));
            co_await eng::NextFrame{};
            if (!carryOn || !RestartRunningRoutine("tick")) {
                StopCoroutine("tick");
                StartCoroutine(Tick(n + 1), "tick");
                co_return;
            }
        }
    }
    eng::Routine Steps(std::string tag, int count) {
        for (int i = 0; i < count; ++i) {
            log->push_back(tag + std::to_string(i));
            co_await eng::NextFrame{};
        }
    }
};

TEST(Routines, ARunningRoutineStandingInForItsRestartActsAsAFreshCopy) {
    auto run = [](bool carryOn) {
        EngineFixture f;
        std::vector<std::string> log;
        auto* r = f.scene().CreateObject("r")->AddComponent<Restarter>();
        r->log = &log;
        r->carryOn = carryOn;
        EXPECT_FALSE(r->RestartRunningRoutine("tick"));  // not from inside a routine
        r->StartCoroutine(r->Tick(0), "tick");
        r->StartCoroutine(r->Steps("other", 4), "other");
        r->StartCoroutine(r->Steps("copy", 4),
                          "tick");  // a second copy of the name: the next restart ends it
        f.frames(3);
        log.push_back("id " + std::to_string(r->StartCoroutine(r->Steps("late", 1), "late")));
        f.frames(1);
        return log;
    };
    const std::vector<std::string> fresh = run(false);
    EXPECT_EQ(run(true), fresh);
    // After its first restart the ticking routine runs behind the one started after it.
    EXPECT_EQ(fresh, (std::vector<std::string>{"tick0", "other0", "copy0", "tick1", "other1", "other2",
                                               "tick2", "other3", "tick3", "late0", "id 7", "tick4"}));
}

// Routines that end leave finished slots that are swept out in bulk: many ending in between must not
// change the order in which the remaining and the newly started ones run.
TEST(Routines, ManyEndingRoutinesLeaveTheRunningOrderAsStarted) {
    EngineFixture f;
    auto* r = f.scene().CreateObject("r")->AddComponent<Runner>();
    for (int i = 0; i < 30; ++i) r->StartCoroutine(r->Steps("short" + std::to_string(i), 1), "short");
    r->StartCoroutine(r->Steps("a", 4), "a");
    f.frames(1);  // the thirty end here
    r->StartCoroutine(r->Steps("b", 3), "b");
    r->log.clear();
    f.frames(2);
    EXPECT_EQ(r->log, (std::vector<std::string>{"a2", "b1", "a3", "b2"}));
    EXPECT_EQ(f.scene().routineCount(), 2u);
}

TEST(Routines, WaitSecondsCountsGameTime) {
    EngineFixture f;
    auto* r = f.scene().CreateObject("r")->AddComponent<Runner>();
    r->StartCoroutine(r->Timed(0.5), "timed");
    f.frames(29);
    EXPECT_EQ(r->log.size(), 1u);
    f.frames(2);
    ASSERT_EQ(r->log.size(), 2u);
    EXPECT_EQ(r->log[1], "done@30");
}

TEST(Routines, StopByNameStopsEveryInstanceOfThatNameOnly) {
    EngineFixture f;
    auto* r = f.scene().CreateObject("r")->AddComponent<Runner>();
    r->StartCoroutine(r->Steps("a", 5), "A");
    r->StartCoroutine(r->Steps("b", 5), "A");
    r->StartCoroutine(r->Steps("c", 5), "C");
    r->StopCoroutine("A");
    r->log.clear();
    f.frames(1);
    EXPECT_EQ(r->log, (std::vector<std::string>{"c1"}));
}

TEST(Routines, StoppingAnotherRoutineDuringThePassIsSafe) {
    EngineFixture f;
    auto* victim = f.scene().CreateObject("v")->AddComponent<Runner>();
    auto* stopper = f.scene().CreateObject("s")->AddComponent<Runner>();
    stopper->other = victim;
    f.frames(1);
    victim->StartCoroutine(victim->Steps("v", 100), "victim");
    stopper->StartCoroutine(stopper->StopOther(), "stopper");
    victim->StartCoroutine(victim->Steps("v", 100), "victim");  // after the stopper: stopped in the same pass
    victim->log.clear();
    f.frames(3);
    EXPECT_TRUE(victim->log.empty());
}

TEST(Routines, ARoutineThatDestroysItsOwnObjectEndsCleanly) {
    EngineFixture f;
    auto* obj = f.scene().CreateObject("self");
    auto* r = obj->AddComponent<Runner>();
    std::vector<std::string>* log = &r->log;
    eng::Ref<Runner> ref(r);
    r->StartCoroutine(r->DestroySelf(), "d");
    EXPECT_EQ(*log, (std::vector<std::string>{"before"}));
    f.frames(3);
    EXPECT_FALSE(ref);
    EXPECT_EQ(f.scene().routineCount(), 0u);
}

TEST(Routines, ARoutineStoppingItselfRunsToItsNextWaitThenEnds) {
    EngineFixture f;
    auto* r = f.scene().CreateObject("r")->AddComponent<Runner>();
    r->StartCoroutine(r->StopSelf(), "self");
    f.frames(2);
    EXPECT_EQ(r->log, (std::vector<std::string>{"a"}));
}

static_assert(eng::Component::HasNoHooks<Silent>() && eng::Component::HasNoHooks<Runner>());
static_assert(!eng::Component::HasNoHooks<Recorder>() && !eng::Component::HasNoHooks<Toggler>());
static_assert(eng::Component::EmptyHooksOf<Toggler>() ==
              (eng::Component::kFixedUpdatePhase | eng::Component::kLateUpdatePhase |
               eng::Component::kOverlayPhase));

// Parts made only of components without hooks are passed over when their tree turns on or off; every
// component with hooks below them, or one that runs a routine, is still reached, wherever it came from.
TEST(SceneLifecycle, WalksPassOverPartsWithoutHooksButReachEveryHookAndRoutineBelowThem) {
    using Log = std::vector<std::string>;
    Log log;  // outlives the fixture: hooks still write to it at shutdown
    EngineFixture f;
    auto* car = f.scene().CreateObject("car");
    auto* body = f.scene().CreateObject("body", car);
    auto* shell = body->AddComponent<Silent>();
    auto* light = f.scene().CreateObject("light", body);
    auto* lamp = light->AddComponent<Runner>();
    auto* elsewhere = f.scene().CreateObject("elsewhere");
    auto* recorder = elsewhere->AddComponent<Recorder>();
    recorder->log = &log;
    f.frames(1);
    log.clear();

    // Still answered right without the walks.
    EXPECT_TRUE(shell->isActiveAndEnabled());
    car->SetActive(false);
    EXPECT_FALSE(shell->isActiveAndEnabled());
    car->SetActive(true);
    EXPECT_TRUE(shell->isActiveAndEnabled());

    // A component with hooks moved in below them, and one that runs a routine, are reached.
    elsewhere->SetParent(light);
    lamp->StartCoroutine(lamp->Steps("blink", 100), "blink");
    car->SetActive(false);
    EXPECT_EQ(log, (Log{"OnDisable"}));
    EXPECT_FALSE(lamp->IsRoutineRunning("blink"));
    EXPECT_FALSE(lamp->isActiveAndEnabled());
    car->SetActive(true);
    EXPECT_EQ(log, (Log{"OnDisable", "OnEnable"}));
    EXPECT_TRUE(lamp->isActiveAndEnabled());

    // Kept aside and taken again, then moved out: the counts follow the tree.
    ASSERT_TRUE(f.scene().Park(*body, "bodies"));
    EXPECT_EQ(log.back(), "OnDisable");
    auto* next = f.scene().CreateObject("next");
    ASSERT_EQ(f.scene().Unpark("bodies", next), body);
    body->SetActive(true);
    EXPECT_EQ(log.back(), "OnEnable");
    next->SetActive(false);
    EXPECT_EQ(log.back(), "OnDisable");
    EXPECT_FALSE(lamp->isActiveAndEnabled());
    next->SetActive(true);
    elsewhere->SetParent(nullptr);
    log.clear();
    next->SetActive(false);
    EXPECT_TRUE(log.empty());
    EXPECT_FALSE(lamp->isActiveAndEnabled());
    // Its component gone, the part moves back in; the walks still find the routine's component.
    eng::Destroy(recorder);
    f.frames(1);
    EXPECT_EQ(log, (Log{"Update", "LateUpdate", "OnDisable", "OnDestroy"}));
    elsewhere->SetParent(body);
    next->SetActive(true);
    lamp->StartCoroutine(lamp->Steps("blink", 100), "blink");
    next->SetActive(false);
    EXPECT_FALSE(lamp->IsRoutineRunning("blink"));
}

TEST(Routines, DeactivatingTheObjectStopsItsRoutines) {
    EngineFixture f;
    auto* obj = f.scene().CreateObject("r");
    auto* r = obj->AddComponent<Runner>();
    r->StartCoroutine(r->Steps("x", 10), "x");
    obj->SetActive(false);
    obj->SetActive(true);
    r->log.clear();
    f.frames(2);
    EXPECT_TRUE(r->log.empty());
    EXPECT_EQ(r->StartCoroutine(eng::Routine{}), 0u);
    obj->SetActive(false);
    EXPECT_EQ(r->StartCoroutine(r->Steps("y", 1), "y"), 0u);  // an inactive object runs nothing
    EXPECT_TRUE(r->log.empty());
}

TEST(Routines, AFailingRoutineIsLoggedAndEnds) {
    testlog::ExpectError("routine failed on purpose");
    EngineFixture f;
    auto* r = f.scene().CreateObject("r")->AddComponent<Runner>();
    r->StartCoroutine(r->Throws(), "t");
    f.frames(2);
    EXPECT_FALSE(r->IsRoutineRunning("t"));
    EXPECT_EQ(f.scene().routineCount(), 0u);
}

// ---- objects ----

TEST(Objects, PathsParentingAndWorldTransforms) {
    EngineFixture f;
    auto* a = f.scene().CreateObject("a");
    auto* b = f.scene().CreateObject("b", a);
    auto* c = f.scene().CreateObject("c", b);
    EXPECT_EQ(c->path(), "a/b/c");
    EXPECT_EQ(f.scene().Find("a/b/c"), c);
    EXPECT_EQ(f.scene().Find("a/x"), nullptr);
    a->transform().setLocalPosition({10, 0, 0});
    a->transform().setLocalEulerAngles({0, 90, 0});
    b->transform().setLocalPosition({0, 0, 1});
    eng::Vec3 p = b->transform().position();
    EXPECT_NEAR(p.x, 11, 1e-4);
    EXPECT_NEAR(p.z, 0, 1e-4);
    eng::Vec3 fwd = b->transform().forward();
    EXPECT_NEAR(fwd.x, 1, 1e-4);
    c->SetParent(nullptr, true);
    EXPECT_NEAR(c->transform().position().x, 11, 1e-4);
    c->transform().setEulerAngles({30, 45, 10});
    eng::Vec3 e = c->transform().eulerAngles();
    EXPECT_NEAR(e.x, 30, 1e-3);
    EXPECT_NEAR(e.y, 45, 1e-3);
    EXPECT_NEAR(e.z, 10, 1e-3);
    b->transform().setPosition({3, 4, 5});
    eng::Vec3 q = b->transform().position();
    EXPECT_NEAR(q.x, 3, 1e-4);
    EXPECT_NEAR(q.y, 4, 1e-4);
    EXPECT_NEAR(q.z, 5, 1e-4);
}

struct Wheel : eng::Component {
    int spokes = 0;
    int spokesAtAwake = -1;
    void Awake() override { spokesAtAwake = spokes; }
};

TEST(Objects, InstantiateMakesFreshCopiesThatWakeAfterTheirFieldsAreSet) {
    EngineFixture f;
    eng::Template t{"car", [](eng::GameObject& root) {
                        auto* w = root.scene().CreateObject("wheel", &root)->AddComponent<Wheel>();
                        w->spokes = 5;
                    }};
    auto* one = f.scene().Instantiate(t);
    auto* two = f.scene().Instantiate(t);
    ASSERT_NE(one, two);
    auto* w1 = one->Find("wheel")->GetComponent<Wheel>();
    auto* w2 = two->GetComponentInChildren<Wheel>();
    ASSERT_NE(w1, w2);
    EXPECT_EQ(w1->spokesAtAwake, 5);
    EXPECT_EQ(w2->spokesAtAwake, 5);
}

TEST(Resources, AsynchronousLoadsCompleteOnALaterFrame) {
    EngineFixture f;
    auto& res = f.engine.resources();
    res.RegisterTemplate("Things/box", eng::Template{"box", {}});
    auto req = res.LoadAsync("Things/box", f.engine.time().frameCount);
    auto missing = res.LoadAsync("Things/none", f.engine.time().frameCount);
    EXPECT_FALSE(req->isDone());
    f.frames(1);
    ASSERT_TRUE(req->isDone());
    ASSERT_TRUE(req->asset());
    EXPECT_EQ(req->asset()->kind, eng::AssetKind::Template);
    EXPECT_TRUE(missing->isDone());
    EXPECT_EQ(missing->asset(), nullptr);
    EXPECT_FALSE(res.FindFile("../etc/passwd"));
}

}  // namespace
