/*
 * Tests how cars move through the service lines on a small floor built in code, with the rate of
 * new cars set by hand. Station builds routes, machines, animators and car templates; runChecked
 * steps it, checks the machines' lists after each frame and adds new cars to a Tally; the tests
 * then judge the totals. One test lets cars arrive at random, the other switches arrivals off and
 * follows only the cars placed at the start.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <vector>

#include "core/GameManager.h"
#include "core/ResourceManager.h"
#include "engine/Animator.h"
#include "engine/Resources.h"
#include "floor/SLCarAnimation.h"
#include "floor/SLCarsControll.h"
#include "floor/SLMachineAnimators.h"
#include "floor/SLMachineControll.h"
#include "floor/SLMachineLevel1.h"
#include "floor/SLMachineScript.h"
#include "floor/SLPathCompoent.h"
#include "floor/SLPathControl.h"
#include "floor/SLPathManager.h"
#include "tables/SLLevelManager.h"
#include "tests/engine/TestPlatform.h"

// Cars that really drive: the floor's controllers with hand-made straight routes and simple car templates,
// run headless for minutes of game time.
namespace {

using Cars = std::vector<eng::Ref<SLCarAnimation>>;

// Lays a route along x at one height. The stops at 20, 30, 40 and 50 are listed twice in PathInfo,
// and the named stop locations must equal those points exactly. The start at 1 lies before the
// first path point, and the speed-up point at 60 is listed once.
void straightRoute(SLPathCompoent& r, float y) {
    auto at = [y](float x) { return eng::Vec3{x, y, 0}; };
    const float xs[] = {2, 8, 14, 20, 20, 30, 30, 40, 40, 50, 50, 60, 70};
    for (float x : xs) r.PathInfo.push_back({at(x), {0, 90, 0}});
    r.StartLoacation = at(1);
    r.WaitingEndedLocation = at(20);
    r.FixLocation = at(30);
    r.SprayPaintingLoacation = at(40);
    r.AccessoryLocation = at(50);
    r.SpeedUpLocation = at(60);
}

struct Station : test::EngineFixture {
    GameManager* gm = nullptr;
    SLLevelManager* tables = nullptr;
    SLMachineControll* machines = nullptr;
    SLCarsControll* cars = nullptr;
    std::vector<SLMachineScript*> lines;

    // Static because it runs while the base class is being constructed, before any member of
    // Station exists.
    static eng::EngineConfig seeded(uint64_t seed) {
        eng::EngineConfig c;
        c.seed = seed;
        return c;
    }

    // Takes three levels per machine in the order fixing, painting, adding. The car templates are
    // registered first, so they are in place before any controller can ask for one.
    Station(int count, std::vector<int32_t> levels, uint64_t seed) : test::EngineFixture(seeded(seed)) {
        registerCars();
        eng::Scene& s = scene();
        eng::Scene::BuildScope scope(s);
        gm = s.CreateObject("GameManager")->AddComponent<GameManager>();
        eng::GameObject* tablesObj = s.CreateObject("SLLevelManager");
        tablesObj->SetActive(false);  // hand-set rows, never replaced by a load
        tables = tablesObj->AddComponent<SLLevelManager>();
        auto freq = std::make_shared<AddtionLevelInfoModel>();
        freq->car_freq_time = 1.0f;
        tables->frequencyLevelModel = freq;
        auto speed = std::make_shared<LevelInfoModel>();
        speed->speedTime = 2.0f;
        tables->currentSpeedModel = speed;
        gm->LevelManager = tables;
        // Missing entries become 0, so a short list such as {1, 1, 1, 1, 0, 0} leaves every
        // machine from the third on an empty lot.
        levels.resize(24, 0);
        gm->MachineLevels = levels;

        s.CreateObject("ResourceManager")->AddComponent<ResourceManager>();
        s.CreateObject("SLPathManager")->AddComponent<SLPathManager>();
        auto* paths = s.CreateObject("SLPathControl")->AddComponent<SLPathControl>();
        machines = s.CreateObject("SLMachineControll")->AddComponent<SLMachineControll>();
        for (int i = 0; i < count; ++i) {
            auto* r = s.CreateObject("route", &paths->gameObject())->AddComponent<SLPathCompoent>();
            straightRoute(*r, 10.0f + 10.0f * float(i));
            // A hand-made route has to pass the same rules as the shipped ones, otherwise a later
            // failure could come from the route and not from the cars.
            EXPECT_TRUE(CheckRouteInvariants(*r).empty());
            paths->AllPathArr.push_back(r);
            eng::GameObject* root = s.CreateObject("machine", &machines->gameObject());
            auto* m = root->AddComponent<SLMachineScript>();
            // Three level objects with three stage animators each give a machine nine in all, so
            // whichever level is in use has an animator for every stage.
            for (int lv = 0; lv < 3; ++lv) {
                eng::GameObject* levelObj = s.CreateObject("level", root);
                auto* level = levelObj->AddComponent<SLMachineLevel1>();
                eng::Animator* anims[3];
                for (int stage = 0; stage < 3; ++stage) {
                    anims[stage] = s.CreateObject("stage", levelObj)->AddComponent<eng::Animator>();
                    SetUpStageAnimator(*anims[stage], stage);
                }
                level->FixingAnimation = anims[0];
                level->PaintingAnimation = anims[1];
                level->AddingAnimation = anims[2];
                m->Machines.push_back(level);
            }
            auto* lever = s.CreateObject("LiftingLever", root)->AddComponent<eng::Animator>();
            SetUpLiftingLeverAnimator(*lever);
            m->LiftingLever = lever;
            machines->MachinesArr.push_back(m);
            lines.push_back(m);
        }
        cars = s.CreateObject("SLCarsControll")->AddComponent<SLCarsControll>();
    }
    // This body runs before the base fixture is torn down, so the objects are destroyed while the
    // engine is still there.
    ~Station() { scene().DestroyAll(); }

    // All eight kinds share one minimal car. The painted part hangs under goodCar, while the loose
    // part hangs directly under body.
    void registerCars() {
        for (int kind = 0; kind < 8; ++kind)
            engine.resources().RegisterTemplate(
                SLPathManager::CarTemplatePath(kind),
                eng::Template{"car", [](eng::GameObject& root) {
                                  auto* car = root.AddComponent<SLCarAnimation>();
                                  eng::GameObject* body = root.scene().CreateObject("body", &root);
                                  car->badCar = root.scene().CreateObject("badCar", body);
                                  car->goodCar = root.scene().CreateObject("goodCar", body);
                                  car->Painting.push_back(
                                      root.scene().CreateObject("Painting_0", car->goodCar.get()));
                                  car->parts.push_back(root.scene().CreateObject("parts_0", body));
                              }});
    }

    // Every car the controller holds at this moment.
    std::vector<SLCarAnimation*> liveCars() const {
        std::vector<SLCarAnimation*> out;
        for (auto& child : cars->gameObject().children())
            if (!child->isDestroyed())
                if (auto* c = child->GetComponent<SLCarAnimation>()) out.push_back(c);
        return out;
    }
};

// Remembers every car met during a run: seen holds addresses for telling cars apart, refs tells
// which of them are gone.
struct Tally {
    std::set<SLCarAnimation*> seen;
    std::vector<eng::Ref<SLCarAnimation>> refs;
    size_t finished() const {
        return size_t(std::count_if(refs.begin(), refs.end(), [](auto& r) { return !r; }));
    }
};

// Runs the station, checking after every frame that the machines' lists hold only living cars, each in at
// most one list, a queue of at most 4 and at most one car at the fixing stop (later stops may hold a second
// car that finished fixing while the first still works there).
void runChecked(Station& st, int frames, Tally& tally) {
    // An ASSERT_ leaves only the function it stands in, so a failure ends this run early and the
    // calling test goes on to its own checks.
    for (int frame = 0; frame < frames; ++frame) {
        st.frames(1);
        // The Ref is taken at the first sighting, while the car is alive; that is what lets
        // finished() count it later.
        for (SLCarAnimation* c : st.liveCars())
            if (tally.seen.insert(c).second) tally.refs.push_back(c);
        for (SLMachineScript* m : st.lines) {
            const Cars* lists[] = {&m->waitingArr, &m->CurrentFixingArr, &m->CurrentPaintingArr,
                                   &m->CurrentAddingParts};
            std::set<SLCarAnimation*> once;
            for (const Cars* l : lists)
                for (auto& r : *l) {
                    ASSERT_TRUE(r) << "a gone car is still listed, frame " << frame;
                    ASSERT_TRUE(once.insert(r.get()).second) << "a car in two lists, frame " << frame;
                }
            ASSERT_LE(m->waitingArr.size(), 4u);
            ASSERT_LE(m->CurrentFixingArr.size(), 1u);
        }
    }
}

TEST(FloorScenario, CarsComeQueueGetServedAndLeaveTheListsWhenTheirRouteEnds) {
    for (uint64_t seed : {1u, 7u, 42u}) {
        // Machine 0 has all three stages, machine 1 only fixing, and machine 2 none. The three
        // seeds vary the random choices, so the limits have to hold for more than one course of
        // play.
        Station st(3, {1, 1, 1, 1, 0, 0}, seed);
        Tally tally;
        runChecked(st, 60 * 180, tally);
        EXPECT_GT(tally.seen.size(), 10u) << "seed " << seed;
        EXPECT_GT(tally.finished(), 5u) << "seed " << seed;
        // The third machine is an empty lot: no car was ever sent there.
        for (SLCarAnimation* c : st.liveCars()) EXPECT_NE(c->CurrentLine, 2) << "seed " << seed;
        EXPECT_GT(st.gm->currentExp, BigInt(0)) << "seed " << seed;
    }
}

TEST(FloorScenario, DefaultCarsStartOnTheirStopsAndLeaveLikeAnyOther) {
    Station st(2, {1, 1, 0, 1, 0, 1}, 3);
    st.gm->setEquipLevel(2);
    st.tables->frequencyLevelModel = std::make_shared<AddtionLevelInfoModel>();  // no new cars
    Tally tally;
    runChecked(st, 3, tally);
    ASSERT_EQ(st.liveCars().size(), 4u);  // one per working stage
    EXPECT_EQ(st.lines[0]->CurrentFixingArr.size(), 1u);
    EXPECT_EQ(st.lines[0]->CurrentPaintingArr.size(), 1u);
    EXPECT_EQ(st.lines[1]->CurrentFixingArr.size(), 1u);
    EXPECT_EQ(st.lines[1]->CurrentAddingParts.size(), 1u);
    EXPECT_TRUE(st.lines[0]->AnimatorIsPlaying(0));
    EXPECT_TRUE(st.lines[1]->AnimatorIsPlaying(2));
    runChecked(st, 1, tally);  // the cars' own set-up puts them on their stops
    const eng::Vec3 onStop = st.lines[1]->CurrentAddingParts.front()->transform().localPosition();
    EXPECT_EQ(onStop, SLPathControl::PathOfLine(1)->AccessoryLocation);
    runChecked(st, 60 * 60, tally);
    EXPECT_EQ(tally.finished(), 4u);
    EXPECT_TRUE(st.liveCars().empty());
    // Once the last car has left, no stage may go on playing.
    for (SLMachineScript* m : st.lines)
        for (int stage = 0; stage < 3; ++stage) EXPECT_FALSE(m->AnimatorIsPlaying(stage));
}

}  // namespace
