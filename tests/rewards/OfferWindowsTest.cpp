// The three advert offers: double buff, lucky bag and free diamonds, through their templates.
#include <gtest/gtest.h>

#include <any>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "core/GameManager.h"
#include "engine/ui/Controls.h"
#include "engine/ui/Graphic.h"
#include "rewards/AdditionAlertScript.h"
#include "rewards/DailyRewards.h"
#include "rewards/FetchFreeDiamond.h"
#include "rewards/LuckyBagAlertScript.h"
#include "rewards/OfferWindows.h"
#include "rewards/SignInAlertScript.h"
#include "services/RewardedVideo.h"
#include "tests/rewards/RewardTestRig.h"
#include "tests/support/LogGuard.h"
#include "ui/Feedback.h"
#include "ui/Formatting.h"

namespace {

// The three ways a player can leave an offer. watch() acts each one out through real taps:
// declining with no advert, letting the video run to its end, or closing the video early.
enum class Ending { closeButton, advertDone, advertSkipped };

// The offer templates are registered through the rig's extra hook, which runs inside the Rig
// constructor. Only the Rig part of the object exists at that moment, so the hook takes a Rig& and
// must not touch anything declared in Offers.
struct Offers : rewardtest::Rig {
    explicit Offers(svc::AdMode mode = svc::AdMode::always)
        : rewardtest::Rig(mode,
                          [](rewardtest::Rig& r) { RegisterOfferWindowTemplates(r.engine.resources()); }) {}

    // Follows GetUI and UI without a null check, so the window must already have been shown and
    // loaded; show() waits for exactly that.
    eng::GameObject* find(UIType kind, const char* name) {
        return manager->GetUI(kind)->UI()->gameObject().FindDeep(name);
    }
    // Carries the offer up to the player's last action and leaves the slide-out to
    // closedAfterSlide(). A failed ASSERT in here leaves only this function, not the calling test,
    // so callers go on to check the outcome themselves.
    void watch(UIType kind, Ending how) {
        switch (how) {
            case Ending::closeButton:
                tap(find(kind, "closeButton"));
                break;
            case Ending::advertDone:
                ASSERT_TRUE(until([&] { return AdvertManager::Instance()->isAdAvailable(); }));
                // Gives the window one more frame after the advert became available, so that its
                // button can catch up before the tap. A button that is still off would refuse the
                // tap.
                frame();
                tap(find(kind, "sureButton"));
                // Waiting for the start matters: before the video opens isShowing() is already
                // false, so the wait for its end on its own would pass at once and the test would
                // go on without a finished advert.
                ASSERT_TRUE(until([&] { return adverts.isShowing(); }, 10));
                ASSERT_TRUE(until([&] { return !adverts.isShowing(); }, 600));
                break;
            case Ending::advertSkipped:
                ASSERT_TRUE(until([&] { return AdvertManager::Instance()->isAdAvailable(); }));
                frame();
                tap(find(kind, "sureButton"));
                ASSERT_TRUE(until([&] { return adverts.isShowing(); }, 10));
                // The offer window has a closeButton of its own, so the video's one is looked up
                // by its full path under the overlay object. Tapping it before the video has ended
                // is what makes this a skip.
                tap(scene().Find(std::string(svc::RewardedVideo::kOverlayName) + "/Panel/closeButton"));
                break;
        }
    }
    // open() is also false for a window that was never shown or is still loading, so this means
    // "closed" only after a successful show().
    bool closedAfterSlide(UIType kind) {
        return until([&] { return !open(kind); }, 60);
    }
};

TEST(AdditionAlertScript, TitleAndPictureOfEachKind) {
    Offers f;
    const struct {
        DoubleIncomeType type;
        const char* title;
        const char* picture;
    } cases[] = {{DoubleIncomeType::coin, "Double Coin", "Images/images/26"},
                 {DoubleIncomeType::exp, "Double exp", "Images/images/27"},
                 {DoubleIncomeType::speed, "Double Speed", "Images/images/25"}};
    // One rig serves all the rows, so each show() hands new data to a window that is already open.
    // The row order matters: the check with DoubleIncomeType::none below expects "Double Speed",
    // the title left behind by the last row.
    for (const auto& c : cases) {
        // The data is positional: the kind first, then the callback. A std::any gives back only
        // the exact type put in, so even an empty callback is spelled as
        // std::function<void(bool)>, and lambdas elsewhere are wrapped the same way.
        f.show(UIType::AdditionAlert, std::vector<std::any>{c.type, std::function<void(bool)>()});
        auto* w = f.window<AdditionAlertScript>(UIType::AdditionAlert);
        EXPECT_EQ(w->AlertType, c.type);
        EXPECT_EQ(w->Title->text, c.title);
        EXPECT_EQ(w->centerImage->sprite, c.picture);
        EXPECT_TRUE(w->centerImage->enabled());
    }
    // Any other kind keeps the title and clears the picture.
    f.show(UIType::AdditionAlert, std::vector<std::any>{DoubleIncomeType::none, std::function<void(bool)>()});
    auto* w = f.window<AdditionAlertScript>(UIType::AdditionAlert);
    EXPECT_EQ(w->Title->text, "Double Speed");
    EXPECT_FALSE(w->centerImage->enabled());
}

TEST(AdditionAlertScript, EveryEndingTellsTheIconOnceAndSetsTheBuff) {
    struct Case {
        const char* what;
        Ending ending;
        bool buff;
        bool toldCancel;
        // How often DoubleIncomCallBack fires. It follows the end of a video rather than the buff:
        // a skipped video still fires it once with the buff left off, while closing without a
        // video leaves the count at 0.
        int subscribersTold;
        std::vector<std::string> events;
    };
    const Case cases[] = {
        {"close", Ending::closeButton, false, true, 0, {"click_X_in_DoubleIncome_PW"}},
        {"video",
         Ending::advertDone,
         true,
         false,
         1,
         {"click_Claim_in_DoubleIncome_PW", "success_Watch_AD_in_DoubleIncome_PW"}},
        {"skipped",
         Ending::advertSkipped,
         false,
         true,
         1,
         {"click_Claim_in_DoubleIncome_PW", "failed_Watch_AD_in_DoubleIncome_PW"}},
    };
    // Each row builds its own rig, so buffs, recorded events and subscribers from one ending
    // cannot leak into the next.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Offers f;
        std::vector<bool> told;
        int subscribers = 0;
        f.game->DoubleIncomCallBack.add([&] { ++subscribers; });
        f.show(UIType::AdditionAlert,
               std::vector<std::any>{DoubleIncomeType::exp, std::function<void(bool)>([&](bool cancel) {
                                         told.push_back(cancel);
                                     })});
        f.watch(UIType::AdditionAlert, c.ending);
        ASSERT_TRUE(f.closedAfterSlide(UIType::AdditionAlert));
        // A fatal check, because told[0] on the next line would read past the end of an empty
        // vector.
        ASSERT_EQ(told.size(), 1u);
        EXPECT_EQ(told[0], c.toldCancel);
        EXPECT_EQ(f.game->isStartDoubleIncome, c.buff);
        EXPECT_EQ(f.game->incomeType, c.buff ? DoubleIncomeType::exp : DoubleIncomeType::none);
        EXPECT_EQ(subscribers, c.subscribersTold);
        EXPECT_EQ(f.events(), c.events);
        // An advert ending later, with the window long gone, changes nothing and tells nobody again.
        AdvertManager::Instance()->onAdCompletePlay();
        AdvertManager::Instance()->onAdSkip();
        EXPECT_EQ(told.size(), 1u);
        EXPECT_EQ(f.game->isStartDoubleIncome, c.buff);
    }
}

TEST(AdditionAlertScript, WithoutAnAdvertTheWatchButtonIsGreyAndAFailureKeepsItOpen) {
    testlog::ExpectError("rewarded ad loadField");
    Offers f(svc::AdMode::never);
    std::vector<bool> told;
    f.show(UIType::AdditionAlert,
           std::vector<std::any>{DoubleIncomeType::coin,
                                 std::function<void(bool)>([&](bool cancel) { told.push_back(cancel); })});
    auto* w = f.window<AdditionAlertScript>(UIType::AdditionAlert);
    EXPECT_FALSE(w->sureButton->enabled());
    EXPECT_FALSE(w->sureButton->interactable);
    EXPECT_EQ(w->sureButton->gameObject().GetComponent<eng::Image>()->color, kOfferButtonGrey);
    // The handler is called directly because the button is off and a tap would not reach it.
    // onAdFilure() then plays the failed outcome by hand. A failure does not end the offer: the
    // callback has heard nothing yet, so the later Close() still has its single cancel to report.
    w->SureButtonEvent();
    AdvertManager::Instance()->onAdFilure();
    f.settle();
    EXPECT_TRUE(f.open(UIType::AdditionAlert));
    EXPECT_TRUE(told.empty());
    EXPECT_EQ(f.count("AD_not_Loading_in_DoubleIncome_PW"), 1);
    // Escape and code close the way the button does.
    w->Close();
    ASSERT_TRUE(f.closedAfterSlide(UIType::AdditionAlert));
    EXPECT_EQ(told, std::vector<bool>{true});
    EXPECT_EQ(f.count("click_X_in_DoubleIncome_PW"), 1);
}

TEST(LuckyBagAlertScript, ReportsTheChoiceAndGrantsNothing) {
    struct Case {
        const char* what;
        Ending ending;
        std::vector<std::string> events;
    };
    const Case cases[] = {
        {"close", Ending::closeButton, {"click_X_in_LB_PW"}},
        {"video", Ending::advertDone, {"click_Claim_in_LB_PW", "success_Watch_AD_in_LB_PW"}},
        {"skipped", Ending::advertSkipped, {"click_Claim_in_LB_PW", "failed_Watch_AD_in_LB"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Offers f;
        // Both balances are read before the window opens, so a grant made on opening would show up
        // as well as one made by the video.
        const BigInt money = f.game->currentMoney;
        const int32_t diamonds = f.game->currentDiamond;
        f.show(UIType::LuckyBagAlert);
        f.watch(UIType::LuckyBagAlert, c.ending);
        ASSERT_TRUE(f.closedAfterSlide(UIType::LuckyBagAlert));
        EXPECT_EQ(f.events(), c.events);
        EXPECT_EQ(f.game->currentMoney, money);
        EXPECT_EQ(f.game->currentDiamond, diamonds);
    }
}

// Checks both edges of each band of draws: 1-67 gives 20, 68-87 gives 40, 88-97 gives 60, 98-99
// gives 80 and 100 gives 100. Moving a boundary by one draw breaks a row.
TEST(FetchFreeDiamond, TheDrawTable) {
    const std::pair<int, int32_t> cases[] = {{1, 20},  {67, 20}, {68, 40}, {87, 40},  {88, 60},
                                             {97, 60}, {98, 80}, {99, 80}, {100, 100}};
    for (auto [r, diamonds] : cases) EXPECT_EQ(FreeDiamondsFor(r), diamonds) << r;
}

// A free-diamond window opened at a fixed moment. sinceClaim is the age of the last claim in
// seconds: no value stores 0, which stands for never claimed, and a negative age puts the claim in
// the future. The clock and the claim time are set before show(), since the window works out its
// countdown from them.
struct FreeDia : Offers {
    static constexpr int64_t kNow = 1797933600;
    explicit FreeDia(std::optional<int64_t> sinceClaim, svc::AdMode mode = svc::AdMode::always)
        : Offers(mode) {
        GameManager::SetManualLocalTime(kNow);
        game->LastFetchFreeDiamondTime = sinceClaim ? int32_t(kNow - *sinceClaim) : 0;
        show(UIType::FreeDiaAlert);
    }
    // The manual time is static and outlives the rig, so it is put back to 0 to keep kNow from
    // reaching later tests.
    ~FreeDia() { GameManager::SetManualLocalTime(0); }
    FetchFreeDiamond* w() { return window<FetchFreeDiamond>(UIType::FreeDiaAlert); }
    std::string caption() { return find(UIType::FreeDiaAlert, "CountDown")->GetComponent<eng::Text>()->text; }
};

TEST(FetchFreeDiamond, CountsDownToTheEightHourMarkAndOpensOneSecondPastIt) {
    {
        // 28800 seconds are eight hours, so a claim 28798 seconds old leaves 2. The enclosing
        // braces destroy this rig before the next one is built: both share the manual clock and
        // the AdvertManager, and a late destructor would reset them under the second window.
        FreeDia f(28800 - 2);  // open for less than a second: no tick yet
        EXPECT_FALSE(f.w()->sureButton->enabled());
        EXPECT_EQ(f.caption(), "00:00:02");
    }
    FreeDia f(28800);
    EXPECT_EQ(f.w()->TotalTime, 28800);
    EXPECT_EQ(f.caption(), "00:00:00");
    EXPECT_FALSE(f.w()->sureButton->enabled());
    EXPECT_EQ(f.w()->sureButton->gameObject().GetComponent<eng::Image>()->color, eng::Color::rgb(0xffffff));
    // The clock stands still at kNow, so the step from 28800 to 28801 comes from the window's own
    // tick. At exactly 28800 the caption already reads zero but the button is still off; it takes
    // one second more to open.
    ASSERT_TRUE(f.until([&] { return f.w()->sureButton->enabled(); }, 70));
    EXPECT_EQ(f.w()->TotalTime, 28801);
    EXPECT_EQ(f.caption(), "");
    // While counting, the button's image is opaque white; once ready it turns fully transparent
    // and the caption is emptied.
    EXPECT_EQ(f.w()->sureButton->gameObject().GetComponent<eng::Image>()->color.a, 0.0f);
}

TEST(FetchFreeDiamond, NeverClaimedIsReadyAtOnceAndAClockTurnedBackWaitsLonger) {
    {
        FreeDia f(std::nullopt);
        EXPECT_TRUE(f.w()->sureButton->enabled());
        EXPECT_TRUE(f.w()->sureButton->interactable);
    }
    // The elapsed time is -3600, so the wait is 28800 + 3600 = 32400 seconds, which the caption
    // shows as nine hours.
    FreeDia f(-3600);  // the last claim is an hour in the future
    EXPECT_FALSE(f.w()->sureButton->enabled());
    EXPECT_EQ(f.caption(), "09:00:00");
}

TEST(FetchFreeDiamond, OnlyACompletedAdvertGrantsAndOnlyOnceAndSaysWhatItCameTo) {
    struct Case {
        const char* what;
        svc::AdMode mode;
        Ending ending;
        bool granted;
    };
    const Case cases[] = {
        {"video", svc::AdMode::always, Ending::advertDone, true},
        {"skipped", svc::AdMode::always, Ending::advertSkipped, false},
        {"closed", svc::AdMode::always, Ending::closeButton, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        uitest::LogCapture log;  // the rig has no notice layer: a notice is logged as missing, with its text
        FreeDia f(std::nullopt, c.mode);
        const int32_t before = f.game->currentDiamond;
        f.watch(UIType::FreeDiaAlert, c.ending);
        ASSERT_TRUE(f.closedAfterSlide(UIType::FreeDiaAlert));
        // The draw is random, so the test takes the difference and accepts any amount from the
        // draw table. The notice is then built from that same difference, which ties the text to
        // what was really paid.
        const int32_t gained = f.game->currentDiamond - before;
        if (c.granted) {
            EXPECT_TRUE(gained == 20 || gained == 40 || gained == 60 || gained == 80 || gained == 100)
                << gained;
            // A grant stamps the claim time and so starts the next eight-hour wait. A skipped or
            // declined offer leaves it at 0, and the diamonds stay claimable at once.
            EXPECT_EQ(f.game->LastFetchFreeDiamondTime, FreeDia::kNow);
            EXPECT_EQ(log.count(FetchFreeDiamond::ClaimNotice(gained)), 1);
        } else {
            EXPECT_EQ(gained, 0);
            EXPECT_EQ(log.count("You get"), 0);
            EXPECT_EQ(f.game->LastFetchFreeDiamondTime, 0);
        }
        // A second completion reaching the window's handler (the slots keep it) grants nothing more.
        AdvertManager::Instance()->onAdCompletePlay();
        EXPECT_EQ(f.game->currentDiamond - before, gained);
    }
}

TEST(FetchFreeDiamond, WithNoAdvertThePressGrantsNothingAndSaysSo) {
    testlog::ExpectError("notice missing");  // the rig has no notice layer; the text is what counts
    FreeDia f(std::nullopt, svc::AdMode::never);
    // This button follows the time since the last claim, not the advert: it is on even though no
    // video can load. The press therefore gets through, and the window itself has to deal with the
    // missing advert.
    ASSERT_TRUE(f.w()->sureButton->enabled());
    f.tap(f.find(UIType::FreeDiaAlert, "sureButton"));
    f.settle();
    EXPECT_TRUE(f.open(UIType::FreeDiaAlert));
    // The press must leave nothing pending. Otherwise the completion sent by hand below would be
    // taken for this window's video and pay out.
    EXPECT_FALSE(f.w()->awaitingAdvert());
    // 100 is the balance a new game starts with here, so it doubles as the check that nothing was
    // added.
    EXPECT_EQ(f.game->currentDiamond, 100);
    EXPECT_EQ(f.game->LastFetchFreeDiamondTime, 0);
    AdvertManager::Instance()->onAdCompletePlay();
    EXPECT_EQ(f.game->currentDiamond, 100);
}

TEST(RewardWindows, AGreyButtonPressedAnswersWithAShakeAndChangesNothing) {
    // No advert ever: every watch button is grey; the wheel's free spin and today's claim are used up and
    // the free diamonds count down.
    struct Case {
        UIType kind;
        std::any data;
        const char* button;
    } cases[] = {
        {UIType::LeavelUpAlert,
         std::vector<std::any>{LeavelUpAlertType::LeavelUpAlertType_levelUp, BigInt(6)}, "sureButton"},
        {UIType::AdditionAlert,
         std::vector<std::any>{DoubleIncomeType::coin, std::function<void(bool)>([](bool) {})}, "sureButton"},
        {UIType::LuckyBagAlert, {}, "sureButton"},
        {UIType::FreeDiaAlert, {}, "sureButton"},
        {UIType::RollingAlert, {}, "sureButton"},
        {UIType::SignInAlert, {}, "sureButton"},
        {UIType::SignInAlert, {}, "skipButton"},
    };
    for (Case& c : cases) {
        SCOPED_TRACE(std::string(UITypeName(c.kind)) + " " + c.button);
        Offers f(svc::AdMode::never);
        // The wheel and sign-in rows need these templates on top of those Offers registers, and
        // they must be in place before show() asks for the window.
        RegisterDailyRewardTemplates(f.engine.resources());
        ASSERT_TRUE(f.tablesIn());
        const int64_t now = GameManager::LocalEpochSeconds();
        // A claim one minute old leaves 28740 seconds to wait, far longer than the test runs, so
        // the button cannot open midway.
        f.game->LastFetchFreeDiamondTime = int32_t(now - 60);
        f.game->TodayIsRolling = UIManager::DateTimeToStr(UIManager::LocalNow());
        // Has to come before show(), so that the window opens with the day already claimed and
        // both of its buttons grey. The balances are read further down, so whatever this call
        // changes is not counted against the tap.
        if (c.kind == UIType::SignInAlert) SignInAlertScript::QiaoDao();
        f.show(c.kind, c.data);
        eng::GameObject* b = f.find(c.kind, c.button);
        ASSERT_NE(b, nullptr);
        auto* button = b->GetComponent<eng::Button>();
        // Windows turn a button off in different ways, so either flag being false counts as grey.
        // The check proves the setup worked; with a live button the refusal count below would mean
        // nothing.
        ASSERT_FALSE(button->enabled() && button->IsInteractable());
        const int32_t diamonds = f.game->currentDiamond;
        const BigInt money = f.game->currentMoney;
        f.tap(b);
        // A button without a RefusedTap component counts as 0 refusals, so a missing answer fails
        // the comparison instead of dereferencing null. One tap must give exactly one refusal.
        EXPECT_EQ(b->GetComponent<RefusedTap>() ? b->GetComponent<RefusedTap>()->refusals : 0, 1);
        f.settle();
        EXPECT_TRUE(f.open(c.kind));
        EXPECT_EQ(f.game->currentDiamond, diamonds);
        EXPECT_EQ(f.game->currentMoney, money);
        EXPECT_FALSE(f.adverts.isShowing());
    }
}

}  // namespace
