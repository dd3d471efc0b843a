#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "engine/Engine.h"
#include "engine/Scene.h"
#include "engine/ui/Controls.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/RectTransform.h"
#include "rewards/AdvertManager.h"
#include "rewards/PlayRewardedVedio.h"
#include "services/RewardedVideo.h"
#include "tests/engine/TestPlatform.h"
#include "tests/support/LogGuard.h"
#include "tests/ui/WindowTestSupport.h"

namespace {

using svc::AdMode;
using svc::RewardedVideo;

// A scene with the advert driver on a private service and a fresh manager over it.
struct Adverts : test::EngineFixture {
    RewardedVideo service;
    AdvertManager* manager = nullptr;
    std::vector<std::string> outcomes;  // what the windows heard, in order

    explicit Adverts(AdMode mode = AdMode::always) {
        AdvertManager::Renew(&service);
        manager = AdvertManager::Instance();
        manager->Init();
        eng::GameObject* host = scene().CreateObject("Adverts");
        AdvertManager::SetUp(*host, mode);
    }
    ~Adverts() {
        AdvertManager::Renew();
        service.Reset();
    }
    // A window's three handlers, tagged with its name.
    void assign(const std::string& window) {
        manager->OnAdComplete = [this, window] { outcomes.push_back(window + ":complete"); };
        manager->OnAdSkip = [this, window] { outcomes.push_back(window + ":skip"); };
        manager->OnAdLoadField = [this, window] { outcomes.push_back(window + ":fail"); };
    }
    bool until(const std::function<bool()>& done, int n = 600) {
        for (int i = 0; i < n && !done(); ++i) engine.Frame();
        return done();
    }
    bool ready() {
        return until([this] { return manager->isAdAvailable(); });
    }
};

TEST(AdvertManager, AlwaysModeIsReadyWithinASecondAndAShownAdvertCompletesOnItsOwn) {
    Adverts f;
    ASSERT_TRUE(f.ready());
    EXPECT_LE(f.engine.time().time, 1.0);
    f.assign("wheel");
    const double shownAt = f.engine.time().time;
    ASSERT_TRUE(f.manager->PlayAd());
    EXPECT_FALSE(f.manager->isRewarded);
    // Nothing reaches the window inside the request.
    EXPECT_TRUE(f.outcomes.empty());
    ASSERT_TRUE(f.until([&] { return !f.outcomes.empty(); }));
    EXPECT_EQ(f.outcomes, std::vector<std::string>{"wheel:complete"});
    EXPECT_LE(f.engine.time().time - shownAt, RewardedVideo::kMaxAdvertSeconds + 0.1);
    EXPECT_TRUE(f.manager->isRewarded);
    // The next advert is ready after this one.
    EXPECT_TRUE(f.manager->isAdAvailable());
    f.frames(10);
    EXPECT_EQ(f.outcomes.size(), 1u);
}

TEST(AdvertManager, TheOverlayCoversEveryWindowAndItsCloseButtonSkips) {
    Adverts f;
    ASSERT_TRUE(f.ready());
    f.assign("bag");
    f.manager->PlayAd();
    f.engine.Frame();
    eng::GameObject* overlay = f.scene().Find(RewardedVideo::kOverlayName);
    ASSERT_NE(overlay, nullptr);
    EXPECT_GT(overlay->GetComponent<eng::Canvas>()->sortingOrder, 200000 + 100 * 13);
    eng::GameObject* close = f.scene().Find(std::string(RewardedVideo::kOverlayName) + "/Panel/closeButton");
    ASSERT_NE(close, nullptr);
    ASSERT_TRUE(f.engine.ui().TapObject(close));
    ASSERT_TRUE(f.until([&] { return !f.outcomes.empty(); }, 10));
    EXPECT_EQ(f.outcomes, std::vector<std::string>{"bag:skip"});
    EXPECT_FALSE(f.manager->isRewarded);
    f.engine.Frame();
    EXPECT_EQ(f.scene().Find(RewardedVideo::kOverlayName), nullptr);
}

// What the service reports after a show request, and what the window hears. "tick" is a third of the late
// reward's grace going by.
TEST(AdvertManager, AnAdvertThatRanToItsEndWaitsABriefGraceForALateReward) {
    struct Case {
        const char* what;
        std::vector<std::string> events;
        std::vector<std::string> heard;
    };
    const Case cases[] = {
        {"reward, then close", {"open", "end", "reward", "close"}, {"a:complete"}},
        {"the reward just after the close", {"open", "end", "close", "tick", "reward"}, {"a:complete"}},
        {"no reward within the grace",
         {"open", "end", "close", "tick", "tick", "tick", "reward"},
         {"a:skip"}},
        {"closed before its end (the player)",
         {"open", "close", "reward", "tick", "tick", "tick"},
         {"a:skip"}},
        {"a drop while waiting is no failure", {"open", "end", "close", "drop", "reward"}, {"a:complete"}},
        {"a drop after the wait fails", {"open", "end", "close", "reward", "drop"}, {"a:complete", "a:fail"}},
        {"the next request ends the wait",
         {"open", "end", "close", "ask-b", "reward", "close"},
         {"a:skip", "b:complete"}},
    };
    const svc::AdPlacement p{"DefaultRewardedVideo", "Coins", 1};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Adverts f(AdMode::never);  // nothing of its own: every event comes from the case
        f.outcomes.clear();
        f.assign("a");
        f.manager->ShowRewardedVideo();
        for (const std::string& e : c.events) {
            if (e == "open") f.service.onAdOpened();
            if (e == "end") f.service.onAdEnded();
            if (e == "reward") f.service.onAdRewarded(p);
            if (e == "close") f.service.onAdClosed();
            if (e == "drop") f.service.onAvailabilityChanged(false);
            if (e == "tick") f.manager->Tick(AdvertManager::kLateRewardGraceSeconds / 3 + 1e-3);
            if (e == "ask-b") {
                f.manager->ShowRewardedVideo();
                f.assign("b");
                f.service.onAdOpened();
                f.service.onAdEnded();
            }
        }
        EXPECT_EQ(f.outcomes, c.heard);
        EXPECT_FALSE(f.manager->awaitingLateReward());
    }
}

// The same through the frame loop and the stand-in's flaky mode, which now and then sends the reward a
// frame after the close: every advert that played to its end completes, each exactly once.
TEST(AdvertManager, WithAFlakyServiceEveryAdvertWatchedToItsEndCompletes) {
    testlog::ExpectError("rewarded ad loadField");  // some shows fail to play
    Adverts f(AdMode::flaky);
    f.service.Seed(7);
    int ended = 0, late = 0;
    bool closed = false;
    f.service.onAdEnded.add([&] { ++ended; });
    f.service.onAdClosed.add([&] { closed = true; });
    f.service.onAdRewarded.add([&](const svc::AdPlacement&) { late += closed ? 1 : 0; });
    f.assign("w");
    for (int i = 0; i < 60 * 600; ++i) {
        if (f.manager->isAdAvailable() && !f.service.isShowing() && !f.manager->awaitingLateReward()) {
            closed = false;
            f.manager->PlayAd();
        }
        f.engine.Frame();
    }
    f.frames(120);
    ASSERT_GT(late, 0);  // the case this is about came up
    EXPECT_EQ(std::count(f.outcomes.begin(), f.outcomes.end(), "w:complete"), ended);
    EXPECT_EQ(std::count(f.outcomes.begin(), f.outcomes.end(), "w:skip"), 0);
}

// A normal drop of the ready advert is a warning, a show that failed an error; both keep their text.
TEST(AdvertManager, ADropLogsAWarningAndAShowFailureAnError) {
    Adverts f(AdMode::never);
    uitest::LogCapture log;
    f.assign("a");
    f.service.onAvailabilityChanged(false);
    EXPECT_EQ(log.count("rewarded ad loadField"), 1);
    EXPECT_EQ(log.countAt("warning", "rewarded ad loadField"), 1);
    testlog::ExpectError("rewarded ad loadField");
    f.service.onAdShowFailed(svc::AdError{svc::RewardedVideo::kErrorNoFill, "no fill"});
    EXPECT_EQ(log.countAt("error", "rewarded ad loadField"), 1);
    EXPECT_EQ(f.outcomes, (std::vector<std::string>{"a:fail", "a:fail"}));
}

TEST(AdvertManager, TheSecondWindowsHandlersReplaceTheFirstsEvenForTheFirstAdvert) {
    testlog::ExpectError("rewarded ad loadField");
    Adverts f;
    ASSERT_TRUE(f.ready());
    f.manager->PlayAd();
    f.assign("first");
    f.manager->PlayAd();  // asked while the first is on its way: the service refuses it with a failure
    f.assign("second");
    ASSERT_TRUE(f.until([&] { return f.outcomes.size() >= 2; }));
    EXPECT_EQ(f.outcomes, (std::vector<std::string>{"second:fail", "second:complete"}));
}

TEST(AdvertManager, AvailabilityChangesTellEveryListenerAndADropFailsTheLastWindow) {
    Adverts f;
    int heard = 0;
    f.manager->OnAdLoaded.add([&] { ++heard; });
    f.manager->OnAdLoaded.add([&] { ++heard; });
    ASSERT_TRUE(f.ready());
    EXPECT_EQ(heard, 2);  // true: only the listeners
    EXPECT_TRUE(f.outcomes.empty());

    f.assign("closed-window");
    uitest::LogCapture log;
    f.service.SetMode(AdMode::never);  // the ready advert goes away
    ASSERT_TRUE(f.until([&] { return !f.manager->isAdAvailable(); }, 5));
    EXPECT_EQ(heard, 4);
    EXPECT_EQ(f.outcomes, std::vector<std::string>{"closed-window:fail"});
    EXPECT_EQ(log.count("rewarded ad loadField"), 1);
}

// A service that uses up its ready advert as it starts showing it (the flaky mode, many real networks):
// the window that asked hears only the advert's own outcome, not a failure (a lucky wheel closed on it
// and its paid spin was lost). A drop once the advert has closed still fails the last window.
TEST(AdvertManager, ADropWhileTheAskedForAdvertOpensOrPlaysIsNoFailure) {
    Adverts f;
    ASSERT_TRUE(f.ready());
    svc::AdPlacement p{"DefaultRewardedVideo", "Coins", 1};
    f.assign("wheel");
    ASSERT_TRUE(f.manager->ShowRewardedVideo());
    f.service.onAvailabilityChanged(false);  // taken for the show, before it opens
    f.service.onAdOpened();
    f.service.onAvailabilityChanged(false);  // while it plays
    f.service.onAdRewarded(p);
    f.service.onAdClosed();
    EXPECT_EQ(f.outcomes, std::vector<std::string>{"wheel:complete"});

    testlog::ExpectError("rewarded ad loadField");
    f.service.onAvailabilityChanged(false);
    EXPECT_EQ(f.outcomes, (std::vector<std::string>{"wheel:complete", "wheel:fail"}));
    // A show that failed leaves nothing waiting: the next drop fails again.
    ASSERT_TRUE(f.ready());
    ASSERT_TRUE(f.manager->ShowRewardedVideo());
    f.service.onAdShowFailed(svc::AdError{1, "no fill"});
    f.service.onAvailabilityChanged(false);
    EXPECT_EQ(f.outcomes,
              (std::vector<std::string>{"wheel:complete", "wheel:fail", "wheel:fail", "wheel:fail"}));
}

TEST(AdvertManager, BeforeAnyWindowAssignedOutcomesOnlyLog) {
    Adverts f;
    uitest::LogCapture log;
    f.service.onAdClosed();
    f.service.onAvailabilityChanged(false);
    f.service.onAdShowFailed(svc::AdError{1, "x"});
    EXPECT_EQ(log.count("rewarded ad skip"), 1);
    EXPECT_EQ(log.count("rewarded ad loadField"), 2);
}

TEST(AdvertManager, APressWithNothingReadyAssignsTheHandlersAndNothingFollows) {
    Adverts f(AdMode::never);
    f.frames(120);
    EXPECT_FALSE(f.manager->isAdAvailable());
    EXPECT_FALSE(f.manager->PlayAd());
    f.assign("sign-in");
    f.frames(120);
    EXPECT_TRUE(f.outcomes.empty());
    EXPECT_EQ(f.scene().Find(RewardedVideo::kOverlayName), nullptr);
}

TEST(AdvertManager, AHandlerMayRefillItsOwnSlot) {
    Adverts f;
    int calls = 0;
    f.manager->OnAdSkip = [&] {
        ++calls;
        f.manager->OnAdSkip = [&] { calls += 100; };
    };
    f.manager->onAdSkip();
    f.manager->onAdSkip();
    EXPECT_EQ(calls, 101);
}

TEST(RewardedVideo, FlakyModeIsReproducibleAndMixesDropsFailuresAndLateRewards) {
    auto run = [](uint64_t seed) {
        test::EngineFixture f(eng::EngineConfig{seed, {}, {}, {}});
        RewardedVideo s;
        s.SetMode(AdMode::flaky);
        std::string trace;
        s.onAvailabilityChanged.add([&](bool on) { trace += on ? 'A' : 'a'; });
        s.onAdShowFailed.add([&](const svc::AdError&) { trace += 'F'; });
        s.onAdRewarded.add([&](const svc::AdPlacement&) { trace += 'R'; });
        s.onAdClosed.add([&] { trace += 'C'; });
        auto* driver = f.scene().CreateObject("Adverts")->AddComponent<svc::RewardedVideoDriver>();
        driver->service = &s;
        for (int i = 0; i < 60 * 600; ++i) {
            if (s.isRewardedVideoAvailable() && !s.isShowing()) s.showRewardedVideo();
            f.engine.Frame();
        }
        s.Reset();
        return trace;
    };
    std::string a = run(7);
    EXPECT_EQ(a, run(7));
    EXPECT_NE(a.find("RC"), std::string::npos) << a;  // rewards before the close
    EXPECT_NE(a.find("CR"), std::string::npos) << a;  // and some after it
    EXPECT_NE(a.find('F'), std::string::npos) << a;
    EXPECT_NE(a.find('a'), std::string::npos) << a;
}

TEST(PlayRewardedVedio, ColoursItsLabelByAvailabilityAndShowsAnAdvertOnClick) {
    testlog::ExpectError("rewarded ad loadField");
    Adverts f;
    eng::GameObject* canvas = f.scene().CreateObject("Canvas");
    canvas->AddComponent<eng::Canvas>();
    eng::RectTransform::Of(*canvas).FillParent();
    eng::GameObject* b = f.scene().CreateObject("AdButton", canvas);
    eng::RectTransform::Of(*b).sizeDelta = {300, 100};
    b->AddComponent<eng::Image>();
    auto* button = b->AddComponent<eng::Button>();
    eng::GameObject* l = f.scene().CreateObject("label", b);
    auto* label = l->AddComponent<eng::Text>();
    b->AddComponent<PlayRewardedVedio>();
    f.assign("last");
    ASSERT_TRUE(f.ready());
    EXPECT_EQ(label->color.g, 1.0f);
    EXPECT_EQ(label->color.r, 0.0f);
    button->Press();
    ASSERT_TRUE(f.until([&] { return !f.outcomes.empty(); }));
    EXPECT_EQ(f.outcomes, std::vector<std::string>{"last:complete"});
    f.service.SetMode(AdMode::never);
    f.frames(2);
    EXPECT_EQ(label->color.r, 1.0f);
    EXPECT_EQ(label->color.g, 0.0f);
    // Gone with its scene: no listener is left behind in the manager.
    eng::Destroy(b);
    f.engine.Frame();
    f.manager->OnAdLoaded();
}

}  // namespace
