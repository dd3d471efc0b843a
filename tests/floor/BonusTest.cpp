// The floor's bonus timer, the floating drink bottle and the offer icon, acting through the real components.
#include <gtest/gtest.h>

#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <vector>

#include "core/GameManager.h"
#include "floor/AddtionsScript.h"
#include "floor/DoubleIncomeScript.h"
#include "floor/FloorBonuses.h"
#include "floor/FloorData.h"
#include "floor/FlyingDringksScript.h"
#include "rewards/AdditionAlertScript.h"
#include "tests/floor/BonusTestRig.h"
#include "tests/support/LogGuard.h"

namespace {

using bonustest::Rig;

// Tests put "begin:" or "end:" before these names to count how often a timing was started or
// finished.
constexpr const char* kBottleTimed = "how_long_click_appear_FloatingBottle";
constexpr const char* kIconTimed = "how_long_click_appear_DoubleIncome";

// A rig whose timer has started, with the tables in.
struct Started : Rig {
    Started() {
        // EXPECT is used because gtest's ASSERT macros return from the function, which a
        // constructor does not allow; a failure is recorded and the test body still runs.
        EXPECT_TRUE(tablesIn());
        frame();
    }
    // One fixed step of the timer at this very moment (no frame time passes).
    void step() { timer->FixedUpdate(); }
};

TEST(DoubleIncomeScript, TheBottleFliesOnlyMoreThanFiveSecondsAfterTheLastFlight) {
    Started r;
    // step() lets no frame time pass, so one reading of the clock serves the whole test, and each
    // elapsed time is set by moving the stored start back from it.
    const float now = r.now();
    r.timer->drinksTiime = now - 5.0f;
    // Subtracting and adding back in float can round, so this makes sure the gap really is 5.0
    // before the limit itself is tested.
    ASSERT_EQ(now - r.timer->drinksTiime, 5.0f);
    r.step();
    EXPECT_FALSE(r.timer->isFlying);
    EXPECT_FALSE(r.bottleShown());

    // Just past the limit, at 5.02 s, the same step starts the flight: the comparison is strict.
    r.timer->drinksTiime = now - 5.02f;
    r.step();
    EXPECT_TRUE(r.timer->isFlying);
    EXPECT_TRUE(r.bottleShown());
    EXPECT_TRUE(r.bottle()->isShow);
    EXPECT_EQ(r.recordedCount(std::string("begin:") + kBottleTimed), 1);

    // While it flies no second flight starts.
    r.timer->drinksTiime = now - 100;
    // The gap is now 100 s, far over the limit, so only isFlying can be holding back a second
    // begin event.
    r.step();
    EXPECT_EQ(r.recordedCount(std::string("begin:") + kBottleTimed), 1);
}

TEST(DoubleIncomeScript, ABuffEndsOnTheFirstStepNinetySecondsAfterItWasBought) {
    Started r;
    int told = 0;
    r.game->DoubleIncomCallBack.add([&] { ++told; });
    r.game->incomeType = DoubleIncomeType::coin;
    r.game->isStartDoubleIncome = true;
    const float now = r.now();
    // At 89.98 s the buff must still run and no listener may have been told.
    r.timer->starTime = now - 89.98f;
    r.step();
    EXPECT_TRUE(r.game->isStartDoubleIncome);
    EXPECT_EQ(told, 0);

    // Unlike the bottle's gap, this limit is inclusive: exactly 90 s already ends the buff, clears
    // its kind and fires the callback once.
    r.timer->starTime = now - 90.0f;
    r.step();
    EXPECT_FALSE(r.game->isStartDoubleIncome);
    EXPECT_EQ(r.game->incomeType, DoubleIncomeType::none);
    EXPECT_EQ(told, 1);

    // The next period starts afresh: no icon straight after the buff, and no decline counted.
    r.step();
    EXPECT_FALSE(r.iconShown());
    EXPECT_FALSE(r.game->isCancelDoubleIncome);
    EXPECT_FLOAT_EQ(r.timer->starTime, now);
}

TEST(DoubleIncomeScript, TheGuideStopsEveryTimer) {
    Started r;
    r.game->isGuilding = true;
    r.game->incomeType = DoubleIncomeType::exp;
    r.game->isStartDoubleIncome = true;
    const float now = r.now();
    // 500 s is past the bottle's gap and the buff's 90 s, so without the guide flag this step
    // would change both.
    r.timer->starTime = now - 500;
    r.timer->drinksTiime = now - 500;
    r.step();
    EXPECT_TRUE(r.game->isStartDoubleIncome);
    EXPECT_EQ(r.game->incomeType, DoubleIncomeType::exp);
    EXPECT_FALSE(r.timer->isFlying);

    // With the buff cleared, the step would be dealing with the offer icon instead; the guide flag
    // has to hold that back too.
    r.game->isStartDoubleIncome = false;
    r.step();
    EXPECT_FALSE(r.iconShown());
}

TEST(DoubleIncomeScript, OfferRhythmAndWhichShowingsAreTimed) {
    struct Case {
        const char* what;
        // A decline makes the next offer come at 30 s instead of 60 s; either way it stays up for
        // 30 s. Only the offer after a decline records a begin event.
        bool afterDecline;
        float shownAfter;  // seconds into the period
        float missedAfter;
        bool timed;
    };
    const Case cases[] = {
        {"first period", false, 60, 90, false},
        {"after a decline", true, 30, 60, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case gets its own rig, so recorded events and flags from the one before cannot leak
        // into its counts.
        Started r;
        r.game->isCancelDoubleIncome = c.afterDecline;
        r.timer->drinksTiime = r.now();  // keep the bottle out of the way
        const float now = r.now();
        // 0.02 s short of the moment: 59.98 s for the first period, 29.98 s after a decline.
        r.timer->starTime = now - (c.shownAfter - 0.02f);
        r.step();
        EXPECT_FALSE(r.iconShown());

        // The appearance limit is inclusive, so the icon shows at exactly 60 s or 30 s.
        r.timer->starTime = now - c.shownAfter;
        r.step();
        ASSERT_TRUE(r.iconShown());
        auto* icon = r.timer->addtion->GetComponent<AddtionsScript>();
        EXPECT_NE(icon->btnType(), DoubleIncomeType::none);
        EXPECT_EQ(r.recordedCount(std::string("begin:") + kIconTimed), c.timed ? 1 : 0);

        // Exactly at the limit it still shows; just past it, it counts as missed.
        r.timer->starTime = now - c.missedAfter;
        r.step();
        EXPECT_TRUE(r.iconShown());
        // At 90.02 s or 60.02 s the offer is over. A missed offer sets the decline flag, so the
        // following period runs to the shorter rhythm, and starTime moves to now to begin it.
        r.timer->starTime = now - (c.missedAfter + 0.02f);
        r.step();
        EXPECT_FALSE(r.iconShown());
        EXPECT_TRUE(r.game->isCancelDoubleIncome);
        EXPECT_FALSE(r.game->isStartDoubleIncome);
        EXPECT_FLOAT_EQ(r.timer->starTime, now);
    }
}

TEST(DoubleIncomeScript, TheIconPicturesEachKindAndIsDrawnUniformly) {
    EXPECT_EQ(AddtionIconSprite(DoubleIncomeType::coin), "Images/images/82");
    EXPECT_EQ(AddtionIconSprite(DoubleIncomeType::exp), "Images/images/35");
    EXPECT_EQ(AddtionIconSprite(DoubleIncomeType::speed), "Images/images/126");
    EXPECT_EQ(AddtionIconSprite(DoubleIncomeType::none), "");

    Started r;
    // Indexed by the enum's integer value: slot 0 is the none kind, which must never be drawn, and
    // slots 1 to 3 are the real kinds.
    int seen[4] = {};
    for (int i = 0; i < 300; ++i) {
        r.timer->addtionButtonDidDissMiss(false);
        // Cleared by hand so that no buff is running whatever the dismissal left behind; the next
        // step then has an offer to make.
        r.game->isStartDoubleIncome = false;
        // 60 s suits both rhythms: it is when a first-period offer appears, and it is still inside
        // the limit of one that follows a decline.
        r.timer->starTime = r.now() - 60;
        r.step();
        ASSERT_TRUE(r.iconShown());
        auto* icon = r.timer->addtion->GetComponent<AddtionsScript>();
        ++seen[int(icon->btnType())];
        EXPECT_EQ(icon->IconImage->sprite, AddtionIconSprite(icon->btnType()));
    }
    EXPECT_EQ(seen[0], 0);
    // 300 draws over three kinds average 100 each with a standard deviation of about 8, so a fair
    // draw practically never falls to 60.
    for (int k = 1; k <= 3; ++k) EXPECT_GT(seen[k], 60) << k;
}

// The bottle in play: it flies on, times out or is tapped, and the alert ends its flight.
TEST(FlyingDringks, AFlightTimesOutAfterThirtySecondsAndTheNextGoesOnFromThere) {
    Started r;
    ASSERT_TRUE(r.until([&] { return r.timer->isFlying; }, 400));
    FlyingDringksScript* b = r.bottle();
    // The flight's own start time is the reference for every duration below, so the wait before
    // take-off does not count.
    const float start = b->startTime;
    r.until([&] { return r.now() - start > 10; }, 800);
    const float travelled = b->distanceTravelled;
    // At 5 units a second, ten seconds give about 50 units; the tolerance of 0.5 equals a tenth of
    // a second of travel.
    EXPECT_NEAR(travelled, 5.0f * (r.now() - start), 0.5f);
    // The bottle is drawn where the camera sees its point.
    EXPECT_NE(eng::RectTransform::Of(b->gameObject()).anchoredPosition, (eng::Vec2{0, 0}));

    // About 10 of the 30 seconds have gone, so the flight should end well within this limit.
    ASSERT_TRUE(r.until([&] { return !r.timer->isFlying; }, 60 * 25));
    EXPECT_GE(r.now() - start, FlyingDringksScript::kFlightSeconds);
    EXPECT_LT(r.now() - start, FlyingDringksScript::kFlightSeconds + 0.1f);
    EXPECT_FALSE(r.bottleShown());
    const float stopped = b->distanceTravelled;

    ASSERT_TRUE(r.until([&] { return r.timer->isFlying; }, 400));
    // drinksTiime still holds the end of the previous flight here, because take-off does not
    // overwrite it.
    EXPECT_GT(r.now() - r.timer->drinksTiime, DoubleIncomeScript::kFlightGapSeconds);
    r.frame();
    EXPECT_GT(b->distanceTravelled, stopped);
    // The first flight covered roughly 150 units. A restart from zero would fail the check above,
    // and a jump ahead would fail this one.
    EXPECT_LT(b->distanceTravelled, stopped + 1);
}

TEST(FlyingDringks, ATapOffersTheBaseAmountAndNoBottleFliesUntilTheAlertHasGone) {
    Started r;
    ASSERT_TRUE(r.until([&] { return r.timer->isFlying; }, 400));
    r.frame();
    r.tap(r.timer->Flying.get());
    ASSERT_TRUE(r.until([&] { return r.alertOpen(); }));
    r.settle();
    // Level 1 rows: price 10, 5.0 s a stage: 300 x 10 x 1 / 50 / 10 = 6.
    EXPECT_EQ(r.alert()->AlertType, LeavelUpAlertType::LeavelUpAlertType_flyingDringk);
    EXPECT_EQ(r.alert()->money, BigInt(6));
    EXPECT_FALSE(r.bottleShown());
    EXPECT_EQ(r.recordedCount("click_FloatingBottle_icon"), 1);
    EXPECT_EQ(r.recordedCount(std::string("end:") + kBottleTimed), 1);

    // Long after: still no flight while the alert stands.
    for (int i = 0; i < 60 * 40; ++i) r.frame();
    // isFlying outlives the hidden bottle and is what blocks another flight. The wait is longer
    // than the 30 s flight and the 5 s gap together, so neither of them ends this state.
    EXPECT_TRUE(r.timer->isFlying);
    EXPECT_FALSE(r.bottleShown());
    EXPECT_EQ(r.recordedCount(std::string("begin:") + kBottleTimed), 1);

    const BigInt before = r.game->currentMoney;
    // Closing the alert pays the offered amount and ends the flight; only then does the gap to the
    // next one start to count.
    r.tap(r.alert()->gameObject().FindDeep("closeButton"));
    ASSERT_TRUE(r.until([&] { return !r.timer->isFlying; }, 10));
    // A lower bound, so other income arriving during these frames does not break the test.
    EXPECT_GE(r.game->currentMoney - before, BigInt(6));
    ASSERT_TRUE(r.until([&] { return r.timer->isFlying; }, 400));
    EXPECT_GT(r.now() - r.timer->drinksTiime, DoubleIncomeScript::kFlightGapSeconds);
}

TEST(FlyingDringks, ABottleWithoutAPathStaysPutButStillTimesOut) {
    // Rig is used directly because this case needs its own constructor arguments, so the wait for
    // the tables is repeated here.
    Rig r(svc::AdMode::always, false);
    ASSERT_TRUE(r.tablesIn());
    ASSERT_TRUE(r.until([&] { return r.timer->isFlying; }, 400));
    const eng::Vec2 at =
        eng::RectTransform::Of(r.timer->Flying->GetComponent<FlyingDringksScript>()->gameObject())
            .anchoredPosition;
    for (int i = 0; i < 60; ++i) r.frame();
    EXPECT_EQ(eng::RectTransform::Of(*r.timer->Flying.get()).anchoredPosition, at);
    EXPECT_EQ(r.bottle()->distanceTravelled, 0.0f);
    // The timeout goes by the clock and not by distance, so a bottle that never moves still frees
    // the timer for the next flight.
    ASSERT_TRUE(r.until([&] { return !r.timer->isFlying; }, 60 * 31));
}

TEST(FlyingDringks, AChangedPathPicksUpFromTheNearestPoint) {
    Started r;
    ASSERT_TRUE(r.until([&] { return r.timer->isFlying; }, 400));
    for (int i = 0; i < 60; ++i) r.frame();
    FlyingDringksScript* b = r.bottle();
    // Taken before the path changes, since the expected distance is worked out from where the
    // bottle was at that moment.
    const eng::Vec3 at = b->worldPosition();
    b->flightPath->SetPoints({{-5, 3, 0}, {0, 3, 5}, {5, 3, 0}, {0, 3, -5}, {-4, 3, -4}}, true);
    // Keeping the old distance would make the bottle jump to an unrelated spot on the new path.
    EXPECT_NEAR(b->distanceTravelled, b->flightPath->GetClosestDistanceAlongPath(at), 1e-3f);
}

TEST(AddtionsScript, ATapOpensTheOfferWithItsKindAndCallbackAndEndsTheTiming) {
    Started r;
    r.timer->drinksTiime = r.now();
    r.game->isCancelDoubleIncome = true;
    // With the decline flag set, 30 s is enough to bring up the icon, and this is the kind of
    // showing that is timed, which the end event below relies on.
    r.timer->starTime = r.now() - 30;
    r.step();
    ASSERT_TRUE(r.iconShown());
    const DoubleIncomeType kind = r.timer->addtion->GetComponent<AddtionsScript>()->btnType();
    r.settle();
    r.tap(r.timer->addtion.get());
    UICache* cache = r.manager->GetUI(UIType::AdditionAlert);
    // The window loads over several frames, so its script is looked up only once it is both loaded
    // and active.
    ASSERT_TRUE(r.until([&] { return cache->isLoaded() && cache->IsActive(); }));
    auto* window = dynamic_cast<AdditionAlertScript*>(cache->UI());
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(window->AlertType, kind);
    EXPECT_FALSE(r.iconShown());
    EXPECT_EQ(r.recordedCount("click_DoubleIncome_icon"), 1);
    EXPECT_EQ(r.recordedCount(std::string("end:") + kIconTimed), 1);

    // The window's dismissal reaches the timer.
    ASSERT_TRUE(static_cast<bool>(window->ButtonTappedCallBack));
    // Passing true means the offer was turned down: no buff starts and the decline flag stays set
    // for the next period.
    window->ButtonTappedCallBack(true);
    EXPECT_TRUE(r.game->isCancelDoubleIncome);
    EXPECT_FALSE(r.game->isStartDoubleIncome);
}

TEST(AddtionsScript, WhileAnotherWindowIsOnItsWayTheIconAndTheBottleOpenNothingAndStay) {
    Started r;
    r.timer->drinksTiime = r.now();
    r.game->isCancelDoubleIncome = true;
    r.timer->starTime = r.now() - 30;
    r.step();
    ASSERT_TRUE(r.iconShown());
    // The bottle needs just over 5 s, while the icon shown at 30 s lasts until 60 s, so both are
    // on screen together.
    ASSERT_TRUE(r.until([&] { return r.timer->isFlying; }, 400));
    r.frame();
    // Another window asked for in the same moment (a second finger on the HUD).
    r.manager->ShowUI(UIType::FreeDiaAlert);
    // The handlers are called directly, with no frame in between, so the other window has been
    // asked for but has had no time to open.
    r.timer->addtion->GetComponent<AddtionsScript>()->AddtiogButtonEvent();
    r.bottle()->DringksButtonEvent();
    EXPECT_FALSE(r.manager->GetUI(UIType::AdditionAlert)->IsActive());
    EXPECT_FALSE(r.manager->GetUI(UIType::LeavelUpAlert)->IsActive());
    EXPECT_TRUE(r.iconShown());
    EXPECT_TRUE(r.bottleShown());
    // A refused tap is not recorded as a click, and since icon and bottle stay, the player can tap
    // them again.
    EXPECT_EQ(r.recordedCount("click_DoubleIncome_icon"), 0);
    EXPECT_EQ(r.recordedCount("click_FloatingBottle_icon"), 0);
}

TEST(DoubleIncomeBadge, CountsDownTheBuffAndShowsOnlyWhileOneRuns) {
    // Seconds are rounded up, so 89.2 reads 01:30 and 0.5 reads 00:01; 00:00 appears only at zero,
    // and negative values are held there.
    EXPECT_EQ(DoubleIncomeBadge::CountDownText(90), "01:30");
    EXPECT_EQ(DoubleIncomeBadge::CountDownText(89.2f), "01:30");
    EXPECT_EQ(DoubleIncomeBadge::CountDownText(0.5f), "00:01");
    EXPECT_EQ(DoubleIncomeBadge::CountDownText(0), "00:00");
    EXPECT_EQ(DoubleIncomeBadge::CountDownText(-3), "00:00");

    Started r;
    eng::GameObject* badge =
        r.scene().Find(std::string("ServiceFloor/") + bonusnames::kCanvas + "/" + bonusnames::kBadge);
    ASSERT_NE(badge, nullptr);
    r.frame();
    EXPECT_FALSE(badge->activeSelf());
    r.game->incomeType = DoubleIncomeType::speed;
    r.game->isStartDoubleIncome = true;
    r.timer->starTime = r.now() - 30;
    r.frame();
    EXPECT_TRUE(badge->activeSelf());
    EXPECT_EQ(badge->FindDeep("icon")->GetComponent<eng::Image>()->sprite, "Images/images/126");
    // 90 - 30 leaves 60 s. The frame takes a little off that, and rounding up brings it back to
    // 01:00.
    EXPECT_EQ(badge->FindDeep("time")->GetComponent<eng::Text>()->text, "01:00");
    // The guide's own buff shows its picture without this timer's count-down.
    r.game->isGuilding = true;
    r.frame();
    EXPECT_TRUE(badge->activeSelf());
    EXPECT_FALSE(badge->FindDeep("pill")->activeSelf());
    r.game->isGuilding = false;
    r.frame();
    EXPECT_TRUE(badge->FindDeep("pill")->activeSelf());
    // incomeType is left at speed, which shows that the badge goes by the running flag and not by
    // the kind.
    r.game->isStartDoubleIncome = false;
    r.frame();
    EXPECT_FALSE(badge->activeSelf());
}

}  // namespace

namespace {

// Reads the scene file from the source tree. A file that cannot be opened gives an empty string
// here, not an error.
std::string floorText() {
    std::ifstream in(WW_SOURCE_DIR "/assets/Scenes/floor.json");
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

TEST(BottlePathData, TheShippedPathAndDamagedOnes) {
    std::string why;
    auto shipped = ParseFloorData(floorText(), &why);
    ASSERT_TRUE(shipped) << why;
    EXPECT_GE(shipped->bottlePath.anchors.size(), 4u);
    EXPECT_TRUE(shipped->bottlePath.closed);
    EXPECT_EQ(shipped->bottlePath.end, eng::EndOfPathInstruction::Loop);
    EXPECT_EQ(shipped->bottlePath.speed, 5.0f);
    for (const eng::Vec3& a : shipped->bottlePath.anchors) EXPECT_GT(a.y, 2.0f) << "clear of the roofs";

    // The smallest valid path: two anchors are enough, and closed may be left out.
    const std::string good = "{\"anchors\": [[0, 3, 0], [1, 3, 1]], \"end\": \"stop\", \"speed\": 2}";
    // Each entry breaks one rule: too few anchors, an anchor with two coordinates, an unknown end,
    // a closed that is not a boolean, a speed of zero, a speed far too high, and a value that is
    // not an object.
    const char* bad[] = {
        "{\"anchors\": [[0, 3, 0]]}",
        "{\"anchors\": [[0, 3, 0], [1, 3]]}",
        "{\"anchors\": [[0, 3, 0], [1, 3, 1]], \"end\": \"bounce\"}",
        "{\"anchors\": [[0, 3, 0], [1, 3, 1]], \"closed\": 1}",
        "{\"anchors\": [[0, 3, 0], [1, 3, 1]], \"speed\": 0}",
        "{\"anchors\": [[0, 3, 0], [1, 3, 1]], \"speed\": 1e9}",
        "[]",
    };
    // Swaps only bottlePath in the shipped document, so a rejection can come from nothing but the
    // path under test.
    auto withPath = [&](const std::string& path) {
        nlohmann::json doc = nlohmann::json::parse(floorText());
        doc["bottlePath"] = nlohmann::json::parse(path);
        return doc.dump();
    };
    auto parsed = ParseFloorData(withPath(good), &why);
    ASSERT_TRUE(parsed) << why;
    EXPECT_EQ(parsed->bottlePath.end, eng::EndOfPathInstruction::Stop);
    EXPECT_EQ(parsed->bottlePath.speed, 2.0f);
    for (const char* path : bad) {
        // Cleared each time, or a reason left by an earlier path would satisfy the check that this
        // one gave its own.
        why.clear();
        EXPECT_FALSE(ParseFloorData(withPath(path), &why)) << path;
        EXPECT_FALSE(why.empty()) << path;
    }
}

}  // namespace
