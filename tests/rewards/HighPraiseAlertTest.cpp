// The rating window: stars, the feedback field's background growing and shrinking, typed feedback, submit
// and close; and when the game offers it.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/GameManager.h"
#include "engine/Application.h"
#include "engine/ui/Controls.h"
#include "engine/ui/Graphic.h"
#include "rewards/HighPraiseAlert.h"
#include "rewards/PraiseOffer.h"
#include "tests/rewards/RewardTestRig.h"

namespace {

// Compared whole with what the window passes to the URL opener, so it has to equal the rating
// address that the rig's settings give, character for character.
constexpr const char* kPage = "https://play.google.com/store/apps/details?id=org.wrenchworks.game";

// Rig for the rating window that also carries a PraiseOffer in its scene, so both the window
// itself and the moment it is offered can be tested. Addresses the game tries to open are
// collected in `opened`, in order, and no browser is started.
struct Praise : rewardtest::Rig {
    std::vector<std::string> opened;

    Praise()
        : rewardtest::Rig(svc::AdMode::always, [](rewardtest::Rig& r) {
              r.scene().CreateObject("PraiseOffer")->AddComponent<PraiseOffer>();
          }) {
        // The opener captures `this`, so it may only be called while this rig is alive. Returning
        // true tells the caller that the page was opened.
        engine.app().setUrlOpener([this](const std::string& url) {
            opened.push_back(url);
            return true;
        });
        // Past the guide as far as the offer rule is concerned: the case table below accepts index
        // 8 and refuses 4.
        game->guildIndex = 8;
    }
    HighPraiseAlert* window() { return Rig::window<HighPraiseAlert>(UIType::highPraiseAlert); }
    bool isOpen() { return Rig::open(UIType::highPraiseAlert); }
    // Waits for the rating address as well as for the window, because a five-star submit made
    // before the address is known would have no page to open. A failed ASSERT here leaves only
    // this helper; the calling test runs on.
    void open() {
        manager->ShowUI(UIType::highPraiseAlert);
        ASSERT_TRUE(until([&] { return isOpen() && !window()->ratingAddress().empty(); }));
        settle();
    }
    eng::GameObject* part(const char* name) { return window()->gameObject().FindDeep(name); }
    void tapPart(const char* name) { tap(part(name)); }
    // Edge offsets of the background from its anchors. With both edges anchored to the 1280-high
    // canvas, a top of -310 and a bottom of 310 leave 1280 - 620 = 660.
    float top() { return window()->alertBg->offsetMax().y; }
    float bottom() { return window()->alertBg->offsetMin().y; }
    // Runs whole frames until the rig's clock reaches the end, so it can overshoot by part of a
    // frame. Checks made mid-movement therefore use ranges, and exact values are read only after
    // the movement has had time to finish.
    void seconds(double s) {
        const double end = now() + s;
        while (now() < end) frame();
    }
};

TEST(HighPraiseAlert, EachStarLightsItselfAndThoseBeforeIt) {
    Praise p;
    p.open();
    const char* names[] = {"OneStar", "TwoStar", "ThreeStar", "FourStar", "FiveStar"};
    // The order goes down as well as up, so a star left lit from a higher choice would be caught,
    // not just one that fails to light.
    for (int k : {3, 1, 5, 2, 4}) {
        SCOPED_TRACE(k);
        p.tapPart(names[k - 1]);
        EXPECT_EQ(p.window()->Star(), k);
        for (int i = 1; i <= 5; ++i)
            EXPECT_EQ(p.part(names[i - 1])->GetComponent<eng::Image>()->sprite,
                      i <= k ? HighPraiseAlert::kStarOnSprite : HighPraiseAlert::kStarOffSprite)
                << "star " << i;
    }
}

TEST(HighPraiseAlert, FewerThanFiveStarsGrowTheBackgroundAndFiveShrinkIt) {
    Praise p;
    p.open();
    HighPraiseAlert* w = p.window();
    // The window fills the 1280-high canvas: the background's full height is 840, hidden 660.
    EXPECT_FLOAT_EQ(w->alertHeight, 840.0f);
    EXPECT_FLOAT_EQ(p.top(), -310.0f);
    EXPECT_FLOAT_EQ(p.bottom(), 310.0f);
    EXPECT_FALSE(p.part("detailView")->activeSelf());

    p.tapPart("ThreeStar");
    // The difference between the two heights, 840 - 660 = 180. Each edge covers half of it, 90,
    // which takes the top from -310 to -220.
    EXPECT_FLOAT_EQ(w->speed, 180.0f);
    p.seconds(0.25);
    EXPECT_GT(p.top(), -310.0f);
    EXPECT_LT(p.top(), -220.0f);
    EXPECT_FLOAT_EQ(p.top(), -p.bottom()) << "both edges move alike";
    p.seconds(0.4);
    EXPECT_FLOAT_EQ(p.top(), -220.0f);
    EXPECT_FLOAT_EQ(p.bottom(), 220.0f);
    EXPECT_TRUE(p.part("detailView")->activeInHierarchy());

    // Another choice below five leaves it grown.
    p.tapPart("TwoStar");
    p.seconds(0.1);
    EXPECT_FLOAT_EQ(p.top(), -220.0f);

    p.tapPart("FiveStar");
    EXPECT_FALSE(p.part("detailView")->activeSelf());
    p.seconds(0.7);
    // With speed at 180 this is -90 - 220 = -310, the offset the window opened with.
    EXPECT_FLOAT_EQ(p.top(), -0.5f * w->speed - 220.0f);
    EXPECT_FLOAT_EQ(p.bottom(), 0.5f * w->speed + 220.0f);

    // Three then five at once: the newest wins and the edges settle shrunk.
    p.tapPart("ThreeStar");
    // One frame lets the growth begin, so the five-star tap has to overrule a movement already
    // under way.
    p.frame();
    p.tapPart("FiveStar");
    p.seconds(0.7);
    EXPECT_FLOAT_EQ(p.top(), -310.0f);
}

TEST(HighPraiseAlert, TheMiddleSaysWhatToDoUntilTheFieldShowsAndWhatSubmitDoesWithFiveStars) {
    Praise p;
    p.open();
    eng::GameObject* hint = p.part("rateHint");
    ASSERT_NE(hint, nullptr);
    // Uses activeInHierarchy, so a hint under an inactive parent also counts as hidden.
    auto text = [&] {
        return hint->activeInHierarchy() ? hint->GetComponent<eng::Text>()->text : "(hidden)";
    };
    EXPECT_EQ(text(), HighPraiseAlert::kChooseHint);
    p.tapPart("ThreeStar");
    EXPECT_EQ(text(), "(hidden)");  // the background grows, then the field takes the middle
    p.seconds(0.7);
    EXPECT_EQ(text(), "(hidden)");
    p.tapPart("FiveStar");
    p.seconds(0.7);
    EXPECT_EQ(text(), HighPraiseAlert::kStoreHint);
}

TEST(HighPraiseAlert, SubmitMarksThePlayerAndOnlyFiveStarsOpenTheRatingPage) {
    struct Case {
        const char* star;
        bool page;
    } cases[] = {{"OneStar", false}, {"FourStar", false}, {"FiveStar", true}};
    // Each case builds its own rig, since isPraised and the list of opened pages would otherwise
    // carry over from the case before.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.star);
        Praise p;
        uitest::LogCapture log;
        p.open();
        p.tapPart(c.star);
        p.tapPart("submitButton");
        EXPECT_TRUE(p.game->isPraised);
        // The rig has no notice layer: a notice shows up in the log as missing.
        EXPECT_EQ(log.count(std::string("notice missing: ") + HighPraiseAlert::kThanksNotice), 1);
        EXPECT_EQ(p.opened, c.page ? std::vector<std::string>{kPage} : std::vector<std::string>{});
        EXPECT_TRUE(p.until([&] { return !p.isOpen(); }, 60)) << "closes after its slide";
    }
}

TEST(HighPraiseAlert, CloseAndEscapeChangeNothing) {
    for (bool escape : {false, true}) {
        SCOPED_TRACE(escape);
        Praise p;
        p.open();
        p.tapPart("FiveStar");
        if (escape)
            p.manager->EscapeTopWindow();
        else
            p.tapPart("closeButton");
        EXPECT_TRUE(p.until([&] { return !p.isOpen(); }, 60));
        EXPECT_FALSE(p.game->isPraised);
        EXPECT_TRUE(p.opened.empty());
        // The chosen stars stay with the window.
        p.open();
        EXPECT_EQ(p.window()->Star(), 5);
    }
}

TEST(HighPraiseAlert, TypedFeedbackStaysInTheFieldAndIsNeitherLoggedNorKept) {
    Praise p;
    uitest::LogCapture log;
    p.open();
    p.tapPart("TwoStar");
    // The input field appears only once the background has grown, so tapping it sooner would miss.
    p.seconds(0.6);
    p.tapPart("inputBg");
    ASSERT_TRUE(p.window()->infoField->isFocused());
    p.frame([](eng::Input& in) { in.FeedText("slow lifts"); });
    p.frame();
    EXPECT_EQ(p.window()->infoField->text(), "slow lifts");
    p.tapPart("submitButton");
    EXPECT_EQ(p.window()->infoField->text(), "");
    EXPECT_EQ(log.count("slow lifts"), 0);
}

TEST(HighPraiseAlert, TheRatingPageComesFromTheSettings) {
    struct Case {
        const char* json;
        const char* page;
    } cases[] = {
        {R"({"rating": {"url": "https://example.org/rate"}})", "https://example.org/rate"},
        {R"({"adverts": {}})", ""},
        {R"({"rating": "https://example.org/rate"})", ""},
        {R"({"rating": {"url": 5}})", ""},
        {R"({"rating": {"url": )", ""},
    };
    // A missing section, a value of the wrong type and JSON that breaks off all have to give an
    // empty address, not an error.
    for (const Case& c : cases) EXPECT_EQ(RatingAddressFromSettings(c.json), c.page) << c.json;
}

TEST(PraiseOffer, WhenThePromptIsOffered) {
    // The first three rows are the levels that qualify. The last four each change one condition of
    // the accepted first row, so a failure points at that condition.
    struct Case {
        int level;
        bool praised, guiding;
        int guide;
        bool offered, expected;
    } cases[] = {
        {5, false, false, 8, false, true},  {15, false, false, 8, false, true},
        {30, false, false, 8, false, true}, {4, false, false, 8, false, false},
        {6, false, false, 8, false, false}, {5, true, false, 8, false, false},
        {5, false, true, 8, false, false},  {5, false, false, 4, false, false},
        {5, false, false, 8, true, false},
    };
    Praise p;
    // One rig can serve all rows because each row sets the three game fields again and passes
    // level and offered as arguments.
    for (const Case& c : cases) {
        p.game->isPraised = c.praised;
        p.game->isGuilding = c.guiding;
        p.game->guildIndex = c.guide;
        EXPECT_EQ(ShouldOfferPraise(*p.game, c.level, c.offered), c.expected)
            << c.level << c.praised << c.guiding << c.guide << c.offered;
    }
}

TEST(PraiseOffer, AfterTheLevelFiveRewardOnceTheLevelUpWindowHasGoneAndOnlyOncePerRun) {
    Praise p;
    p.game->setCurrentLevel(4);
    ASSERT_TRUE(p.tablesIn());
    p.frame();
    // Experience is filled to what level 4 requires, so that closing the level-up window raises
    // the player to 5. The tables must be in before expModel is read.
    p.game->currentExp = p.tables->expModel->exp;
    p.manager->ShowUI(UIType::LeavelUpAlert,
                      std::vector<std::any>{LeavelUpAlertType::LeavelUpAlertType_levelUp, BigInt(10)});
    ASSERT_TRUE(p.until([&] { return p.alertOpen(); }));
    p.settle();
    p.tap(p.alert()->gameObject().FindDeep("closeButton"));
    EXPECT_EQ(p.game->currentLevel(), 5);
    EXPECT_FALSE(p.isOpen()) << "not while the level-up window slides out";
    ASSERT_TRUE(p.until([&] { return p.isOpen(); }, 90));
    EXPECT_FALSE(p.alertOpen());
    p.settle();
    p.tap(p.part("closeButton"));
    ASSERT_TRUE(p.until([&] { return !p.isOpen(); }, 60));

    // Level 15 in the same run: no second offer.
    p.game->setCurrentLevel(15);
    // The prompt was closed, not submitted, so isPraised is still false and cannot be what holds
    // back a second offer.
    p.seconds(1);
    EXPECT_FALSE(p.isOpen());
}

TEST(PraiseOffer, AGameLoadedAtAPraiseLevelIsNotOffered) {
    Praise p;
    // Set before the tables are in, as a loaded save would have it. Level 5 with guide index 8
    // passes the rule in the table above, so the refusal has to come from the level not having
    // been reached during play.
    p.game->setCurrentLevel(5);
    ASSERT_TRUE(p.tablesIn());
    p.seconds(1);
    EXPECT_FALSE(p.isOpen());
}

}  // namespace
