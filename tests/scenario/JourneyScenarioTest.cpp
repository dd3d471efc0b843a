// Whole-floor journeys: the shipped station, tables and car templates, run headless and seeded. Every car is
// watched from before its set-up: its reports must follow the journey, every stage must pay exactly what
// the current rows say, every income label must go after a second, and the finished look must show.
#include <gtest/gtest.h>

#include <set>
#include <vector>

#include "core/GameManager.h"
#include "core/ResourceManager.h"
#include "floor/CarTemplates.h"
#include "floor/FloorBuilder.h"
#include "floor/Payment.h"
#include "floor/SLCarAnimation.h"
#include "floor/SLCarsControll.h"
#include "floor/SLMachineControll.h"
#include "floor/SLMachineScript.h"
#include "floor/SLShowCoineView.h"
#include "floor/ScreenTouchEventScript.h"
#include "tables/SLLevelManager.h"
#include "tests/scenario/StationRig.h"

namespace {

using T = SLCarAnimationType;

// What one car said and what it should have been paid.
struct Watch {
    std::vector<T> reports;
    bool placed = false;  // a default car, put straight into a stage
};

struct Ledger {
    BigInt money, exp;
    int stages = 0;
};

// The pay the current rows give for the stage that just ended.
StagePay Expected(const GameManager& gm, const SLCarAnimation& car, int stage) {
    const SLLevelManager& t = *gm.LevelManager;
    const SLMachineScript* m = car.machine();
    return ComputeStagePay(t.currentPriceModel->price, t.wcLevelModel->wc_speed_extra_add,
                           t.drinksLevelModel->floating_gifts_extra_price, m ? m->LevelOf(stage) : 0,
                           car.carLevel, car.CurrentType, gm.isStartDoubleIncome, gm.incomeType);
}

std::vector<T> Folded(const std::vector<T>& in) {
    std::vector<T> out;
    for (T t : in)
        if (out.empty() || out.back() != t) out.push_back(t);
    return out;
}

TEST(JourneyScenario, EveryCarDrivesItsLinePaysEachStageAndShowsItsLabelForASecond) {
    // Every line with all three stages, at different levels; equipment 3 brings default cars as well.
    std::vector<int32_t> levels;
    for (int m = 0; m < 8; ++m) levels.insert(levels.end(), {1 + m % 3, 1 + (m + 1) % 3, 1 + (m + 2) % 3});
    station::Station f(5, station::Busy(levels, 3));

    // Watches by index, never by address: a finished car's memory may come back as a new car.
    std::vector<Watch> watched;
    std::vector<eng::Ref<SLCarAnimation>> refs;
    Ledger expected;
    auto isWatched = [&](SLCarAnimation* car) {
        for (auto& r : refs)
            if (r.get() == car) return true;
        return false;
    };
    auto watch = [&](SLCarAnimation* car) {
        const size_t index = watched.size();
        watched.push_back({});
        watched[index].placed =
            car->type() == T::Fixing || car->type() == T::Painting || car->type() == T::AddingParts;
        refs.push_back(car);
        car->CarAniamtionCallBack.add([&, car, index](SLCarAnimationType t, int32_t, SLCarAnimation*) {
            watched[index].reports.push_back(t);
            const int stage = t == T::FixingEnded        ? 0
                              : t == T::PaintingEnded    ? 1
                              : t == T::AddingPartsEnded ? 2
                                                         : -1;
            if (stage < 0) return;
            StagePay pay = Expected(*f.gm, *car, stage);
            expected.money += pay.income;
            expected.exp += pay.exp;
            ++expected.stages;
        });
    };

    struct Label {
        eng::Ref<eng::GameObject> obj;
        int64_t shownAt;
    };
    std::vector<Label> labels;
    auto isKnownLabel = [&](eng::GameObject* obj) {
        for (auto& l : labels)
            if (l.obj.get() == obj) return true;
        return false;
    };
    const int64_t frames = 60 * 60;
    for (int64_t i = 0; i < frames; ++i) {
        // A tap every four seconds hurries everyone.
        if (i % 240 == 239) ScreenTouchEventScript::Instance()->ScreenDidTouch();
        f.engine.Frame();
        const int64_t now = f.engine.time().frameCount;
        // New copies have not had their set-up yet: they are watched from their first report on.
        for (SLCarAnimation* car : f.scene().FindComponents<SLCarAnimation>())
            if (!isWatched(car)) watch(car);
        for (auto& child : ScreenTouchEventScript::Instance()->gameObject().children())
            if (child->GetComponent<SLShowCoineView>() && !isKnownLabel(child.get()))
                labels.push_back({child.get(), now});
        // Shown in some frame, removed at the end of the frame one second later.
        for (const Label& l : labels) {
            const bool due = now - l.shownAt >= 60;
            ASSERT_EQ(bool(l.obj), !due) << (due ? "a label outlived its second" : "a label went early");
        }
    }

    // Money and experience are exactly the sum of the stage pays.
    EXPECT_EQ(f.gm->currentMoney, expected.money);
    EXPECT_EQ(f.gm->currentExp, expected.exp);
    EXPECT_GE(expected.stages, 20);
    EXPECT_EQ(int(labels.size()), expected.stages);

    int finished = 0;
    const std::vector<T> stages = {T::Fixing,        T::FixingEnded,   T::GoToPainting, T::Painting,
                                   T::PaintingEnded, T::GoToAdding,    T::AddingParts,  T::AddingPartsEnded,
                                   T::GoToJumping,   T::AnimationEnded};
    for (const Watch& w : watched) {
        const std::vector<T> folded = Folded(w.reports);
        ASSERT_FALSE(folded.empty());
        if (w.placed) continue;  // default cars start in the middle of the chain
        EXPECT_EQ(folded.front(), T::None);
        // Before the fixing stop only queue states; the car leaves the queue once.
        size_t first = 0;
        while (first < folded.size() && folded[first] != T::Fixing) ++first;
        int leaves = 0;
        for (size_t k = 0; k < first; ++k) {
            EXPECT_TRUE(folded[k] == T::None || folded[k] == T::waiting || folded[k] == T::waitingEnded ||
                        folded[k] == T::GoToFixing)
                << SLCarAnimationTypeName(folded[k]);
            leaves += folded[k] == T::waitingEnded;
        }
        if (folded.back() != T::AnimationEnded) continue;  // still on the floor
        ++finished;
        EXPECT_EQ(leaves, 1);
        EXPECT_EQ(std::vector<T>(folded.begin() + long(first), folded.end()), stages);
    }
    EXPECT_GE(finished, 3);
    int gone = 0;
    for (auto& r : refs) gone += !r;
    EXPECT_GE(gone, finished);
}

TEST(JourneyScenario, FinishedLookAndTapsOnTheShippedCars) {
    // One working line; the car that has just had its parts shows the repaired body, a colour and parts.
    station::Station f(9, station::Busy({1, 1, 1}, 1));
    eng::Ref<SLCarAnimation> seen;
    bool checked = false;
    for (int i = 0; i < 120 * 60 && !checked; ++i) {
        f.engine.Frame();
        if (!seen)
            for (SLCarAnimation* car : f.scene().FindComponents<SLCarAnimation>()) {
                seen = car;
                car->CarAniamtionCallBack.add(
                    [&checked, car](SLCarAnimationType t, int32_t, SLCarAnimation*) {
                        if (t != T::AddingPartsEnded || checked) return;
                        checked = true;
                        EXPECT_TRUE(car->goodCar->activeSelf());
                        EXPECT_FALSE(car->badCar->activeSelf());
                        int colours = 0, parts = 0;
                        for (size_t k = 0; k < car->Painting.size(); ++k)
                            if (car->Painting[k]->activeSelf()) {
                                ++colours;
                                EXPECT_NE(k, 0u);
                            }
                        for (auto& p : car->parts) parts += p->activeSelf();
                        EXPECT_EQ(colours, 1);
                        EXPECT_GE(parts, 1);
                    });
                break;
            }
        if (seen && seen->type() == T::waiting) {
            // A tap at the queue doubles the speed of the shipped car.
            ScreenTouchEventScript::Instance()->ScreenDidTouch();
            EXPECT_FLOAT_EQ(seen->moveingToWaitSpeed, seen->halfMoveToWaitSpeed);
        }
    }
    EXPECT_TRUE(checked);
}

}  // namespace
