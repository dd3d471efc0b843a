#include <gtest/gtest.h>

#include <any>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "core/GameManager.h"
#include "engine/ui/Controls.h"
#include "engine/ui/Graphic.h"
#include "rewards/AdvertManager.h"
#include "rewards/LeavelUpAlert.h"
#include "services/RewardedVideo.h"
#include "tests/rewards/RewardTestRig.h"
#include "tests/support/LogGuard.h"

namespace {

using T = LeavelUpAlertType;

enum class Ending { closeButton, advertDone, advertSkipped };

struct Alert : rewardtest::Rig {
    std::vector<bool> told;  // what the floating drink's callback heard

    explicit Alert(svc::AdMode mode = svc::AdMode::always) : rewardtest::Rig(mode) {}

    void open(T type, const BigInt& amount) {
        std::vector<std::any> data{type};
        if (type == T::LeavelUpAlertType_flyingDringk)
            data.push_back(std::function<void(bool)>([this](bool dismissed) { told.push_back(dismissed); }));
        data.push_back(amount);
        manager->ShowUI(UIType::LeavelUpAlert, data);
        ASSERT_TRUE(until([&] { return alertOpen(); }));
        settle();
    }
    eng::GameObject* button(const char* name) { return alert()->gameObject().FindDeep(name); }
    void end(Ending how) {
        switch (how) {
            case Ending::closeButton:
                tap(button("closeButton"));
                break;
            case Ending::advertDone:
                ASSERT_TRUE(until([&] { return AdvertManager::Instance()->isAdAvailable(); }));
                tap(button("sureButton"));
                ASSERT_TRUE(until([&] { return !adverts.isShowing() && !alert()->isOpeningLive(); }, 600));
                break;
            case Ending::advertSkipped: {
                ASSERT_TRUE(until([&] { return AdvertManager::Instance()->isAdAvailable(); }));
                tap(button("sureButton"));
                ASSERT_TRUE(until([&] { return adverts.isShowing(); }, 10));
                tap(scene().Find(std::string(svc::RewardedVideo::kOverlayName) + "/Panel/closeButton"));
                ASSERT_TRUE(until([&] { return !alert()->isOpeningLive(); }, 10));
                break;
            }
        }
    }
    bool closedAfterSlide() {
        return until([&] { return !alertOpen(); }, 60);
    }
};

TEST(LeavelUpAlert, EveryOccasionWithEveryEnding) {
    struct Case {
        const char* what;
        T type;
        Ending ending;
        int moneyTimes;  // of the amount
        int levels;      // levels gained (the old level's 100 experience taken off)
        std::vector<std::string> events;
        std::optional<bool> callback;
    };
    const Case cases[] = {
        {"level up, close",
         T::LeavelUpAlertType_levelUp,
         Ending::closeButton,
         1,
         1,
         {"click_X_in_LvUp_PW"},
         {}},
        {"level up, video",
         T::LeavelUpAlertType_levelUp,
         Ending::advertDone,
         3,
         1,
         {"success_Watch_AD_in_LvUp_PW", "click_AD_X3_in_LvUp_PW"},
         {}},
        {"level up, skipped",
         T::LeavelUpAlertType_levelUp,
         Ending::advertSkipped,
         0,
         0,
         {"failed_Watch_AD_LvUp_PW"},
         {}},
        {"welcome back, close",
         T::LeavelUpAlertType_guild,
         Ending::closeButton,
         1,
         0,
         {"click_X_in_OR_PW"},
         {}},
        {"welcome back, video",
         T::LeavelUpAlertType_guild,
         Ending::advertDone,
         3,
         0,
         {"click_X3_in_OR_PW", "success_Watch_AD_in_OR_PW"},
         {}},
        {"welcome back, skipped",
         T::LeavelUpAlertType_guild,
         Ending::advertSkipped,
         0,
         0,
         {"failed_Watch_AD_OR_PW"},
         {}},
        // The bottle pays like the others: once on close, three times by video.
        {"drink, close", T::LeavelUpAlertType_flyingDringk, Ending::closeButton, 1, 0, {}, true},
        {"drink, video",
         T::LeavelUpAlertType_flyingDringk,
         Ending::advertDone,
         3,
         0,
         {"success_Watch_AD_in_FloatingBottle_PW"},
         false},
        {"drink, skipped",
         T::LeavelUpAlertType_flyingDringk,
         Ending::advertSkipped,
         0,
         0,
         {"failed_Watch_AD_in_FloatingBottle"},
         true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Alert f;
        ASSERT_TRUE(f.tablesIn());
        f.game->currentMoney = 5;
        f.game->currentExp = 130;  // level 1 needs 100: 30 carry over
        f.open(c.type, 1000);
        f.general->events.clear();
        f.end(c.ending);
        EXPECT_EQ(f.game->currentMoney.toString(), std::to_string(5 + 1000 * c.moneyTimes));
        EXPECT_EQ(f.game->currentLevel(), 1 + c.levels);
        EXPECT_EQ(f.game->currentExp.toString(), c.levels ? "30" : "130");
        if (c.levels) {
            EXPECT_EQ(f.tables->expModel->exp.toString(), "170");  // the next level's row
        }
        EXPECT_EQ(f.events(), c.events);
        if (c.callback) {
            EXPECT_EQ(f.told, std::vector<bool>{*c.callback});
        } else {
            EXPECT_TRUE(f.told.empty());
        }
        EXPECT_TRUE(f.closedAfterSlide());
        // Nothing more arrives later (a stray advert outcome included).
        AdvertManager::Instance()->onAdCompletePlay();
        AdvertManager::Instance()->onAdSkip();
        f.frames(30);
        EXPECT_EQ(f.game->currentMoney.toString(), std::to_string(5 + 1000 * c.moneyTimes));
        EXPECT_EQ(f.told.size(), c.callback ? 1u : 0u);
    }
}

// A network that sends the reward a moment after the close (the player watched it all): the video still
// pays triple, once. Closed by the player while that reward is on its way, the alert pays the plain amount
// and an alert opened after it gets nothing from the old video.
TEST(LeavelUpAlert, AVideoWhoseRewardComesJustAfterItsClosePaysTripleAndOnlyToItsOwnOpening) {
    for (bool closeWhileWaiting : {false, true}) {
        SCOPED_TRACE(closeWhileWaiting ? "closed and opened again while waiting" : "waits");
        Alert f;
        ASSERT_TRUE(f.tablesIn());
        f.game->currentMoney = BigInt(5);
        f.open(T::LeavelUpAlertType_guild, 1000);
        ASSERT_TRUE(f.until([&] { return AdvertManager::Instance()->isAdAvailable(); }));
        f.tap(f.button("sureButton"));
        ASSERT_TRUE(f.until([&] { return f.adverts.isShowing(); }, 10));
        // The network's own events, by hand: played to its end, closed, and no reward yet.
        f.adverts.Abandon();
        f.adverts.onAdEnded();
        f.adverts.onAdClosed();
        f.frames(20);
        EXPECT_TRUE(f.alertOpen());
        EXPECT_EQ(f.game->currentMoney.toString(), "5");
        // Meanwhile no second video is offered: pressing again would give the first one up.
        EXPECT_TRUE(f.adverts.isRewardedVideoAvailable());
        EXPECT_FALSE(f.button("sureButton")->GetComponent<eng::Button>()->interactable);
        if (closeWhileWaiting) {
            f.tap(f.button("closeButton"));
            ASSERT_TRUE(f.closedAfterSlide());
            f.open(T::LeavelUpAlertType_guild, 1000);
        }
        f.adverts.onAdRewarded(f.adverts.placement());
        f.frames(90);
        EXPECT_EQ(f.game->currentMoney.toString(), closeWhileWaiting ? "1005" : "3005");
        EXPECT_EQ(f.alertOpen(), closeWhileWaiting);
    }
}

TEST(LeavelUpAlert, ShowsTheAmountWithItsSuffixAndTheTitleOfTheOccasion) {
    Alert f;
    const std::pair<T, const char*> titles[] = {{T::LeavelUpAlertType_levelUp, "Level Up"},
                                                {T::LeavelUpAlertType_guild, "Welcome Back"},
                                                {T::LeavelUpAlertType_flyingDringk, "Income"}};
    for (auto [type, title] : titles) {
        f.open(type, *BigInt::parse("1234567"));
        EXPECT_EQ(f.alert()->Title->text, title);
        EXPECT_EQ(f.alert()->Detail->text, "+ 1.2m");
        EXPECT_EQ(f.alert()->money.toString(), "1234567");
        // Every occasion's hint says what the choice gives, and a later one never keeps an earlier text.
        EXPECT_EQ(f.alert()->Hint->text, LeavelUpAlert::HintFor(type));
        EXPECT_NE(f.alert()->Hint->text.find("triple"), std::string::npos);
    }
    // The window is cached: one object for every opening.
    EXPECT_EQ(f.scene().FindComponents<LeavelUpAlert>().size(), 1u);
}

TEST(LeavelUpAlert, AFailedAdvertKeepsTheWindowOpenWithItsButtonOffUntilOneIsReady) {
    testlog::ExpectError("rewarded ad loadField");
    Alert f(svc::AdMode::never);
    f.open(T::LeavelUpAlertType_guild, 720);
    LeavelUpAlert* w = f.alert();
    auto* image = w->sureButtonBg->GetComponent<eng::Image>();
    EXPECT_FALSE(w->sureButton->interactable);
    EXPECT_EQ(image->sprite, "Images/images/69");
    EXPECT_LT(w->noticeText->color.r, 1.0f);

    // The press itself (a keyboard or a tool can still press it): nothing is ready, the handlers go in.
    w->SureButtonEvent();
    f.general->events.clear();
    f.adverts.onAdShowFailed(svc::AdError{509, "no fill"});
    EXPECT_EQ(f.events(), std::vector<std::string>{"AD_not_Loading_OR_PW"});
    f.frames(5);
    EXPECT_TRUE(f.alertOpen());
    EXPECT_TRUE(w->isOpeningLive());

    f.adverts.SetMode(svc::AdMode::always);
    ASSERT_TRUE(f.until([&] { return w->sureButton->interactable; }));
    EXPECT_EQ(image->sprite, "Images/images/67");
    EXPECT_EQ(w->noticeText->color.r, 1.0f);
    // The close button still works.
    f.tap(&w->closeButton->gameObject());
    EXPECT_EQ(f.game->currentMoney.toString(), "720");
}

TEST(LeavelUpAlert, ALevelUpOverADrinkEndsTheDrinkOnceAndTellsItNothingMore) {
    Alert f;
    ASSERT_TRUE(f.tablesIn());
    f.open(T::LeavelUpAlertType_flyingDringk, 50);
    f.open(T::LeavelUpAlertType_levelUp, 80);  // opened again before the drink's offer ended
    // The drink's offer is gone: its flight is told so at once (else no bottle would ever fly again).
    EXPECT_EQ(f.told, std::vector<bool>{true});
    f.end(Ending::closeButton);
    EXPECT_EQ(f.told, std::vector<bool>{true});
    EXPECT_EQ(f.game->currentMoney.toString(), "80");
    EXPECT_TRUE(f.closedAfterSlide());
}

TEST(LeavelUpAlert, ReopeningDuringTheSlideOutKeepsTheNewOffer) {
    Alert f;
    f.open(T::LeavelUpAlertType_guild, 10);
    f.end(Ending::closeButton);
    f.frames(5);  // on its way out
    f.manager->ShowUI(UIType::LeavelUpAlert, std::vector<std::any>{T::LeavelUpAlertType_guild, BigInt(20)});
    f.frames(60);
    EXPECT_TRUE(f.alertOpen());
    EXPECT_TRUE(f.alert()->isOpeningLive());
    EXPECT_EQ(f.alert()->Detail->text, "+ 20");
}

}  // namespace
