// The main screen's upgrade bar and settings drawer, played through the binary with an automation script.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>

#include "tests/e2e/Binary.h"

namespace fs = std::filesystem;

namespace {

using namespace e2e;

// The cost of the first price level, from the shipped table.
std::string firstPriceUpgradeCost() {
    nlohmann::json rows = readJson(fs::path(WW_SOURCE_DIR) / "assets/Json/main_table.json");
    return rows.at(0).at("update_per_price").get<std::string>();
}

TEST(UpgradeBar, MoneyEqualToTheFirstPriceCostBuysExactlyOneLevel) {
    TempDir d;
    const std::string data = d / "data";
    // A new game's save, then the same save holding exactly the cost of the first price level.
    ASSERT_EQ(run("--headless --frames 30 --seed 1 --data-dir " + data).exitCode, 0);
    const std::string cost = firstPriceUpgradeCost();
    nlohmann::json save = readJson(data + "/info");
    ASSERT_EQ(save["currentMoney"], "0");
    save["currentMoney"] = cost;
    save["guildIndex"] = kGuideFinished;
    std::ofstream(data + "/info", std::ios::trunc) << save.dump() << '\n';
    fs::remove(data + "/info.bak");

    // The shake toggle sits at (252, 966) of the reference canvas while the drawer is out; closed, that
    // point is floor. (360, 640) is floor either way.
    std::ofstream(d / "s.txt") << "wait 30f\n"
                                  "snapshot " +
                                      d / "before.json" +
                                      "\n"
                                      "tap priceButton\nwait 2f\n"
                                      "snapshot " +
                                      d / "bought.json" +
                                      "\n"
                                      "tap priceButton\nwait 2f\n"
                                      "snapshot " +
                                      d / "again.json" +
                                      "\n"
                                      "tap settingButton\nwait 0.4s\n"
                                      "tap-at 252 966\nwait 2f\n"
                                      "tap-at 360 640\nwait 0.4s\n"
                                      "tap-at 252 966\nwait 2f\n"
                                      "quit\n";
    RunResult r = run("--headless --seed 1 --data-dir " + data + " --script " + d / "s.txt");
    ASSERT_EQ(r.exitCode, 0) << r.output;

    nlohmann::json before = readJson(d / "before.json")["game"];
    nlohmann::json bought = readJson(d / "bought.json")["game"];
    nlohmann::json again = readJson(d / "again.json")["game"];
    EXPECT_EQ(before["currenPriceLevel"], 1);
    EXPECT_EQ(before["currentMoney"], cost);
    EXPECT_EQ(bought["currenPriceLevel"], 2);
    EXPECT_EQ(bought["currentMoney"], "0");
    // Nothing left to pay with: the second tap finds the button disabled.
    EXPECT_EQ(again["currenPriceLevel"], 2);
    EXPECT_EQ(again["currentMoney"], "0");

    // The drawer was out for the first press on the shake toggle (vibration off), and back in for the
    // second press on that point, which hit the floor and left vibration off.
    nlohmann::json prefs = readJson(data + "/prefs.json");
    EXPECT_EQ(prefs.value("Shake", -1), 0) << prefs.dump();
}

}  // namespace
