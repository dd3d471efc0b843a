// The interface's answers to the player: shakes for refused taps, pops and flying coins for purchases, the
// coin counter counting up for a reward, all finished by the next press.
#include <gtest/gtest.h>

#include "engine/ui/RectTransform.h"
#include "screens/TopButtonsScript.h"
#include "tests/screens/HudTestSupport.h"
#include "ui/Feedback.h"

namespace {

using hudtest::Hud;

struct Sounds : Hud {
    int clicks = 0;
    Sounds() {
        UIManager::playClickSound = [this] { ++clicks; };
        ready();
    }
    ~Sounds() { UIManager::playClickSound = nullptr; }
};

TEST(Feedback, RefusedTapsShakeWithTheClickSoundAndComeBackToRest) {
    Sounds h;
    h.game->currentMoney = 0;
    h.frame();
    // The price card (too dear) and the level button (the bar is not full).
    for (const char* name : {"priceButton", "levelBtn"}) {
        SCOPED_TRACE(name);
        const int clicksBefore = h.clicks;
        auto& rt = eng::RectTransform::Of(*h.object(name));
        const eng::Vec2 rest = rt.anchoredPosition;
        h.tap(name);
        EXPECT_EQ(h.clicks, clicksBefore + 1);
        EXPECT_NE(rt.anchoredPosition.x, rest.x);  // on its way
        EXPECT_EQ(rt.anchoredPosition.y, rest.y);
        h.seconds(feedback::kShakeSeconds + 0.05);
        EXPECT_EQ(rt.anchoredPosition.x, rest.x);
    }
    EXPECT_EQ(h.game->currenPriceLevel(), 1);
    EXPECT_EQ(h.game->currentLevel(), 1);
}

TEST(Feedback, APurchasePopsTheCardAndFliesCoinsThatTheNextPressFinishes) {
    Sounds h;
    h.game->currentMoney = 1000;
    h.frame();
    eng::GameObject* card = h.object("priceButton");
    h.tap("priceButton");
    ASSERT_EQ(h.game->currenPriceLevel(), 2);
    EXPECT_EQ(h.clicks, 0);  // bought, not refused
    FeedbackLayer* layer = h.scene().FindComponent<FeedbackLayer>();
    ASSERT_NE(layer, nullptr);
    EXPECT_GT(layer->running(), 1u);
    EXPECT_GT(card->transform().localScale().x, 1.0f);
    EXPECT_EQ(layer->gameObject().childCount(), 5u);  // the coins

    h.mouseDown({360, 640});  // the next press, on the floor
    EXPECT_EQ(layer->running(), 0u);
    EXPECT_GT(layer->skipped(), 0);
    EXPECT_FLOAT_EQ(card->transform().localScale().x, 1.0f);
    h.mouseUp({360, 640});
    EXPECT_EQ(layer->gameObject().childCount(), 0u);
}

TEST(Feedback, ARewardCountsTheCoinCounterUpOverHalfASecond) {
    Sounds h;
    h.game->currentMoney = 1000;
    h.frame();
    eng::Text* counter = h.get<eng::Text>("moneyText");
    EXPECT_EQ(counter->text, "1.0k");
    h.game->currentMoney += 9000;
    h.manager->rewardCollected(BigInt(9000));
    h.frame();
    auto* top = h.hud->FindDeep(hudnames::kTopBar)->GetComponent<TopButtonsScript>();
    ASSERT_TRUE(top->countingUp());
    EXPECT_NE(counter->text, "10.0k");
    h.seconds(0.25);
    EXPECT_NE(counter->text, "1.0k");
    EXPECT_NE(counter->text, "10.0k");
    h.seconds(0.3);
    EXPECT_FALSE(top->countingUp());
    EXPECT_EQ(counter->text, "10.0k");
}

}  // namespace
