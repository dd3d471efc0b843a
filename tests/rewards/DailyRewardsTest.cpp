// The lucky wheel and the daily sign-in: their rules as case tables, and the windows driven through the
// real input path with the advert simulator.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <ctime>
#include <string>
#include <vector>

#include "core/GameManager.h"
#include "engine/Engine.h"
#include "engine/Preferences.h"
#include "engine/ui/Controls.h"
#include "engine/ui/Graphic.h"
#include "rewards/AdvertManager.h"
#include "rewards/DailyRewardBadges.h"
#include "rewards/DailyRewards.h"
#include "rewards/RollingAlertScript.h"
#include "rewards/RotatePointer.h"
#include "rewards/SLSiginViewScript.h"
#include "rewards/SignInAlertScript.h"
#include "services/RewardedVideo.h"
#include "tests/rewards/RewardTestRig.h"
#include "ui/Formatting.h"
#include "ui/MessageTemplates.h"
#include "ui/Notice.h"
#include "ui/TemplateKit.h"

namespace {

LocalDateTime when(int y, int mo, int d, int h = 12, int mi = 0, int s = 0) {
    return {y, mo, d, h, mi, s};
}

// Local epoch seconds of a local time: the local fields counted as if they were UTC.
int64_t stamp(const LocalDateTime& t) {
    std::tm tm{};
    tm.tm_year = t.year - 1900;
    tm.tm_mon = t.month - 1;
    tm.tm_mday = t.day;
    tm.tm_hour = t.hour;
    tm.tm_min = t.minute;
    tm.tm_sec = t.second;
    return int64_t(timegm(&tm));
}

// Angle in [0, 360).
float wrap360(float a) {
    float r = std::fmod(a, 360.0f);
    return r < 0 ? r + 360.0f : r;
}

TEST(LuckyWheelRules, PrizeTableByDrawWithItsBoundaries) {
    const BigInt base(1000);
    struct Case {
        int r;
        int type;
        int count;
        float angle;
    } cases[] = {
        {1, 0, 10, 990},   {29, 0, 10, 990},   {30, 0, 20, 810},    {39, 0, 20, 810},
        {40, 0, 50, 870},  {41, 0, 50, 870},   {42, 0, 100, 1050},  {43, 1, 800, 750},
        {71, 1, 800, 750}, {72, 1, 1200, 930}, {100, 1, 1200, 930},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.r);
        const WheelPrize p = RollingAlertScript::PrizeFor(c.r, base);
        EXPECT_EQ(p.type, c.type);
        EXPECT_EQ(p.count, BigInt(c.count));
        EXPECT_EQ(p.angle, c.angle);
    }
    // The coin prizes truncate: 7 x 8 / 10 = 5, 7 x 12 / 10 = 8.
    EXPECT_EQ(RollingAlertScript::PrizeFor(50, BigInt(7)).count, BigInt(5));
    EXPECT_EQ(RollingAlertScript::PrizeFor(80, BigInt(7)).count, BigInt(8));
}

TEST(LuckyWheelRules, SpunTodayByTheStoredMoment) {
    const LocalDateTime now = when(2026, 12, 23, 0, 0, 10);
    struct Case {
        const char* stored;
        bool spun;
    } cases[] = {
        {"", false},
        {"2026:12:23:0:0:0", true},      // earlier today
        {"2026:12:22:23:59:50", false},  // twenty seconds ago, but yesterday
        {"2026:12:23:23:59:59", true},   // later today
        {"2026:12:24:9:0:0", true},      // tomorrow: the clock was turned back
        {"2027:1:1:0:0:0", true},        // much later still
        {"2026:11:23:0:0:5", false},     // same day a month before
        {"2025:12:23:0:0:5", false},     // same day a year before
        {"not a moment", false},         // a hand-edited save
        {"2026-12-23", false},           // another form
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.stored);
        EXPECT_EQ(RollingAlertScript::SpunToday(c.stored, now), c.spun);
    }
}

TEST(LuckyWheelRules, NoticeHasNoSpaceBeforeTheWord) {
    EXPECT_EQ(RollingAlertScript::NoticeText(0, BigInt(20)), "Congratulations! \nYou get 20diamonds.");
    EXPECT_EQ(RollingAlertScript::NoticeText(1, BigInt::parse("123456789012345678901").value()),
              "Congratulations! \nYou get 123456789012345678901coins.");
}

TEST(SignInRules, ClaimedTodayAndTheDiamondsOfEachClaim) {
    const LocalDateTime today = when(2026, 3, 5, 23, 59, 59);
    struct Case {
        const char* stored;
        bool claimed;
    } dates[] = {
        {"2026-03-05", true},  {"2026-03-04", false}, {"2026-03-06", true},  // tomorrow: clock turned back
        {"2025-03-05", false}, {"", false},           {"3/5/2026", false},   // another locale's form
        {"05.03.2026", false}, {"2026-3-5", false},   {"2026-03-05 10:00", false},
    };
    for (const Case& c : dates) {
        SCOPED_TRACE(c.stored);
        EXPECT_EQ(SignInAlertScript::ClaimedToday(c.stored, today), c.claimed);
    }
    const int diamonds[] = {10, 20, 30, 40, 50, 60, 70, 0, 10, 20};
    for (int count = 1; count <= 10; ++count)
        EXPECT_EQ(SignInAlertScript::DiamondsForCount(count), diamonds[count - 1]) << count;
    EXPECT_EQ(Formatting::ShortDateText(when(2024, 1, 9, 7)), "2024-01-09");
    EXPECT_EQ(AddDiamonds(INT32_MAX - 5, 10), INT32_MAX);
}

// ---- the windows

struct Daily : rewardtest::Rig {
    uitest::LogCapture log;

    explicit Daily(svc::AdMode mode = svc::AdMode::always) : rewardtest::Rig(mode) {
        RegisterDailyRewardTemplates(engine.resources());
        setNow(when(2026, 12, 22, 10));
    }
    ~Daily() { GameManager::SetManualLocalTime(0); }
    // Log lines that are exactly `line` (the rig has no notice on screen, so a notice is also logged as
    // missing, with the text after a prefix).
    int logged(const std::string& line) const {
        auto l = log.lines();
        return int(std::count_if(l.begin(), l.end(), [&](const std::string& s) {
            return s == line || s == line + "\n";  // with or without the end of line the sink puts on
        }));
    }
    void setNow(const LocalDateTime& t) { GameManager::SetManualLocalTime(stamp(t)); }

    RollingAlertScript* wheel() { return window<RollingAlertScript>(UIType::RollingAlert); }
    SignInAlertScript* signIn() { return window<SignInAlertScript>(UIType::SignInAlert); }
    eng::GameObject* find(UIBase* w, const char* name) { return w->gameObject().FindDeep(name); }
    eng::Button* buttonOf(UIBase* w, const char* name) { return find(w, name)->GetComponent<eng::Button>(); }
    bool advertReady() {
        return until([] { return AdvertManager::Instance()->isAdAvailable(); });
    }
    // Runs frames until the wheel rests (the free part is at most 2.5 s, the settle 1 s).
    bool rested() {
        return until([&] { return !wheel()->mRotatePointer->isTurning(); }, 60 * 4);
    }
};

TEST(LuckyWheel, EverySegmentCarriesItsPrizeAndASpinRestsOnIt) {
    Daily f;
    ASSERT_TRUE(f.tablesIn());
    f.show(UIType::RollingAlert);
    RollingAlertScript* w = f.wheel();
    // The wheel starts on the 100-diamond segment.
    EXPECT_EQ(w->RollingImg->transform().localEulerAngles().z, 30.0f);

    // Under the pointer at rest: the segment whose angle on the wheel plus the wheel's turn is straight up.
    auto segmentAtTop = [&](float wheelTurn) -> eng::GameObject* {
        for (int k = 0; k < RollingAlertScript::kSegments; ++k) {
            eng::GameObject* seg = f.find(w, ("Segment" + std::to_string(k)).c_str());
            const float up = wrap360(seg->transform().localEulerAngles().z + wheelTurn);
            if (up < 0.01f || up > 359.99f) return seg;
        }
        return nullptr;
    };
    auto amountOn = [](eng::GameObject* seg) {
        return seg->FindDeep("Amount")->GetComponent<eng::Text>()->text;
    };
    ASSERT_NE(segmentAtTop(30), nullptr);
    EXPECT_EQ(amountOn(segmentAtTop(30)), "100");

    // Each row of the table, turned clockwise to its rest angle, shows its own amount at the top.
    const int draws[] = {1, 30, 40, 42, 43, 72};
    for (int r : draws) {
        SCOPED_TRACE(r);
        const WheelPrize p = RollingAlertScript::PrizeFor(r, w->money);
        eng::GameObject* seg = segmentAtTop(-p.angle);
        ASSERT_NE(seg, nullptr);
        EXPECT_EQ(seg->name(), "Segment" + std::to_string(p.segment));
        EXPECT_EQ(amountOn(seg),
                  p.type == 0 ? p.count.toString() : Formatting::HumanReadableFilesize(p.count));
    }

    // A real spin: the prize is granted when the wheel starts, and it comes to rest on that prize's segment.
    const int diamonds = f.game->currentDiamond;
    const BigInt money = f.game->currentMoney;
    f.tap(f.find(w, "sureButton"));
    ASSERT_TRUE(w->mRotatePointer->isTurning());
    if (w->type == 0)
        EXPECT_EQ(f.game->currentDiamond, diamonds + w->count.toInt64Checked().value());
    else
        EXPECT_EQ(f.game->currentMoney, money + w->count);
    const float speed = w->mRotatePointer->Speed;
    EXPECT_GE(speed, 600.0f);
    EXPECT_LE(speed, 799.0f);
    const double spinSeconds = w->mRotatePointer->_time - f.now();
    EXPECT_GE(spinSeconds, 1.0 - 0.05);
    EXPECT_LE(spinSeconds, 2.5);
    ASSERT_TRUE(f.rested());
    const float rest = w->RollingImg->transform().localEulerAngles().z;
    EXPECT_FLOAT_EQ(rest, -w->mRotatePointer->Angle);
    eng::GameObject* top = segmentAtTop(rest);
    ASSERT_NE(top, nullptr);
    EXPECT_EQ(amountOn(top),
              w->type == 0 ? w->count.toString() : Formatting::HumanReadableFilesize(w->count));
    EXPECT_EQ(f.logged(RollingAlertScript::NoticeText(w->type, w->count)), 1);
    EXPECT_TRUE(f.open(UIType::RollingAlert));  // the window stays
}

TEST(LuckyWheel, FirstSpinIsFreeThenEachSpinThatDayIsAVideo) {
    Daily f;
    ASSERT_TRUE(f.tablesIn());
    f.show(UIType::RollingAlert);
    RollingAlertScript* w = f.wheel();
    ASSERT_TRUE(f.advertReady());
    EXPECT_TRUE(f.find(w, "VideoIcon")->activeSelf() == false);
    f.general->events.clear();

    f.tap(f.find(w, "sureButton"));
    EXPECT_EQ(f.events(), std::vector<std::string>{"click_free_in_TT"});
    EXPECT_EQ(f.game->TodayIsRolling, "2026:12:22:10:0:0");
    ASSERT_TRUE(f.rested());
    EXPECT_TRUE(f.find(w, "VideoIcon")->activeSelf());

    // Paid: nothing is granted until the advert has been watched.
    const int diamonds = f.game->currentDiamond;
    const BigInt money = f.game->currentMoney;
    f.setNow(when(2026, 12, 22, 10, 5));
    f.tap(f.find(w, "sureButton"));
    EXPECT_EQ(f.count("click_AD_in_TT"), 1);
    EXPECT_EQ(f.count("success_Watch_AD_in_TT"), 0);
    EXPECT_TRUE(f.adverts.isShowing());
    EXPECT_EQ(f.game->currentDiamond, diamonds);
    ASSERT_TRUE(f.until([&] { return !f.adverts.isShowing(); }, 600));
    f.frame();
    EXPECT_EQ(f.count("success_Watch_AD_in_TT"), 1);
    EXPECT_EQ(f.count("click_free_in_TT"), 1);
    EXPECT_TRUE(f.game->currentDiamond != diamonds || f.game->currentMoney != money);
    EXPECT_EQ(f.game->TodayIsRolling, "2026:12:22:10:5:0");
    ASSERT_TRUE(f.rested());

    // The next local day the spin is free again.
    f.setNow(when(2026, 12, 23, 0, 0, 1));
    f.general->events.clear();
    f.tap(f.find(w, "sureButton"));
    EXPECT_EQ(f.events(), std::vector<std::string>{"click_free_in_TT"});
}

TEST(LuckyWheel, WithoutAdvertsTheSpunWheelGreysItsButtonAndASkipClosesAtOnce) {
    {
        Daily f(svc::AdMode::never);
        ASSERT_TRUE(f.tablesIn());
        f.game->TodayIsRolling = "2026:12:22:8:0:0";
        f.show(UIType::RollingAlert);
        eng::Button* b = f.buttonOf(f.wheel(), "sureButton");
        EXPECT_FALSE(b->enabled());
        EXPECT_GT(b->gameObject().GetComponent<eng::Image>()->color.a, 0.9f);  // the grey veil
        // A new day gives the free spin back, with the veil clear.
        f.setNow(when(2026, 12, 23, 0, 0, 0));
        f.frame();
        EXPECT_TRUE(b->enabled());
        EXPECT_EQ(b->gameObject().GetComponent<eng::Image>()->color.a, 0.0f);
    }
    {
        Daily f;
        ASSERT_TRUE(f.tablesIn());
        f.game->TodayIsRolling = "2026:12:22:8:0:0";
        f.show(UIType::RollingAlert);
        ASSERT_TRUE(f.advertReady());
        const int diamonds = f.game->currentDiamond;
        f.tap(f.find(f.wheel(), "sureButton"));
        ASSERT_TRUE(f.until([&] { return f.adverts.isShowing(); }, 10));
        f.tap(f.scene().Find(std::string(svc::RewardedVideo::kOverlayName) + "/Panel/closeButton"));
        ASSERT_TRUE(f.until([&] { return !f.open(UIType::RollingAlert); }, 3));
        EXPECT_EQ(f.count("failed_Watch_AD_in_TT"), 1);
        EXPECT_EQ(f.game->currentDiamond, diamonds);
        EXPECT_EQ(f.game->TodayIsRolling, "2026:12:22:8:0:0");
    }
}

TEST(LuckyWheel, AFailedAdvertClosesTheWheelOnlyWhenItsOwnSpinWasWaiting) {
    for (bool pressed : {false, true}) {
        SCOPED_TRACE(pressed ? "paid spin waiting" : "nobody asked");
        Daily f;
        ASSERT_TRUE(f.tablesIn());
        f.game->TodayIsRolling = "2026:12:22:8:0:0";
        f.show(UIType::RollingAlert);
        ASSERT_TRUE(f.advertReady());
        RollingAlertScript* w = f.wheel();
        // Both ways the wheel's handlers are in the slots: the second opening below asked, the first one
        // left them from an earlier press that has run its course.
        f.tap(f.find(w, "sureButton"));
        ASSERT_TRUE(f.until([&] { return !f.adverts.isShowing(); }, 600));
        ASSERT_TRUE(f.rested());
        if (pressed) f.tap(f.find(w, "sureButton"));
        const int diamonds = f.game->currentDiamond;
        f.general->events.clear();
        AdvertManager::Instance()->onAdFilure();
        f.frame();
        EXPECT_EQ(f.events(), std::vector<std::string>{"AD_not_Loading_in_TT"});
        EXPECT_EQ(f.open(UIType::RollingAlert), !pressed);
        EXPECT_EQ(f.game->currentDiamond, diamonds);
    }
}

TEST(LuckyWheel, AClockTurnedBackGivesNoFreeSpinAndLeavesTheLaterStamp) {
    Daily f;
    ASSERT_TRUE(f.tablesIn());
    f.game->TodayIsRolling = "2026:12:23:9:0:0";  // spun "tomorrow", then the clock went back a day
    f.show(UIType::RollingAlert);
    ASSERT_TRUE(f.advertReady());
    f.tap(f.find(f.wheel(), "sureButton"));
    EXPECT_EQ(f.count("click_AD_in_TT"), 1);
    EXPECT_EQ(f.count("click_free_in_TT"), 0);
    ASSERT_TRUE(f.until([&] { return !f.adverts.isShowing(); }, 600));
    f.frame();
    EXPECT_EQ(f.count("success_Watch_AD_in_TT"), 1);
    // Back on the day of the stamp there is still no second free spin.
    EXPECT_EQ(f.game->TodayIsRolling, "2026:12:23:9:0:0");
}

TEST(LuckyWheel, ClosingMidSpinLandsThePrizeAndTellsOfIt) {
    Daily f;
    ASSERT_TRUE(f.tablesIn());
    f.show(UIType::RollingAlert);
    RollingAlertScript* w = f.wheel();
    f.tap(f.find(w, "sureButton"));
    ASSERT_TRUE(w->mRotatePointer->isTurning());
    f.tap(f.find(w, "closeButton"));
    ASSERT_TRUE(f.until([&] { return !f.open(UIType::RollingAlert); }, 60));
    EXPECT_FALSE(w->mRotatePointer->isTurning());
    EXPECT_EQ(f.logged(RollingAlertScript::NoticeText(w->type, w->count)), 1);
    // Reopened, it starts at rest on the 100-diamond segment again.
    f.show(UIType::RollingAlert);
    EXPECT_EQ(w->RollingImg->transform().localEulerAngles().z, 30.0f);
}

// The prize notice is news about the segment under the pointer: while the wheel is on screen it shows on
// the wheel's far side, not over that segment; a wheel closed mid-spin tells it in the usual place.
TEST(LuckyWheel, ThePrizeNoticeLeavesTheWinningSegmentInView) {
    Daily f;
    Notice* notices = CreateNoticeLayer(*f.canvas);
    f.manager->noticeSrc = notices;
    ASSERT_TRUE(f.tablesIn());
    auto noticeRect = [&]() -> eng::Rect {
        for (auto& c : notices->gameObject().children())
            if (c->activeSelf() && !c->isDestroyPending()) return eng::RectTransform::Of(*c).screenRect();
        return {};
    };
    auto overlaps = [](const eng::Rect& a, const eng::Rect& b) {
        return a.x < b.x + b.w && b.x < a.x + a.w && a.y < b.y + b.h && b.y < a.y + a.h;
    };

    f.show(UIType::RollingAlert);
    RollingAlertScript* w = f.wheel();
    f.tap(f.find(w, "sureButton"));
    ASSERT_TRUE(f.rested());
    f.until([] { return false; }, 40);  // the notice has risen into place
    ASSERT_EQ(notices->count(), 1u);
    const eng::Rect shown = noticeRect();
    const float turn = w->RollingImg->transform().localEulerAngles().z;
    eng::GameObject* top = nullptr;
    for (int k = 0; k < RollingAlertScript::kSegments; ++k) {
        eng::GameObject* seg = f.find(w, ("Segment" + std::to_string(k)).c_str());
        const float up = wrap360(seg->transform().localEulerAngles().z + turn);
        if (up < 0.01f || up > 359.99f) top = seg;
    }
    ASSERT_NE(top, nullptr);
    for (const char* part : {"Icon", "Amount"})
        EXPECT_FALSE(overlaps(shown, eng::RectTransform::Of(*top->FindDeep(part)).screenRect())) << part;
    EXPECT_FALSE(overlaps(shown, eng::RectTransform::Of(*f.find(w, "Pointer")).screenRect()));
    EXPECT_FALSE(overlaps(shown, eng::RectTransform::Of(*f.find(w, "sureButton")).screenRect()));
    const eng::Rect panel = w->BgView->screenRect();
    EXPECT_TRUE(shown.x >= panel.x && shown.x + shown.w <= panel.x + panel.w);

    // Closed mid-spin: the notice comes after the panel has gone, where notices always show.
    f.until([&] { return notices->count() == 0; }, 200);
    f.setNow(when(2026, 12, 23, 10));
    f.tap(f.find(w, "sureButton"));
    ASSERT_TRUE(w->mRotatePointer->isTurning());
    f.tap(f.find(w, "closeButton"));
    ASSERT_TRUE(f.until([&] { return !f.open(UIType::RollingAlert); }, 60));
    f.until([] { return false; }, 40);
    ASSERT_EQ(notices->count(), 1u);
    const eng::Rect usual = eng::RectTransform::Of(notices->gameObject()).screenRect();
    const eng::Rect later = noticeRect();
    EXPECT_NEAR(later.y + later.h / 2, usual.y + usual.h / 2, 1.0f);
}

TEST(SignIn, AClaimGrantsTheDayMarksItAndLocksBothButtonsUntilTomorrow) {
    Daily f;
    ASSERT_TRUE(f.tablesIn());
    f.show(UIType::SignInAlert);
    SignInAlertScript* w = f.signIn();
    ASSERT_EQ(w->signDayList.size(), 8u);
    ASSERT_TRUE(f.advertReady());
    f.frame();
    EXPECT_TRUE(f.buttonOf(w, "skipButton")->enabled());
    EXPECT_TRUE(f.buttonOf(w, "sureButton")->enabled());
    EXPECT_EQ(f.find(w, "skipButton")->GetComponent<eng::Image>()->sprite, "Images/images/76");

    const int diamonds = f.game->currentDiamond;
    f.general->events.clear();
    f.tap(f.find(w, "skipButton"));
    EXPECT_EQ(f.game->currentDiamond, diamonds + 10);
    EXPECT_EQ(f.engine.prefs().GetInt("QiaoDaoCount"), 1);
    EXPECT_EQ(f.engine.prefs().GetString("LastQiaoDaoTime"), "2026-12-22");
    EXPECT_TRUE(f.events().empty());  // the plain claim reports nothing
    ASSERT_TRUE(f.until([&] { return !f.open(UIType::SignInAlert); }, 60));

    f.show(UIType::SignInAlert);
    EXPECT_TRUE(w->signDayList[0]->isSigned());
    EXPECT_FALSE(w->signDayList[1]->isSigned());
    EXPECT_FALSE(w->signDayList[0]->DiamondImage->gameObject().activeSelf());
    eng::Button* skip = f.buttonOf(w, "skipButton");
    EXPECT_FALSE(skip->enabled());
    EXPECT_FALSE(f.buttonOf(w, "sureButton")->enabled());
    EXPECT_EQ(skip->gameObject().GetComponent<eng::Image>()->sprite, "Images/images/69");
    EXPECT_EQ(w->skipBgImage->GetComponent<eng::Image>()->sprite, "Images/images/69");
    eng::Text* caption = skip->gameObject().FindDeep("Text")->GetComponent<eng::Text>();
    EXPECT_EQ(caption->color.r, 0.0f);

    // A press on the disabled button does nothing; neither does a clock turned back a day.
    f.tap(f.find(w, "skipButton"));
    f.setNow(when(2026, 12, 21, 10));
    f.frame();
    EXPECT_FALSE(skip->enabled());
    w->SkipButtonEvent();  // past the button, straight to the claim
    EXPECT_EQ(f.game->currentDiamond, diamonds + 10);
    EXPECT_EQ(f.engine.prefs().GetInt("QiaoDaoCount"), 1);

    // The next day both buttons come back, in the unclaimed look.
    f.setNow(when(2026, 12, 23, 0, 0, 0));
    f.frame();
    EXPECT_TRUE(skip->enabled());
    EXPECT_TRUE(f.buttonOf(w, "sureButton")->enabled());
    EXPECT_EQ(caption->color.r, 1.0f);
}

TEST(SignIn, AVideoClaimGrantsWhatAPlainOneWouldAndTheEighthGrantsNothing) {
    struct Case {
        int countBefore;
        bool video;
        int diamonds;
        int marked;  // markers at the next opening
    } cases[] = {{0, true, 10, 1}, {0, false, 10, 1}, {6, true, 70, 7},
                 {7, false, 0, 0}, {7, true, 0, 0},   {-3, false, 10, 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.countBefore) + (c.video ? " video" : " plain"));
        Daily f;
        ASSERT_TRUE(f.tablesIn());
        f.engine.prefs().SetInt("QiaoDaoCount", c.countBefore);
        f.engine.prefs().SetString("LastQiaoDaoTime", "12/21/2026");  // another form: not today
        f.show(UIType::SignInAlert);
        SignInAlertScript* w = f.signIn();
        ASSERT_TRUE(f.advertReady());
        f.frame();
        const int diamonds = f.game->currentDiamond;
        f.general->events.clear();
        if (c.video) {
            f.tap(f.find(w, "sureButton"));
            EXPECT_EQ(f.count("click_ClaimX2_in_SignIn_PW"), 1);
            ASSERT_TRUE(f.until([&] { return !f.adverts.isShowing(); }, 600));
            f.frame();
            EXPECT_EQ(f.count("success_Watch_AD_in_SignIn_PW"), 1);
        } else {
            f.tap(f.find(w, "skipButton"));
        }
        EXPECT_EQ(f.game->currentDiamond, diamonds + c.diamonds);
        ASSERT_TRUE(f.until([&] { return !f.open(UIType::SignInAlert); }, 60));
        f.show(UIType::SignInAlert);
        int marked = 0;
        for (auto& m : w->signDayList) marked += m->isSigned() ? 1 : 0;
        EXPECT_EQ(marked, c.marked);
    }
}

TEST(SignIn, TheCloseButtonReportsOnceAndASkippedVideoClosesWithoutAClaim) {
    Daily f;
    ASSERT_TRUE(f.tablesIn());
    f.show(UIType::SignInAlert);
    SignInAlertScript* w = f.signIn();
    f.general->events.clear();
    f.tap(f.find(w, "closeButton"));
    w->Close();  // Escape during the slide out
    ASSERT_TRUE(f.until([&] { return !f.open(UIType::SignInAlert); }, 60));
    EXPECT_EQ(f.events(), std::vector<std::string>{"click_X_in_SignIn_PW"});

    f.show(UIType::SignInAlert);
    ASSERT_TRUE(f.advertReady());
    f.frame();
    f.general->events.clear();
    const int diamonds = f.game->currentDiamond;
    f.tap(f.find(w, "sureButton"));
    ASSERT_TRUE(f.until([&] { return f.adverts.isShowing(); }, 10));
    f.tap(f.scene().Find(std::string(svc::RewardedVideo::kOverlayName) + "/Panel/closeButton"));
    ASSERT_TRUE(f.until([&] { return !f.open(UIType::SignInAlert); }, 60));
    EXPECT_EQ(f.events(),
              (std::vector<std::string>{"click_ClaimX2_in_SignIn_PW", "failed_Watch_AD_SignIn_PW"}));
    EXPECT_EQ(f.game->currentDiamond, diamonds);
    EXPECT_EQ(f.engine.prefs().GetInt("QiaoDaoCount"), 0);
}

}  // namespace

namespace {

// The side menu's badges follow the stamps at once and the day within its first second, though they are
// not worked out afresh every frame.
TEST(DailyRewardBadges, FollowASpinOrClaimAtOnceAndTheNewDayWithinItsFirstSecond) {
    Daily f;
    f.setNow(when(2026, 12, 22, 23, 59, 58));
    eng::GameObject* side = f.scene().CreateObject("Side");
    auto* badges = side->AddComponent<DailyRewardBadges>();
    auto& wheelFace = *f.scene().CreateObject("wheelButton", side)->AddComponent<eng::Image>();
    auto& signFace = *f.scene().CreateObject("signInButton", side)->AddComponent<eng::Image>();
    badges->wheelBadge = DailyRewardBadges::AddBadge(uikit::button(wheelFace.gameObject(), wheelFace));
    badges->signInBadge = DailyRewardBadges::AddBadge(uikit::button(signFace.gameObject(), signFace));
    f.frame();
    EXPECT_TRUE(badges->wheelBadge->activeSelf());
    EXPECT_TRUE(badges->signInBadge->activeSelf());

    // Spun and claimed: both go in the same second.
    f.game->TodayIsRolling = Formatting::DateTimeToStr(when(2026, 12, 22, 23, 59, 58));
    f.frame();
    EXPECT_FALSE(badges->wheelBadge->activeSelf());
    EXPECT_TRUE(badges->signInBadge->activeSelf());
    f.engine.prefs().SetString(SignInAlertScript::kLastDateKey,
                               Formatting::ShortDateText(when(2026, 12, 22, 23, 59, 58)));
    f.frame();
    EXPECT_FALSE(badges->signInBadge->activeSelf());

    // Both come back with the new day.
    f.setNow(when(2026, 12, 22, 23, 59, 59));
    f.frame();
    EXPECT_FALSE(badges->wheelBadge->activeSelf());
    f.setNow(when(2026, 12, 23, 0, 0, 0));
    f.frame();
    EXPECT_TRUE(badges->wheelBadge->activeSelf());
    EXPECT_TRUE(badges->signInBadge->activeSelf());
}

}  // namespace
