// The facility panel played through the binary with an automation script: hire the manager and unlock the
// first extra car type, then read the saved file.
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

TEST(FacilityPanel, HiringTheManagerAndUnlockingCarTypeFourAreSavedWithTheirDiamonds) {
    TempDir d;
    const std::string data = d / "data";
    ASSERT_EQ(run("--headless --frames 30 --seed 1 --data-dir " + data).exitCode, 0);
    nlohmann::json save = readJson(data + "/info");
    ASSERT_EQ(save["managerLevel"], 1);
    ASSERT_EQ(save["CarLevelInfo"]["4"], 0);
    save["currentDiamond"] = 200;
    save["guildIndex"] = kGuideFinished;
    std::ofstream(data + "/info", std::ios::trunc) << save.dump() << '\n';
    fs::remove(data + "/info.bak");

    // The hiring price is the first manager row's; the first car cell unlocks for 20.
    nlohmann::json rows = readJson(fs::path(WW_SOURCE_DIR) / "assets/Json/Secondary_table.json");
    const int hire = rows.at(0).at("manager_price_diamond").get<int>();

    std::ofstream(d / "s.txt") << "wait 30f\n"
                                  "tap manButton\nwait 1s\n"
                                  "tap updateButton\nwait 2f\n"
                                  "tap CarsBtn\nwait 0.3s\n"
                                  "tap cellButton0\nwait 2f\n"
                                  "quit\n";
    RunResult r = run("--headless --seed 1 --data-dir " + data + " --script " + d / "s.txt");
    ASSERT_EQ(r.exitCode, 0) << r.output;

    nlohmann::json after = readJson(data + "/info");
    EXPECT_EQ(after["managerLevel"], 2);
    EXPECT_EQ(after["CarLevelInfo"]["4"], 1);
    EXPECT_EQ(after["currentDiamond"], 200 - hire - 20);
    EXPECT_EQ(after["CarLevelInfo"]["5"], 0);
}

}  // namespace
