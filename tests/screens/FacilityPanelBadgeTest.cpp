// The badge on the facility panel's button: shown exactly while the panel has something to buy.
#include <gtest/gtest.h>

#include "screens/FacilityRules.h"
#include "tests/screens/HudTestSupport.h"

namespace {

TEST(FacilityPanelBadge, ShowsWhileAFacilityTheManagerOrACarCanBeBought) {
    hudtest::Hud h;
    h.ready();
    eng::GameObject* badge = h.object("manButton")->FindDeep("Badge");
    ASSERT_NE(badge, nullptr);
    // The queue's price at its current level, read from the game so that the cases follow the
    // tables. Money has to exceed it by at least 1.
    const BigInt queue = FacilityCost(FacilityModel(*h.game, 0), 0);
    struct Case {
        const char* what;
        BigInt money;
        int32_t diamonds;
        bool shown;
    };
    // The cases run in order on one HUD, so the last one proves that a badge once shown is hidden
    // again.
    const Case cases[] = {
        {"nothing affordable", BigInt(0), 0, false},
        {"exactly the queue's price is not enough", queue, 0, false},
        {"a coin more buys the queue", queue + BigInt(1), 0, true},
        {"diamonds for the manager and the cars", BigInt(0), 1000, true},
        {"nothing again", BigInt(0), 0, false},
    };
    for (const Case& c : cases) {
        h.game->currentMoney = c.money;
        h.game->currentDiamond = c.diamonds;
        h.frame();
        EXPECT_EQ(badge->activeSelf(), c.shown) << c.what;
        // Checks the rule as well as the badge, so a failure tells a wrong rule from a badge that
        // did not follow it.
        EXPECT_EQ(CanBuyOnFacilityPanel(*h.game), c.shown) << c.what;
    }
}

}  // namespace
