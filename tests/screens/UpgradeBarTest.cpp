#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "screens/MianSceneButtonTap.h"
#include "tables/SLLevelManager.h"
#include "tests/screens/HudTestSupport.h"

namespace {

using hudtest::Hud;

// The objects of one purchase, by the names the bar's fields carry.
struct Names {
    MainUpgrade which;
    const char* button;
    const char* tag;
    const char* arrow;
    const char* level;
    const char* affordableBg;
    const char* otherBg;
};
const Names kNames[] = {
    {MainUpgrade::price, "priceButton", "left", "PriceUpImage", "PriceLevel", "Images/images/70",
     "Images/images/71"},
    {MainUpgrade::speed, "customerSpeedButton", "center", "SpeedUpImage", "SpeedLevel", "Images/images/99",
     "Images/images/71"},
    {MainUpgrade::equip, "numberOfGoodsButton", "right", "EquipUpImage", "EquipLevel", "Images/images/100",
     "Images/images/73"},
};

void setLevel(GameManager& g, MainUpgrade which, int32_t level) {
    switch (which) {
        case MainUpgrade::price:
            g.setCurrenPriceLevel(level);
            break;
        case MainUpgrade::speed:
            g.setSpeedLevel(level);
            break;
        case MainUpgrade::equip:
            g.setEquipLevel(level);
            break;
    }
}

// The tag's own label (each tag has an "info" child; look below the tag itself).
std::string tagText(Hud& h, const Names& n) {
    return h.object(n.tag)->Find("info")->GetComponent<eng::Text>()->text;
}

TEST(UpgradeBar, MoneyEqualToTheCostEnablesOneCoinLessDoesNotAndLevel72ShowsMax) {
    struct Case {
        int32_t level;
        int moneyOverCost;  // money = cost + this
        bool affordable;
        bool max;
    } cases[] = {
        {1, 0, true, false},    {1, -1, false, false}, {1, 1000, true, false},     {40, 0, true, false},
        {40, -1, false, false}, {71, 0, true, false},  {72, 1000000, false, true}, {80, 1000000, false, true},
    };
    for (const Names& n : kNames) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(n.button) + " level " + std::to_string(c.level) + " money cost+" +
                         std::to_string(c.moneyOverCost));
            Hud h;
            h.ready();
            setLevel(*h.game, n.which, c.level);
            BigInt cost = QuoteMainUpgrade(*h.game, n.which).cost;
            h.game->currentMoney = cost + BigInt(c.moneyOverCost);
            h.frame();
            auto* b = h.get<eng::Button>(n.button);
            EXPECT_EQ(b->enabled(), c.affordable);
            EXPECT_EQ(b->interactable, c.affordable);
            EXPECT_EQ(h.object(n.arrow)->activeSelf(), c.affordable);
            EXPECT_EQ(h.get<eng::Image>(n.tag)->sprite, c.affordable ? n.affordableBg : n.otherBg);
            EXPECT_EQ(tagText(h, n), c.max ? "Max" : GameManager::HumanReadableFilesize(cost));
        }
    }
}

TEST(UpgradeBar, TheTagsShowTheFirstRowsCostsAndTheLevelLabelsTheSavedLevels) {
    Hud h;
    h.game->setCurrenPriceLevel(5);  // as a save file would have left them before the first frame
    h.game->setSpeedLevel(12);
    h.game->setEquipLevel(1);
    h.ready();
    EXPECT_EQ(h.get<eng::Text>("PriceLevel")->text, "LV 5");
    EXPECT_EQ(h.get<eng::Text>("SpeedLevel")->text, "LV 12");
    EXPECT_EQ(h.get<eng::Text>("EquipLevel")->text, "LV 1");
    EXPECT_EQ(tagText(h, kNames[2]), "40");  // dev_update_price of row 1
}

TEST(UpgradeBar, APurchaseTakesExactlyTheCostRaisesTheLevelAndShowsTheNextCost) {
    for (const Names& n : kNames) {
        SCOPED_TRACE(n.button);
        Hud h;
        h.ready();
        const BigInt cost = QuoteMainUpgrade(*h.game, n.which).cost;
        h.game->currentMoney = cost + BigInt(7);
        h.frame();
        h.tap(n.button);
        EXPECT_EQ(h.game->currentMoney, BigInt(7));
        EXPECT_EQ(QuoteMainUpgrade(*h.game, n.which).level, 2);
        EXPECT_EQ(h.get<eng::Text>(n.level)->text, "LV 2");
        // The tables moved to the next row inside the level write.
        const BigInt next = QuoteMainUpgrade(*h.game, n.which).cost;
        EXPECT_GT(next, cost);
        h.frame();
        EXPECT_EQ(tagText(h, n), GameManager::HumanReadableFilesize(next));
        EXPECT_FALSE(h.get<eng::Button>(n.button)->enabled());

        // Seven coins buy nothing: a second tap changes nothing.
        h.tap(n.button);
        EXPECT_EQ(h.game->currentMoney, BigInt(7));
        EXPECT_EQ(QuoteMainUpgrade(*h.game, n.which).level, 2);
    }
}

TEST(UpgradeBar, BuyingLevel71ReachesTheMaximumForGood) {
    Hud h;
    h.ready();
    h.game->setSpeedLevel(71);
    const BigInt cost = QuoteMainUpgrade(*h.game, MainUpgrade::speed).cost;
    h.game->currentMoney = cost;
    h.frame();
    h.tap("customerSpeedButton");
    EXPECT_EQ(h.game->speedLevel(), 72);
    EXPECT_TRUE(h.game->currentMoney.isZero());
    h.game->currentMoney = BigInt::parse("1000000000000000").value();
    h.frames(2);
    EXPECT_EQ(tagText(h, kNames[1]), "Max");
    EXPECT_FALSE(h.get<eng::Button>("customerSpeedButton")->enabled());
    EXPECT_FALSE(h.object("SpeedUpImage")->activeSelf());
    h.tap("customerSpeedButton");
    EXPECT_EQ(h.game->speedLevel(), 72);
}

TEST(UpgradeBar, NothingIsForSaleBeforeTheTablesAreIn) {
    Hud h;
    h.game->currentMoney = 1000;
    h.frame();  // the tables are requested now and arrive on a later frame
    ASSERT_FALSE(h.tables->tablesLoaded());
    EXPECT_FALSE(h.get<eng::Button>("priceButton")->enabled());
    EXPECT_EQ(BuyMainUpgrade(*h.game, MainUpgrade::price), 0);
    EXPECT_EQ(h.game->currentMoney, BigInt(1000));
    EXPECT_EQ(h.game->currenPriceLevel(), 1);
}

TEST(UpgradeBar, TwoPurchasesInOneFrameNeverTakeTheMoneyBelowZero) {
    Hud h;
    h.ready();
    const BigInt price = QuoteMainUpgrade(*h.game, MainUpgrade::price).cost;
    const BigInt speed = QuoteMainUpgrade(*h.game, MainUpgrade::speed).cost;
    h.game->currentMoney = price + speed - BigInt(1);
    h.frame();
    // Both buttons are enabled by the last frame; both get pressed before the next one.
    ASSERT_TRUE(h.get<eng::Button>("priceButton")->enabled());
    ASSERT_TRUE(h.get<eng::Button>("customerSpeedButton")->enabled());
    h.get<eng::Button>("priceButton")->Press();
    h.get<eng::Button>("customerSpeedButton")->Press();
    EXPECT_EQ(h.game->currenPriceLevel(), 2);
    EXPECT_EQ(h.game->speedLevel(), 1);
    EXPECT_EQ(h.game->currentMoney, speed - BigInt(1));
}

TEST(UpgradeBar, TheEquipmentPurchaseRaisesTheMachineStageOfTheNewRow) {
    Hud h;
    int machine = -1, stage = -1;
    h.game->currentEquipLocation = [&h] { return h.tables->currentEquipModel->equipLocation; };
    h.game->raiseMachineStage = [&](int32_t m, int32_t s) { machine = m, stage = s; };
    h.ready();
    h.game->currentMoney = QuoteMainUpgrade(*h.game, MainUpgrade::equip).cost;
    h.frame();
    h.tap("numberOfGoodsButton");
    EXPECT_EQ(h.game->equipLevel(), 2);
    EXPECT_EQ(machine, 0);  // row 2 raises slot 2: machine 0, painting
    EXPECT_EQ(stage, 1);
    EXPECT_EQ(h.game->MachineLevels[1], 1);
}

// The bar is worked out again only when what it is made from changes: each of those inputs on its own must
// show on the next frame.
TEST(UpgradeBar, TheTagsFollowEachOfWhatTheyAreMadeFromOnTheNextFrame) {
    Hud h;
    h.ready();
    const BigInt cost = QuoteMainUpgrade(*h.game, MainUpgrade::price).cost;
    h.game->currentMoney = cost - BigInt(1);
    h.frames(2);
    ASSERT_FALSE(h.get<eng::Button>("priceButton")->enabled());

    // One coin more makes it affordable, one less again not.
    h.game->currentMoney = cost;
    h.frame();
    EXPECT_TRUE(h.get<eng::Button>("priceButton")->enabled());
    EXPECT_TRUE(h.object("PriceUpImage")->activeSelf());
    h.game->currentMoney = cost - BigInt(1);
    h.frame();
    EXPECT_FALSE(h.get<eng::Button>("priceButton")->enabled());

    // A row put in place of the current one (same level) shows its own cost.
    auto row = std::make_shared<LevelInfoModel>(*h.tables->currentPriceModel);
    row->updatePrice = cost - BigInt(1);
    h.tables->currentPriceModel = row;
    h.frame();
    EXPECT_TRUE(h.get<eng::Button>("priceButton")->enabled());
    EXPECT_EQ(tagText(h, kNames[0]), GameManager::HumanReadableFilesize(cost - BigInt(1)));

    // A level set from elsewhere (a save, a reward) shows in the label.
    h.game->setSpeedLevel(72);
    h.frame();
    EXPECT_EQ(tagText(h, kNames[1]), "Max");
    EXPECT_EQ(h.get<eng::Text>("SpeedLevel")->text, "LV 72");
}

TEST(UpgradeBar, TheManagerButtonOpensTheFacilityPanel) {
    Hud h;
    h.ready();
    h.tap(hudnames::kManagerButton);
    ASSERT_NE(h.manager->GetUI(UIType::MineAlertbackView), nullptr);
    EXPECT_TRUE(h.manager->GetUI(UIType::MineAlertbackView)->loaded);
}

TEST(UpgradeBar, TagStateRule) {
    EXPECT_EQ(MainUpgradeTagState(1, 20, 20, true), UpgradeTagState::affordable);
    EXPECT_EQ(MainUpgradeTagState(1, 19, 20, true), UpgradeTagState::unaffordable);
    EXPECT_EQ(MainUpgradeTagState(1, 20, 20, false), UpgradeTagState::unaffordable);
    EXPECT_EQ(MainUpgradeTagState(72, 1000, 20, true), UpgradeTagState::max);
    EXPECT_EQ(MainUpgradeTagState(71, 1000, 20, true), UpgradeTagState::affordable);
    EXPECT_EQ(MainUpgradeLevelText(5), "LV 5");
}

}  // namespace
