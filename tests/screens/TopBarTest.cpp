#include <gtest/gtest.h>

#include <any>
#include <memory>
#include <vector>

#include "core/Enums.h"
#include "screens/TopButtonsScript.h"
#include "tests/screens/HudTestSupport.h"

namespace {

using hudtest::Hud;

TEST(TopBar, CountersShowTheMoneyShortAndTheDiamondsInFullUpToSixDigits) {
    struct Case {
        const char* money;
        const char* shown;
        int32_t diamonds;
        const char* diamondsShown;
    } cases[] = {
        {"1234567", "1.2m", 100, "100"},    {"999", "999", 0, "0"},      {"0", "0", 12345, "12345"},
        {"1500", "1.5k", 999999, "999999"}, {"1", "1", 1000000, "1.0m"}, {"2", "2", 2147483647, "2.1b"},
    };
    Hud h;
    h.ready();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.money);
        h.game->currentMoney = BigInt::parse(c.money).value();
        h.game->currentDiamond = c.diamonds;
        h.frame();
        EXPECT_EQ(h.get<eng::Text>("moneyText")->text, c.shown);
        EXPECT_EQ(h.get<eng::Text>("DiamndText")->text, c.diamondsShown);
    }
}

TEST(TopBar, TheLevelButtonOpensOnlyWithTheExperienceBarFull) {
    Hud h;
    h.game->setCurrentLevel(3);
    h.ready();
    const BigInt need = h.tables->expModel->exp;
    ASSERT_GT(need, BigInt(0));
    auto* levelBtn = h.get<eng::Button>("levelBtn");
    EXPECT_EQ(h.object("levelBtn")->Find("Text")->GetComponent<eng::Text>()->text, "Level 3");

    h.game->currentExp = need - BigInt(1);
    h.frame();
    EXPECT_FALSE(levelBtn->enabled());
    EXPECT_LT(h.get<eng::Slider>("progress")->value(), 1.0f);
    h.tap("levelBtn");
    EXPECT_FALSE(h.manager->GetUI(UIType::LeavelUpAlert)->loaded);

    h.game->currentExp = need;
    h.frame();
    EXPECT_TRUE(levelBtn->enabled());
    EXPECT_FLOAT_EQ(h.get<eng::Slider>("progress")->value(), 1.0f);
    // A full bar is shown by the button's own bright look; it holds still (nothing to redraw each frame).
    for (int i = 0; i < 4; ++i) {
        h.frames(10);
        const eng::Vec3 scale = h.object("levelBtn")->transform().localScale();
        EXPECT_FLOAT_EQ(scale.x, 1.0f);
        EXPECT_FLOAT_EQ(scale.y, 1.0f);
    }
    h.game->currentExp = need * BigInt(3);  // more than enough still fills the bar, no further
    h.frame();
    EXPECT_FLOAT_EQ(h.get<eng::Slider>("progress")->value(), 1.0f);

    // The alert's template is not part of this interface: the opening asks for it and records the reward.
    uitest::LogCapture log;
    h.tap("levelBtn");
    UICache* cache = h.manager->GetUI(UIType::LeavelUpAlert);
    EXPECT_TRUE(cache->loaded);
    EXPECT_TRUE(cache->IsActive());
    auto* data = std::any_cast<std::vector<std::any>>(&cache->mUSerdata);
    ASSERT_NE(data, nullptr);
    ASSERT_EQ(data->size(), 2u);
    EXPECT_EQ(std::any_cast<LeavelUpAlertType>((*data)[0]), LeavelUpAlertType::LeavelUpAlertType_levelUp);
    // Level 1 rows: price 10, speed 5.0 s (T = 50), equipment level 1: 300 x 10 x 1 / 50 / 10 = 6.
    EXPECT_EQ(std::any_cast<BigInt>((*data)[1]), BigInt(6));
    h.frames(3);
    EXPECT_FALSE(cache->isLoaded());
    EXPECT_TRUE(h.reports.empty());  // the level-up itself is reported by the alert
}

TEST(TopBar, ABlankExperienceRowNeverCountsAsFull) {
    Hud h;
    h.game->currentExp = 500;
    h.frame();  // tables not in yet: the experience row is blank
    ASSERT_FALSE(h.tables->tablesLoaded());
    EXPECT_FALSE(h.get<eng::Button>("levelBtn")->enabled());
    EXPECT_DOUBLE_EQ(ExperienceProgress(500, 0), 0.0);
    EXPECT_DOUBLE_EQ(ExperienceProgress(50, 100), 0.5);

    // With the experience standing still, the bar follows the row alone (a level-up puts a new one in).
    h.ready();
    h.game->currentExp = h.tables->expModel->exp;
    h.frame();
    EXPECT_TRUE(h.get<eng::Button>("levelBtn")->enabled());
    auto row = std::make_shared<ExpModel>(*h.tables->expModel);
    row->exp = row->exp + BigInt(1);
    h.tables->expModel = row;
    h.frame();
    EXPECT_FALSE(h.get<eng::Button>("levelBtn")->enabled());
    EXPECT_LT(h.get<eng::Slider>("progress")->value(), 1.0f);
}

TEST(TopBar, BaseRewardAmountTruncatesBothDivisions) {
    struct Case {
        int price, equip;
        float speedTime;
        const char* amount;  // empty: no amount
    } cases[] = {
        {10, 2, 1.5f, "40"},   // T = 15: 6000 / 15 = 400, / 10 = 40
        {10, 1, 5.0f, "6"},    // 3000 / 50 = 60, / 10 = 6
        {11, 2, 4.89f, "13"},  // T = 48: 6600 / 48 = 137, / 10 = 13
        {7, 1, 1.0f, "21"},    // 2100 / 10 = 210, / 10 = 21
        {1, 1, 0.09f, ""},     // T = 0
        {10, 1, 0.0f, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.speedTime);
        auto amount = BaseRewardAmount(c.price, c.equip, c.speedTime);
        if (*c.amount) {
            ASSERT_TRUE(amount.has_value());
            EXPECT_EQ(amount->toString(), c.amount);
        } else {
            EXPECT_FALSE(amount.has_value());
        }
    }
}

TEST(TopBar, TheDiamondButtonOpensTheFreeDiamondOfferAndReportsIt) {
    Hud h;
    h.ready();
    EXPECT_TRUE(h.get<eng::Button>("diamondBtn")->enabled());
    h.tap("diamondBtn");
    EXPECT_TRUE(h.manager->GetUI(UIType::FreeDiaAlert)->loaded);
    EXPECT_EQ(h.reports, std::vector<StatisticalType>{StatisticalType::click_Dias_icon});
}

}  // namespace
