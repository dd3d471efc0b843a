// The facility panel: the rules as tables of cases, then the real window opened from the HUD.
#include <gtest/gtest.h>

#include <string>

#include <set>

#include "floor/CarTemplates.h"
#include "floor/SLPathManager.h"
#include "screens/FacilityRules.h"
#include "screens/FacilityWindow.h"
#include "screens/MineAlertViewScript.h"
#include "tables/TableRows.h"
#include "tests/screens/HudTestSupport.h"
#include "ui/Formatting.h"

namespace {

using hudtest::Hud;

// Compares all four channels, alpha included, within a thousandth, because float colours need not
// match bit for bit.
bool sameColor(eng::Color a, eng::Color b) {
    return std::abs(a.r - b.r) < 1e-3f && std::abs(a.g - b.g) < 1e-3f && std::abs(a.b - b.b) < 1e-3f &&
           std::abs(a.a - b.a) < 1e-3f;
}

// ---- The rules ---------------------------------------------------------------------------------------

TEST(FacilityRules, TabWidthsShareTheStripAfterTheCloseButtonAndGaps) {
    // For a strip of 690, taking off 60 for the close button and three gaps of 10 leaves 600, or
    // 200 per tab. The selected tab gains 60 and the two others lose 30 each, giving 260 and 170.
    // The strip of 90 leaves nothing to share, and the widths are not clamped: the others come out
    // at -30.
    struct Case {
        float strip, def, selected, other;
    } cases[] = {{690, 200, 260, 170}, {780, 230, 290, 200}, {90, 0, 60, -30}};
    for (const Case& c : cases) {
        SegementWidths w = ComputeSegementWidths(c.strip, 60, 10, 4);
        EXPECT_FLOAT_EQ(w.defaultWidth, c.def) << c.strip;
        EXPECT_FLOAT_EQ(w.SelectedWidth, c.selected) << c.strip;
        EXPECT_FLOAT_EQ(w.otherWidth, c.other) << c.strip;
        // Selecting a tab only moves width between the three: 260 + 2 * 170 is the same 600 as 3 *
        // 200.
        EXPECT_FLOAT_EQ(w.SelectedWidth + 2 * w.otherWidth, 3 * w.defaultWidth);
    }
}

TEST(FacilityRules, RowsLockByPlayerLevelShowMaxAtCostZeroAndNeedStrictlyMoreMoney) {
    // The expected text shows which rule won: "LV n" for a row still locked, "Max" for a cost of
    // 0, and otherwise the shortened cost, such as "1.5k" for 1500.
    struct Case {
        int row;
        int32_t playerLevel;
        int money, cost;
        bool enabled;
        const char* text;
        bool white;
    } cases[] = {
        // Money equal to the cost is not enough; one more coin is.
        {0, 1, 12, 12, false, "12", false},
        {0, 1, 13, 12, true, "12", true},
        {1, 1, 28, 29, false, "29", false},
        {1, 1, 1501, 1500, true, "1.5k", true},
        // Player level 4 locks the drinks, washroom and shop, whatever the money.
        {2, 4, 1000, 72, false, "LV 5", false},
        {3, 4, 1000, 223, false, "LV 10", false},
        {4, 4, 1000, 616, false, "LV 15", false},
        {2, 5, 1000, 72, true, "72", true},
        {3, 9, 1000, 223, false, "LV 10", false},
        {3, 10, 1000, 223, true, "223", true},
        {4, 14, 1000, 616, false, "LV 15", false},
        {4, 15, 1000, 616, true, "616", true},
        // A cost of 0 is the top level: "Max", not pressable; only the shop keeps a white label.
        {0, 1, 1000, 0, false, "Max", false},
        {3, 20, 1000, 0, false, "Max", false},
        {4, 20, 1000, 0, false, "Max", true},
        // The lock comes before the top level.
        {4, 1, 1000, 0, false, "LV 15", false},
    };
    for (const Case& c : cases) {
        FacilityButtonLook look = FacilityLook(c.row, c.playerLevel, BigInt(c.money), BigInt(c.cost));
        SCOPED_TRACE("row " + std::to_string(c.row) + " level " + std::to_string(c.playerLevel) + " money " +
                     std::to_string(c.money) + " cost " + std::to_string(c.cost));
        EXPECT_EQ(look.enabled, c.enabled);
        EXPECT_EQ(look.text, c.text);
        // The sprite follows enabled alone, while the label colour is a separate expectation: the
        // shop at its top level is disabled yet keeps a white label.
        EXPECT_EQ(look.sprite, c.enabled ? "Images/images/67" : "Images/images/69");
        EXPECT_TRUE(sameColor(look.label, c.white ? kLabelWhite : kLabelGrey));
    }
}

TEST(FacilityRules, ValueLabelsCarryPercentWhereTheyShouldAndTheShopsFloatInShortForm) {
    AddtionLevelInfoModel row;
    row.car_queue_capacity = 5;
    row.car_frequency = 105;
    row.floating_gifts_extra_price = 5;
    row.wc_speed_extra_add = 10;
    struct Case {
        float store;
        const char* text;
    } stores[] = {{1.5f, "1.5%"}, {3.0f, "3%"}, {28.5f, "28.5%"}, {0.0f, "0%"}, {0.1f, "0.1%"}};
    // The queue's value is a number of places, so it is the one row shown without a percent sign.
    EXPECT_EQ(FacilityValueText(row, 0), "5");
    EXPECT_EQ(FacilityValueText(row, 1), "105%");
    EXPECT_EQ(FacilityValueText(row, 2), "5%");
    EXPECT_EQ(FacilityValueText(row, 3), "10%");
    // Only the store column changes between cases. Whole values lose their decimals (3.0 gives
    // "3%"), fractions keep theirs (28.5 gives "28.5%").
    for (const Case& c : stores) {
        row.store_speed_extra_add = c.store;
        EXPECT_EQ(FacilityValueText(row, 4), c.text);
    }
}

// Each row reads its own column of the secondary table; a row outside the list reads nothing.
TEST(FacilityRules, EachRowReadsItsOwnCostColumnAndNoRowOutsideTheList) {
    AddtionLevelInfoModel row;
    row.queue_update = 11;
    row.car_freq_update = 22;
    row.floating_gifts_update = 33;
    row.wc_price = 44;
    row.store_price = 55;
    // Five different costs, so a row that reads a neighbour's column gives a wrong number and is
    // caught.
    const int64_t costs[kFacilityRowCount] = {11, 22, 33, 44, 55};
    for (int i = 0; i < kFacilityRowCount; ++i) EXPECT_EQ(FacilityCost(row, i), BigInt(costs[i])) << i;
    // The indexes just before and just after the list: both must give a zero cost and an empty
    // text.
    for (int outside : {-1, kFacilityRowCount}) {
        EXPECT_TRUE(FacilityCost(row, outside).isZero()) << outside;
        EXPECT_EQ(FacilityValueText(row, outside), "") << outside;
    }
}

TEST(FacilityRules, ManagerTextsAndAffordability) {
    // Level 1 means no manager yet, hence "Unlock"; from level 20 on it is "Max Level", whatever
    // the diamonds. Unlike money for the facilities, diamonds equal to the price are enough: 50
    // buys at 50, 49 does not.
    struct Case {
        int32_t level, price, diamonds;
        bool max, enabled;
        const char* notice;
    } cases[] = {
        {1, 50, 50, false, true, "Unlock"},      {1, 50, 49, false, false, "Unlock"},
        {2, 20, 20, false, true, "Upgrade"},     {19, 95, 10, false, false, "Upgrade"},
        {20, 0, 1000, true, false, "Max Level"}, {25, 0, 1000, true, false, "Max Level"},
    };
    for (const Case& c : cases) {
        ManagerLook look = ManagerLookFor(c.level, c.price, 150, c.diamonds);
        SCOPED_TRACE("level " + std::to_string(c.level) + " diamonds " + std::to_string(c.diamonds));
        EXPECT_EQ(look.max, c.max);
        EXPECT_EQ(look.enabled, c.enabled);
        EXPECT_EQ(look.noticeText, c.notice);
        // At the top level there is nothing to pay, so the price, its background and the label
        // colour are left unchecked.
        if (!c.max) {
            EXPECT_EQ(look.diamondText, std::to_string(c.price));
            EXPECT_STREQ(look.diamondBgSprite, c.enabled ? "Images/images/67" : "Images/images/69");
            EXPECT_TRUE(sameColor(look.label, c.enabled ? kLabelWhite : kLabelGrey));
        }
    }
    // Minutes are split by 60: 150 gives 2 hours 30 minutes, 59 has no hour part, 61 uses the
    // singular for both, and 1440 gives 24 hours with no minute part. Zero has a sentence of its
    // own.
    EXPECT_EQ(ManagerTimeText(150), "Earns for 2 hours 30 minutes while away\nUpgrade to earn for longer");
    EXPECT_EQ(ManagerTimeText(59), "Earns for 59 minutes while away\nUpgrade to earn for longer");
    EXPECT_EQ(ManagerTimeText(61), "Earns for 1 hour 1 minute while away\nUpgrade to earn for longer");
    EXPECT_EQ(ManagerTimeText(1440, true), "Earns for 24 hours while away\nYour manager is at the top level");
    EXPECT_EQ(ManagerTimeText(0), "No manager yet: the station\nearns nothing while you are away");
    EXPECT_EQ(ManagerLookFor(20, 0, 1440, 0).topText, ManagerTimeText(1440, true));
}

TEST(FacilityRules, CarCellsOpenInPairsPerMapAndCostTheUnlockPriceThenFiveADiamondLevel) {
    const int32_t unlock[] = {20, 30, 40, 60, 100, 120, 200, 300};
    for (int32_t map = 1; map <= 4; ++map)
        for (int cell = 0; cell < kCarCellCount; ++cell) {
            CarCellLook look = CarCellLookFor(cell, map, 0, 1000);
            // Integer division pairs the cells: 0 and 1 open on map 1, 2 and 3 on map 2. Cell 6
            // gives 3, so it is locked on map 3 and open on map 4.
            EXPECT_EQ(look.mapLocked, cell / 2 >= map) << "map " << map << " cell " << cell;
            if (!look.mapLocked) {
                EXPECT_EQ(look.name, "Unlock");
                EXPECT_EQ(look.price, unlock[cell]);
            }
        }
    // At level 0 the price is the cell's unlock price; after that it is 5 times the level, so
    // level 2 costs 10 and 9 diamonds fall short, while level 40 costs 200.
    struct Case {
        int32_t level, diamonds;
        const char* name;
        int32_t price;
        bool enabled;
    } cases[] = {
        {0, 20, "Unlock", 20, true},  {0, 19, "Unlock", 20, false}, {1, 5, "Upgrade", 5, true},
        {2, 9, "Upgrade", 10, false}, {3, 15, "Upgrade", 15, true}, {40, 1000, "Upgrade", 200, true},
    };
    for (const Case& c : cases) {
        CarCellLook look = CarCellLookFor(0, 1, c.level, c.diamonds);
        EXPECT_EQ(look.name, c.name) << c.level;
        EXPECT_EQ(look.price, c.price) << c.level;
        EXPECT_EQ(look.enabled, c.enabled) << c.level;
    }
}

// ---- The window --------------------------------------------------------------------------------------

struct Panel : Hud {
    // Null until open() has succeeded; find() and the helpers built on it need it set.
    MineAlertViewScript* window = nullptr;

    // The window's templates are registered before ready(), so they are known by the time the HUD
    // is asked to open the panel.
    Panel() {
        RegisterFacilityWindowTemplates(engine.resources());
        ready();
    }
    // Taps the HUD's button and waits until the window is loaded and active. It also works a
    // second time, after the window has been closed.
    void open() {
        tap("manButton");
        // The cache entry may not exist yet on the first tries, so it is tested for null before it
        // is asked anything.
        ASSERT_TRUE(until([this] {
            UICache* c = manager->GetUI(UIType::MineAlertbackView);
            return c && c->isLoaded() && c->IsActive();
        }));
        window = dynamic_cast<MineAlertViewScript*>(manager->GetUI(UIType::MineAlertbackView)->UI());
        ASSERT_NE(window, nullptr);
        seconds(0.6);  // slid in
    }
    // Searches the whole window, hidden sub-panels included, which is what lets shown() report on
    // them. An unknown name records a failure and returns null, so callers that use the result
    // directly must pass a name that exists.
    eng::GameObject* find(const std::string& name) const {
        eng::GameObject* o = window ? window->gameObject().FindDeep(name) : nullptr;
        EXPECT_NE(o, nullptr) << name;
        return o;
    }
    // Requires only that the tap could be delivered, not that it had an effect; the tests also use
    // it on disabled buttons to prove that nothing happens. The two frames let the tap be handled
    // and the labels catch up before anything is read.
    void tapIn(const std::string& name) {
        ASSERT_TRUE(engine.ui().TapObject(find(name))) << name;
        frame();
        frame();
    }
    eng::Button* button(const std::string& name) const { return find(name)->GetComponent<eng::Button>(); }
    eng::Text* firstText(const std::string& name) const {
        return find(name)->GetComponentInChildren<eng::Text>(true);
    }
    bool shown(const std::string& name) const { return find(name)->activeSelf(); }
};

TEST(FacilityPanel, TabsResizeRecolourShowTheirSubPanelAndSurviveClosing) {
    Panel p;
    p.open();
    auto width = [&](const char* name) { return eng::RectTransform::Of(*p.find(name)).rect().w; };
    // Checks all three tabs on every call, so a tab that keeps its selected look after another is
    // chosen is caught too.
    auto check = [&](const char* selected) {
        for (const char* tab : {"ManagerBtn", "CarsBtn", "OilBtn"}) {
            const bool on = std::string(tab) == selected;
            SCOPED_TRACE(std::string(selected) + " selected, " + tab);
            // The strip is 690 wide, so these are the 260 and 170 of the first case in the width
            // rule.
            EXPECT_FLOAT_EQ(width(tab), on ? 260.0f : 170.0f);
            EXPECT_FLOAT_EQ(eng::RectTransform::Of(*p.find(tab)).rect().h, 80.0f);
            EXPECT_EQ(p.find(tab)->GetComponent<eng::Image>()->sprite,
                      on ? "Images/images/108" : "Images/images/109");
            EXPECT_TRUE(sameColor(p.firstText(tab)->color, on ? kSelectedTabLabel : kOtherTabLabel));
        }
    };
    EXPECT_FLOAT_EQ(width("segementView"), 690.0f);
    check("ManagerBtn");
    EXPECT_TRUE(p.shown("managerAlertView"));
    EXPECT_FALSE(p.shown("carListAlertView"));
    EXPECT_FALSE(p.shown("oilListAlertView"));

    p.tapIn("CarsBtn");
    check("CarsBtn");
    EXPECT_FALSE(p.shown("managerAlertView"));
    EXPECT_TRUE(p.shown("carListAlertView"));
    EXPECT_FALSE(p.shown("oilListAlertView"));

    p.tapIn("OilBtn");
    check("OilBtn");
    EXPECT_TRUE(p.shown("oilListAlertView"));
    EXPECT_FALSE(p.shown("carListAlertView"));

    // The close tab slides the panel out, then the window closes; it reopens on the facility list.
    p.tapIn("CloseBtn");
    // Straight after the tap the window must still be active, because it closes only when the
    // slide has ended.
    EXPECT_TRUE(p.manager->GetUI(UIType::MineAlertbackView)->IsActive());
    p.seconds(0.6);
    EXPECT_FALSE(p.manager->GetUI(UIType::MineAlertbackView)->IsActive());
    // The window object is hidden and not destroyed, so the pointer taken at the first opening can
    // still be read here.
    EXPECT_FALSE(p.window->gameObject().activeSelf());
    p.open();
    // The last chosen tab is kept across closing; a fresh window would start on the manager tab,
    // as checked at the top.
    check("OilBtn");
    EXPECT_TRUE(p.shown("oilListAlertView"));
    EXPECT_FALSE(p.shown("managerAlertView"));
}

TEST(FacilityPanel, EachFacilityRowBuysOneLevelForExactlyItsCostOnlyWithMoreMoneyThanThat) {
    Panel p;
    p.open();
    p.tapIn("OilBtn");
    // Level 15 is where the shop, the last locked row, opens, so all five rows can be bought.
    p.game->setCurrentLevel(15);
    // Entry i must describe facility row i, because the loop uses the same index for the cost, the
    // model and the value label.
    struct Case {
        const char* button;
        StatisticalType event;
        std::function<int32_t(const GameManager&)> level;
    } cases[] = {
        {"TeamButton", StatisticalType::upgrade_Queue_capacity,
         [](const GameManager& g) { return g.queueUpLevel(); }},
        {"FrequencyButton", StatisticalType::upgrade_Frequency,
         [](const GameManager& g) { return g.car_frequencyLevel(); }},
        {"Mineralwater", StatisticalType::upgrade_Floating_gift,
         [](const GameManager& g) { return g.gifts_extra_priceLevel(); }},
        {"Toilet", StatisticalType::upgrade_WC, [](const GameManager& g) { return g.wc_speed_extraLevel(); }},
        {"Store", StatisticalType::upgrade_Convenience_store,
         [](const GameManager& g) { return g.store_speed_extraLevel(); }},
    };
    // Row 0 holds the values of level 1 and row 1 those of level 2, so one purchase moves a
    // facility from the first to the second.
    const auto& rows = p.tables->addtionRows();
    for (int i = 0; i < kFacilityRowCount; ++i) {
        const Case& c = cases[i];
        SCOPED_TRACE(c.button);
        const BigInt cost = FacilityCost(rows[0], i);
        ASSERT_FALSE(cost.isZero());

        // Equal money: the button is off and a tap changes nothing.
        p.game->currentMoney = cost;
        p.frame();
        EXPECT_FALSE(p.button(c.button)->enabled());
        EXPECT_EQ(p.firstText(c.button)->text, Formatting::HumanReadableFilesize(cost));
        // Cleared before the tap, so that whatever is in the list afterwards was caused by it.
        p.reports.clear();
        p.tapIn(c.button);
        EXPECT_EQ(c.level(*p.game), 1);
        EXPECT_EQ(p.game->currentMoney, cost);
        EXPECT_TRUE(p.reports.empty());

        // One coin more: one level for exactly the cost, the row moves on, the event goes out.
        p.game->currentMoney = cost + BigInt(1);
        p.frame();
        EXPECT_TRUE(p.button(c.button)->enabled());
        EXPECT_EQ(p.find(c.button)->GetComponent<eng::Image>()->sprite, "Images/images/67");
        // Starting from cost + 1, a correct purchase leaves exactly 1. The same tap that changed
        // nothing at equal money now raises the level by one.
        p.tapIn(c.button);
        EXPECT_EQ(c.level(*p.game), 2);
        EXPECT_EQ(p.game->currentMoney, BigInt(1));
        EXPECT_EQ(FacilityModel(*p.game, i).id, rows[1].id);
        ASSERT_EQ(p.reports.size(), 1u);
        EXPECT_EQ(p.reports[0], c.event);
        // The button must already show the price of the level after this one; a zero there means
        // the purchase reached the top.
        const BigInt next = FacilityCost(rows[1], i);
        EXPECT_EQ(p.firstText(c.button)->text,
                  next.isZero() ? "Max" : Formatting::HumanReadableFilesize(next));
        EXPECT_EQ(p.window->oilListAlertView->textsArr[size_t(i)]->text, FacilityValueText(rows[1], i));
    }
    // Read again after the other four purchases, to show that they left the queue's label alone.
    EXPECT_EQ(p.window->oilListAlertView->textsArr[0]->text, std::to_string(rows[1].car_queue_capacity));
}

TEST(FacilityPanel, LockedAndTopRowsCannotBePressed) {
    Panel p;
    p.open();
    p.tapIn("OilBtn");
    p.game->setCurrentLevel(4);
    // Far more money than the rows ask, so only the level lock can be what refuses the purchases.
    p.game->currentMoney = BigInt(1000000);
    p.frame();
    for (auto [name, text] : {std::pair{"Mineralwater", "LV 5"}, {"Toilet", "LV 10"}, {"Store", "LV 15"}}) {
        EXPECT_FALSE(p.button(name)->enabled()) << name;
        EXPECT_EQ(p.firstText(name)->text, text);
        EXPECT_TRUE(sameColor(p.firstText(name)->color, kLabelGrey));
        // The tap goes to a locked button; the levels and the money checked after the loop must
        // not have moved.
        p.tapIn(name);
    }
    EXPECT_EQ(p.game->gifts_extra_priceLevel(), 1);
    EXPECT_EQ(p.game->wc_speed_extraLevel(), 1);
    EXPECT_EQ(p.game->store_speed_extraLevel(), 1);
    EXPECT_EQ(p.game->currentMoney, BigInt(1000000));

    // Past the end of the table the rows are blank (cost 0): the top level.
    p.game->setCurrentLevel(15);
    p.game->setQueueUpLevel(40);
    p.game->setStore_speed_extraLevel(40);
    p.frame();
    EXPECT_EQ(p.firstText("TeamButton")->text, "Max");
    // Both rows are at their top and read "Max", but the label colours differ: grey for the queue,
    // white for the shop.
    EXPECT_TRUE(sameColor(p.firstText("TeamButton")->color, kLabelGrey));
    EXPECT_EQ(p.firstText("Store")->text, "Max");
    EXPECT_TRUE(sameColor(p.firstText("Store")->color, kLabelWhite));
    EXPECT_FALSE(p.button("Store")->enabled());
    // Calls the purchase directly, without the button, to show that the rule itself refuses a cost
    // of 0 and does not give the level away.
    EXPECT_FALSE(BuyFacility(*p.game, LevelTypeChangeNotification::addtionStoreLevel));
    // This notification belongs to no facility row, so there is nothing to buy and the call must
    // return false.
    EXPECT_FALSE(BuyFacility(*p.game, LevelTypeChangeNotification::selfLevel));
    EXPECT_EQ(p.game->currentMoney, BigInt(1000000));
}

TEST(FacilityPanel, HiringReportsUnlockThenUpgradesReportUpgradeUntilMaxLevel) {
    Panel p;
    p.open();
    auto& m = *p.window->managerAlertView;
    const auto& rows = p.tables->addtionRows();
    // Prices come from the loaded table and not from fixed numbers: row 0 is the price of hiring,
    // row 1 that of the first upgrade.
    const int32_t hire = rows[0].manager_price_diamond;
    const int32_t next = rows[1].manager_price_diamond;
    // Exactly the price, which is enough here and leaves 0 after the tap.
    p.game->currentDiamond = hire;
    p.frame();
    EXPECT_EQ(m.noticeText->text, "Unlock");
    EXPECT_EQ(m.diamondText->text, std::to_string(hire));
    EXPECT_TRUE(m.updateButton->enabled());
    EXPECT_EQ(m.diamondBg->sprite, "Images/images/67");
    // While there is something to buy, the button's own image is fully transparent and diamondBg
    // carries the look. At the top level the image turns opaque white instead, as checked near the
    // end of this test.
    EXPECT_FLOAT_EQ(m.updateButton->gameObject().GetComponent<eng::Image>()->color.a, 0.0f);
    EXPECT_EQ(m.topText->text, ManagerTimeText(rows[0].manager_time));

    p.reports.clear();
    p.tapIn("updateButton");
    EXPECT_EQ(p.game->managerLevel(), 2);
    EXPECT_EQ(p.game->currentDiamond, 0);
    // Compares the whole list, so a second event sent by the same tap would fail as well.
    EXPECT_EQ(p.reports, std::vector<StatisticalType>{StatisticalType::unlock_Manager});
    EXPECT_EQ(m.noticeText->text, "Upgrade");
    EXPECT_EQ(m.diamondText->text, std::to_string(next));
    // Hiring used up all the diamonds, so the next upgrade is on show but cannot be paid.
    EXPECT_FALSE(m.updateButton->enabled());
    EXPECT_EQ(m.diamondBg->sprite, "Images/images/69");
    EXPECT_TRUE(sameColor(m.noticeText->color, kLabelGrey));
    EXPECT_EQ(m.topText->text, ManagerTimeText(rows[1].manager_time));

    // The extra 7 must be left over, which shows that the price is subtracted and the balance not
    // simply cleared.
    p.game->currentDiamond = next + 7;
    p.frame();
    p.reports.clear();
    p.tapIn("updateButton");
    EXPECT_EQ(p.game->managerLevel(), 3);
    EXPECT_EQ(p.game->currentDiamond, 7);
    EXPECT_EQ(p.reports, std::vector<StatisticalType>{StatisticalType::upgrade_Manager});

    p.game->setManagerLevel(20);
    // Plenty of diamonds, so the top level alone is what turns the button off.
    p.game->currentDiamond = 100000;
    p.frame();
    EXPECT_EQ(p.firstText("updateButton")->text, "Max Level");
    EXPECT_FALSE(m.updateButton->enabled());
    EXPECT_TRUE(sameColor(m.updateButton->gameObject().GetComponent<eng::Image>()->color, kLabelWhite));
    p.tapIn("updateButton");
    EXPECT_EQ(p.game->managerLevel(), 20);
    EXPECT_EQ(p.game->currentDiamond, 100000);
}

TEST(FacilityPanel, CarCellsOnMapOneUnlockForTwentyThenUpgradeForFiveTenFifteen) {
    Panel p;
    p.open();
    p.tapIn("CarsBtn");
    auto& cars = *p.window->carListAlertView;
    p.game->currentDiamond = 100;
    p.frame();
    // On map 1 only the first pair of cells is open, so from cell 2 on each reads "Lock" and is
    // disabled, although 100 diamonds would pay for several of them.
    for (int i = 2; i < kCarCellCount; ++i) {
        const std::string name = "cellButton" + std::to_string(i);
        EXPECT_EQ(p.firstText(name)->text, "Lock") << name;
        EXPECT_FALSE(p.button(name)->enabled()) << name;
    }
    EXPECT_EQ(cars.nameArr[0]->text, "Unlock");
    EXPECT_EQ(cars.diamondTextArr[0]->text, "20");
    EXPECT_EQ(cars.nameArr[1]->text, "Unlock");
    EXPECT_EQ(cars.diamondTextArr[1]->text, "30");

    // Starting at 100, the unlock for 20 leaves 80, then upgrades for 5, 10 and 15 leave 75, 65
    // and 50. The price column is the one shown after the tap: at level 4 it is 5 * 4 = 20.
    struct Step {
        int32_t diamondsAfter, levelAfter;
        const char* price;
    } steps[] = {{80, 1, "5"}, {75, 2, "10"}, {65, 3, "15"}, {50, 4, "20"}};
    for (const Step& s : steps) {
        p.reports.clear();
        p.tapIn("cellButton0");
        EXPECT_EQ(p.game->currentDiamond, s.diamondsAfter);
        // Levels are stored by car type and not by cell: the cells start at type 4, so cell 0 is
        // key 4, cell 1 key 5 and cell 2 key 6.
        EXPECT_EQ(p.game->defaletCarLevel.at(4), s.levelAfter);
        // The first tap unlocks the car and the later ones upgrade it, yet all four report the
        // same event.
        EXPECT_EQ(p.reports, std::vector<StatisticalType>{StatisticalType::upgrade_Car_1});
        EXPECT_EQ(cars.nameArr[0]->text, "Upgrade");
        EXPECT_EQ(cars.diamondTextArr[0]->text, s.price);
        EXPECT_EQ(cars.carNameArr[0]->text, cars.carNames[0] + "  LV " + std::to_string(s.levelAfter));
    }
    EXPECT_EQ(cars.carNameArr[1]->text, cars.carNames[1]) << "a locked car shows no level";
    // A locked cell's purchase is refused whatever the diamonds.
    p.tapIn("cellButton2");
    // The direct call shows that the rule refuses a locked cell by itself, and not just because
    // the button is disabled.
    EXPECT_FALSE(BuyCar(*p.game, 2));
    EXPECT_EQ(p.game->defaletCarLevel.at(6), 0);
    EXPECT_EQ(p.game->currentDiamond, 50);
    // Too few diamonds for cell 1.
    p.game->currentDiamond = 29;
    p.frame();
    EXPECT_FALSE(p.button("cellButton1")->enabled());
    p.tapIn("cellButton1");
    // One diamond short of the 30 that cell 1 costs, so the car stays at level 0.
    EXPECT_EQ(p.game->defaletCarLevel.at(5), 0);
}

TEST(FacilityPanel, EveryCarKindOnSaleHasATemplateOnTheFloorAndAPictureAndNameOfItsOwn) {
    Panel p;
    // The panel registers only its own window's templates; the floor's car templates are added
    // here so that HasTemplate can find them.
    RegisterCarTemplates(p.engine.resources());
    p.open();
    p.tapIn("CarsBtn");
    // Sets drop duplicates, so their size equals the number of cells only if no two cars share a
    // picture or a name.
    std::set<std::string> pictures, names;
    for (int cell = 0; cell < kCarCellCount; ++cell) {
        const int kind = cell + kFirstCellCarType;
        EXPECT_TRUE(p.engine.resources().HasTemplate(SLPathManager::CarTemplatePath(kind))) << kind;
        eng::GameObject* c = p.find("cell" + std::to_string(cell));
        ASSERT_NE(c, nullptr);
        const std::string picture = c->Find("car")->GetComponent<eng::Image>()->sprite;
        // Loads the picture instead of only comparing its path, so a cell that names a missing
        // image fails.
        auto asset = p.engine.resources().LoadNow(picture);
        EXPECT_TRUE(asset != nullptr) << picture;
        pictures.insert(picture);
        names.insert(c->Find("carName")->GetComponent<eng::Text>()->text);
    }
    EXPECT_EQ(pictures.size(), size_t(kCarCellCount));
    EXPECT_EQ(names.size(), size_t(kCarCellCount));
    // Ties the two constants to the total: a car kind added without a cell, or a cell without a
    // kind, breaks this line.
    EXPECT_EQ(kCarKinds, kFirstCellCarType + kCarCellCount);
}

TEST(FacilityPanel, CellsSixAndSevenCreateTheEntriesOfCarTypesTenAndEleven) {
    Panel p;
    // Set before the panel opens. Cells 6 and 7 form the fourth pair, which needs map 4.
    p.game->senceLevel = 4;
    p.game->currentDiamond = 1000;
    p.open();
    p.tapIn("CarsBtn");
    auto& cars = *p.window->carListAlertView;
    // Before the purchase there is no entry at all, not one at level 0, so count() is used where
    // at() would throw.
    ASSERT_EQ(p.game->defaletCarLevel.count(10), 0u);
    EXPECT_EQ(cars.nameArr[6]->text, "Unlock");
    EXPECT_EQ(cars.diamondTextArr[6]->text, "200");
    EXPECT_EQ(cars.diamondTextArr[7]->text, "300");
    p.tapIn("cellButton6");
    p.tapIn("cellButton7");
    EXPECT_EQ(p.game->defaletCarLevel.at(10), 1);
    EXPECT_EQ(p.game->defaletCarLevel.at(11), 1);
    // Unlocking both costs 200 + 300, which leaves 500 of the 1000.
    EXPECT_EQ(p.game->currentDiamond, 500);
    EXPECT_EQ(cars.nameArr[6]->text, "Upgrade");
    EXPECT_EQ(cars.diamondTextArr[7]->text, "5");
    // The save record takes the new car types.
    SaveData saved = p.game->toSaveData(0);
    // The new entries must reach the save record too, otherwise a bought car would be lost on the
    // next load.
    EXPECT_EQ(saved.CarLevelInfo.at(10), 1);
    EXPECT_EQ(saved.CarLevelInfo.at(11), 1);
}

}  // namespace

namespace {

TEST(FacilityPanel, NothingIsForSaleBeforeTheTablesAreIn) {
    Hud h;  // no frame yet: the tables are still loading and every row is blank
    ASSERT_FALSE(h.tables->tablesLoaded());
    // Ample diamonds and money, so the blank rows are the only thing that can refuse a purchase.
    // With a price of 0 taken at its word, everything would be free at this point.
    h.game->currentDiamond = 1000;
    h.game->currentMoney = BigInt(1000000);
    EXPECT_FALSE(CanBuyManager(*h.game));
    EXPECT_FALSE(BuyManager(*h.game));
    for (int i = 0; i < kFacilityRowCount; ++i)
        EXPECT_FALSE(BuyFacility(*h.game, FacilityRow(i).notification)) << i;
    // False return values are not enough: levels and balances must also be untouched.
    EXPECT_EQ(h.game->managerLevel(), 1);
    EXPECT_EQ(h.game->queueUpLevel(), 1);
    EXPECT_EQ(h.game->currentDiamond, 1000);
    EXPECT_EQ(h.game->currentMoney, BigInt(1000000));
}

}  // namespace
