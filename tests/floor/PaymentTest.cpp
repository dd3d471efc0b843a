// What a finished stage pays, the floating income label and the three look changes.
#include <gtest/gtest.h>

#include <set>

#include "floor/Payment.h"
#include "tests/floor/FloorTestRig.h"

namespace {

using floortest::Rig;
using T = SLCarAnimationType;

BigInt Big(const char* text) {
    return *BigInt::parse(text);
}

TEST(StagePay, FollowsTheOrderOfMultiplicationsAndTruncatingDivisions) {
    struct Case {
        const char* price;
        int32_t wc, drinks, level, carLevel, carType;
        bool running;
        DoubleIncomeType kind;
        const char* income;
        int exp;
    };
    using D = DoubleIncomeType;
    const Case cases[] = {
        // (10 * 125) / 100 = 12, + 2 = 14, * 3 = 42; bonus 20 gives 12 experience.
        {"10", 5, 2, 3, 1, 5, false, D::none, "42", 12},
        {"10", 5, 2, 3, 1, 5, true, D::coin, "84", 12},
        {"10", 5, 2, 3, 1, 5, true, D::exp, "42", 24},
        {"10", 5, 2, 3, 1, 5, true, D::speed, "42", 12},
        {"10", 5, 2, 3, 1, 5, true, D::none, "42", 12},
        {"10", 5, 2, 3, 1, 5, false, D::coin, "42", 12},  // a kind left over without a running buff
        // 3 * 110 / 100 truncates 330 / 100 to 3.
        {"3", 0, 0, 1, 1, 3, false, D::none, "3", 11},
        // The drinks extra is added before the level multiplies.
        {"0", 0, 5, 3, 1, 0, false, D::none, "15", 10},
        {"199", 0, 0, 1, 1, 0, false, D::none, "199", 10},
        {"199", 1, 0, 1, 1, 0, false, D::none, "200", 10},  // 199 * 101 / 100 = 200.99 -> 200
        // A stage that is not built pays nothing but still gives experience.
        {"1000", 50, 7, 0, 1, 7, true, D::coin, "0", 13},
        // Grades: odd kinds earn 10 % per step of carLevel + kind / 2 - 1, even kinds nothing.
        {"100", 0, 0, 1, 2, 7, false, D::none, "140", 14},
        {"100", 0, 0, 1, 5, 6, false, D::none, "100", 10},
        {"100", 0, 0, 1, 3, 1, false, D::none, "120", 12},
        // Far beyond 64 bits, exactly.
        {"123456789012345678901234567890", 10, 3, 2, 1, 7, true, D::coin, "691358018469135801846913580196",
         13},
    };
    for (const Case& c : cases) {
        StagePay pay =
            ComputeStagePay(Big(c.price), c.wc, c.drinks, c.level, c.carLevel, c.carType, c.running, c.kind);
        EXPECT_EQ(pay.income, Big(c.income)) << c.price << " kind " << c.carType << " level " << c.level;
        EXPECT_EQ(pay.exp, BigInt(c.exp)) << c.price << " kind " << c.carType;
    }
}

TEST(StagePay, CarKindBonusAndExperiencePerKindAtGradeOne) {
    const int bonus[] = {0, 0, 0, 10, 0, 20, 0, 30};
    const int exp[] = {10, 10, 10, 11, 10, 12, 10, 13};
    for (int kind = 0; kind < 8; ++kind) {
        EXPECT_EQ(CarKindBonusPercent(1, kind), bonus[kind]) << kind;
        EXPECT_EQ(ComputeStagePay(BigInt(0), 0, 0, 1, 1, kind, false, DoubleIncomeType::none).exp,
                  BigInt(exp[kind]))
            << kind;
    }
}

TEST(StagePay, EachStageIsPaidWithItsOwnLevelIntoTheGameState) {
    Rig rig(floortest::JourneyFloor({1, 2, 3}));
    rig.setPrice(BigInt(10), 5, 2);
    rig.gm->currentMoney = BigInt(1000);
    rig.gm->currentExp = BigInt(7);
    SLCarAnimation* car = rig.spawn(5);
    eng::Ref<SLCarAnimation> ref(car);
    std::vector<BigInt> money;
    car->CarAniamtionCallBack.add([&](SLCarAnimationType t, int32_t, SLCarAnimation*) {
        // The pay comes after the end report of fixing and painting, before that of adding parts.
        if (t == T::FixingEnded || t == T::PaintingEnded || t == T::AddingParts || t == T::AnimationEnded)
            money.push_back(rig.gm->currentMoney);
    });
    ASSERT_TRUE(rig.runUntil([&] { return !ref; }));
    // Per stage (10 * 125 / 100 + 2) = 14 times the stage level: 14, 28, 42; 12 experience each.
    EXPECT_EQ(rig.gm->currentMoney, BigInt(1000 + 14 + 28 + 42));
    EXPECT_EQ(rig.gm->currentExp, BigInt(7 + 3 * 12));
    ASSERT_FALSE(money.empty());
    EXPECT_EQ(money.front(), BigInt(1000));  // nothing paid when fixing reports its end
    EXPECT_EQ(money.back(), BigInt(1084));
}

TEST(StagePay, UpgradesCountFromTheNextStageEndAndBuffsDoubleTheirShare) {
    Rig rig(floortest::JourneyFloor({2, 0, 0}));
    SLCarAnimation* car = rig.placeInto(0, T::Fixing, nullptr, 3);  // kind 3: bonus 10, 11 experience
    rig.engine.Frame();
    rig.setPrice(BigInt(50), 0, 1);  // read at the stage end, not at its start
    rig.gm->isStartDoubleIncome = true;
    rig.gm->incomeType = DoubleIncomeType::coin;
    car->OilingEndedCalculate(0);
    // (50 * 110 / 100 + 1) * 2 = 112, doubled: 224.
    EXPECT_EQ(rig.gm->currentMoney, BigInt(224));
    EXPECT_EQ(rig.gm->currentExp, BigInt(11));
    ASSERT_TRUE(car->ConieView);
    EXPECT_EQ(car->ConieView->money->text, "+ 224");

    rig.gm->incomeType = DoubleIncomeType::exp;
    car->OilingEndedCalculate(1);  // painting not built on this machine: level 0 pays nothing
    EXPECT_EQ(rig.gm->currentMoney, BigInt(224));
    EXPECT_EQ(rig.gm->currentExp, BigInt(11 + 22));
    EXPECT_EQ(car->ConieView->money->text, "+ 0");
}

TEST(IncomeLabel, ShowsAboveTheCarAndGoesAfterOneSecond) {
    Rig rig(floortest::JourneyFloor({1, 0, 0}));
    rig.setPrice(Big("1234"), 0, 0);
    SLCarAnimation* car = rig.placeInto(0, T::Fixing);
    rig.engine.Frame();
    car->OilingEndedCalculate(0);
    eng::Ref<SLShowCoineView> first = car->ConieView;
    ASSERT_TRUE(first);
    eng::Ref<eng::GameObject> label(&first->gameObject());
    EXPECT_EQ(label->parent(), &rig.touch->gameObject());
    EXPECT_EQ(first->money->text, "+ 1.2k");
    EXPECT_EQ(first->mTarget.get(), &car->gameObject());
    EXPECT_EQ(label->transform().localScale(), (eng::Vec3{1, 1, 1}));

    // The label stands over the stop where the car was paid, 0.3 above it, and rises from there while the
    // car drives on; after half a second it fades.
    auto pivotOnScreen = [](SLShowCoineView& v) {
        eng::RectTransform& rt = eng::RectTransform::Of(v.gameObject());
        eng::UIFrame f = rt.frame();
        return f.apply({rt.pivot.x * f.size.x, rt.pivot.y * f.size.y});
    };
    const eng::Vec3 stop =
        rig.camera->WorldToScreenPoint(car->transform().position() + eng::Vec3{0, 0.3f, 0});
    car->StopAllCoroutines();
    car->transform().setLocalPosition(car->transform().localPosition() + eng::Vec3{1, 0, 0});
    eng::Vec2 last = pivotOnScreen(*first);
    EXPECT_NEAR(last.x, stop.x, 0.01f);
    EXPECT_NEAR(last.y, stop.y, 0.01f);
    for (int i = 0; i < 10; ++i) {
        rig.engine.Frame();
        const eng::Vec2 p = pivotOnScreen(*first);
        EXPECT_NEAR(p.x, stop.x, 0.01f);
        EXPECT_GT(p.y, last.y);
        last = p;
    }
    EXPECT_FLOAT_EQ(first->money->color.a, 1.0f);
    rig.frames(35);
    EXPECT_LT(first->money->color.a, 0.7f);
    EXPECT_GT(first->money->color.a, 0.0f);

    // A second label later; each goes one second after it came.
    rig.frames(1);  // 46 frames after the first
    car->OilingEndedCalculate(0);
    eng::Ref<eng::GameObject> second(&car->ConieView->gameObject());
    EXPECT_NE(second.get(), label.get());
    rig.frames(13);  // 59 frames after the first
    EXPECT_TRUE(label);
    rig.engine.Frame();
    EXPECT_FALSE(label);
    EXPECT_TRUE(second);
    rig.frames(45);
    EXPECT_TRUE(second);
    rig.engine.Frame();
    EXPECT_FALSE(second);
}

// The label's place over its stop is worked out again whenever the camera pans or zooms.
TEST(IncomeLabel, StaysOverItsStopWhileTheCameraMoves) {
    Rig rig(floortest::JourneyFloor({1, 0, 0}));
    SLCarAnimation* car = rig.placeInto(0, T::Fixing);
    rig.engine.Frame();
    car->StopAllCoroutines();
    car->OilingEndedCalculate(0);
    SLShowCoineView* view = car->ConieView.get();
    ASSERT_NE(view, nullptr);
    const eng::Vec3 stop = car->transform().position() + eng::Vec3{0, 0.3f, 0};
    auto pivotX = [&] {
        eng::RectTransform& rt = eng::RectTransform::Of(view->gameObject());
        eng::UIFrame f = rt.frame();
        return f.apply({rt.pivot.x * f.size.x, rt.pivot.y * f.size.y}).x;
    };
    eng::Transform& cam = rig.camera->transform();
    for (int i = 0; i < 4; ++i) {
        SCOPED_TRACE(i);
        if (i == 1) cam.setPosition(cam.position() + eng::Vec3{0.5f, 0, 0});
        if (i == 2) rig.camera->fieldOfView += 10;
        rig.engine.Frame();  // i == 3: nothing moved
        EXPECT_NEAR(pivotX(), rig.camera->WorldToScreenPoint(stop).x, 0.01f);
    }
}

TEST(IncomeLabel, LabelsOfOneMomentNeverOverlap) {
    // Three stage ends in one frame on one spot (three pays of one car) and one a little way off: each
    // label starts clear of the ones already up, and they stay clear as they rise.
    Rig rig(floortest::JourneyFloor({1, 0, 0, 1, 0, 0}));
    rig.setPrice(Big("702"), 0, 0);
    SLCarAnimation* a = rig.placeInto(0, T::Fixing);
    SLCarAnimation* b = rig.placeInto(1, T::Fixing);
    rig.engine.Frame();
    b->transform().setLocalPosition(a->transform().localPosition() + eng::Vec3{0.3f, 0, 0});
    std::vector<eng::Ref<SLShowCoineView>> labels;
    for (SLCarAnimation* c : {a, a, a, b}) {
        c->OilingEndedCalculate(0);
        labels.push_back(c->ConieView);
    }
    auto apart = [](SLShowCoineView& x, SLShowCoineView& y) {
        const eng::Vec2 p = eng::RectTransform::Of(x.gameObject()).anchoredPosition;
        const eng::Vec2 q = eng::RectTransform::Of(y.gameObject()).anchoredPosition;
        const eng::Vec2 e = x.extent(), f = y.extent();
        return std::abs(p.x - q.x) >= (e.x + f.x) / 2 || std::abs(p.y - q.y) >= (e.y + f.y) / 2;
    };
    for (int frame = 0; frame < 50; frame += 10) {
        for (size_t i = 0; i < labels.size(); ++i)
            for (size_t j = i + 1; j < labels.size(); ++j)
                EXPECT_TRUE(apart(*labels[i], *labels[j])) << i << " and " << j << " at frame " << frame;
        rig.frames(10);
    }
    EXPECT_EQ(labels[0]->lift(), 0.0f);
    EXPECT_GT(labels[1]->lift(), 0.0f);
}

TEST(IncomeLabel, LabelOfADestroyedCarStillGoesOnTime) {
    Rig rig(floortest::JourneyFloor({1, 0, 0}));
    SLCarAnimation* car = rig.placeInto(0, T::Fixing);
    rig.engine.Frame();
    car->ShowIncomingText("+ 5");
    eng::Ref<eng::GameObject> label(&car->ConieView->gameObject());
    eng::Destroy(&car->gameObject());
    rig.frames(30);
    EXPECT_TRUE(label);  // standing where the car was
    rig.frames(30);
    EXPECT_FALSE(label);
}

TEST(CarLook, RepairShowsTheGoodBodyInItsPlainPaint) {
    Rig rig(floortest::JourneyFloor({1, 0, 0}));
    SLCarAnimation* car = rig.placeInto(0, T::Fixing);
    rig.engine.Frame();
    EXPECT_TRUE(car->badCar->activeSelf());
    EXPECT_FALSE(car->goodCar->activeSelf());
    car->FixEndedToShowGoodCar();
    EXPECT_FALSE(car->badCar->activeSelf());
    EXPECT_TRUE(car->goodCar->activeSelf());
    for (size_t i = 0; i < car->Painting.size(); ++i) EXPECT_EQ(car->Painting[i]->activeSelf(), i == 0) << i;
    for (auto& part : car->parts) EXPECT_FALSE(part->activeSelf());
}

TEST(CarLook, PaintingShowsOneColourAndNeverThePlainLook) {
    Rig rig(floortest::JourneyFloor({1, 0, 0}));
    SLCarAnimation* car = rig.placeInto(0, T::Fixing);
    rig.engine.Frame();
    std::set<size_t> seen;
    for (int draw = 0; draw < 200; ++draw) {
        car->PaintingEndedToShowColor();
        size_t shown = 0, which = 0;
        for (size_t i = 0; i < car->Painting.size(); ++i)
            if (car->Painting[i]->activeSelf()) ++shown, which = i;
        ASSERT_EQ(shown, 1u);
        ASSERT_NE(which, 0u);
        seen.insert(which);
    }
    EXPECT_EQ(seen, (std::set<size_t>{1, 2, 3}));
}

TEST(CarLook, PartsAreARandomNonEmptySet) {
    Rig rig(floortest::JourneyFloor({1, 0, 0}));
    SLCarAnimation* car = rig.placeInto(0, T::Fixing);
    rig.engine.Frame();
    std::set<int> subsets;
    for (int draw = 0; draw < 400; ++draw) {
        car->AddingPartsEndedToShowParts();
        int mask = 0;
        for (size_t i = 0; i < car->parts.size(); ++i)
            if (car->parts[i]->activeSelf()) mask |= 1 << i;
        ASSERT_NE(mask, 0);
        subsets.insert(mask);
    }
    EXPECT_EQ(subsets.size(), 7u);  // every non-empty subset of three parts turns up

    // A part listed twice follows the flag of its first place, and something always shows.
    car->parts = {car->parts[0], car->parts[0]};
    for (int draw = 0; draw < 50; ++draw) {
        car->AddingPartsEndedToShowParts();
        ASSERT_TRUE(car->parts[0]->activeSelf());
    }
}

TEST(CarLook, CarsWithTooFewLookObjectsDoNotBreak) {
    // A car with only the plain paint and no parts: painting keeps the plain look, adding parts shows none.
    Rig rig(floortest::JourneyFloor({1, 0, 0}));
    SLCarAnimation* car = rig.placeInto(0, T::Fixing);
    rig.engine.Frame();
    car->Painting.resize(1);
    car->parts.clear();
    car->PaintingEndedToShowColor();
    EXPECT_TRUE(car->Painting[0]->activeSelf());
    car->AddingPartsEndedToShowParts();
    car->Painting.clear();
    car->PaintingEndedToShowColor();
    car->FixEndedToShowGoodCar();
    EXPECT_TRUE(car->goodCar->activeSelf());
}

}  // namespace
