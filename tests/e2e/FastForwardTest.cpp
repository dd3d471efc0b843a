// Fast-forward, the tools' way of playing long games: each frame plays several fixed steps of game time.
#include <gtest/gtest.h>

#include <string>

#include "tests/e2e/Binary.h"

namespace {

using namespace e2e;

// A built station (every stage of every line at level 3, the top car frequency), five game-minutes.
constexpr const char* kBusyFloor =
    R"({"senceLevel":1,"currentExp":"0","currentLevel":1,"currenPriceLevel":1,"speedLevel":1,"equipLevel":72,)"
    R"("lineUpCount":4,"EquipConut":72,"currentMoney":"0","currentDiamond":100,"CarLevelInfo":{"0":1,"1":1,)"
    R"("2":1,"3":1,"4":0,"5":0,"6":0,"7":0,"8":0,"9":0},"queueUpLevel":5,"car_frequencyLevel":20,)"
    R"("gifts_extra_priceLevel":1,"store_speed_extraLevel":1,"wc_speed_extraLevel":1,"managerLevel":1,)"
    R"("isFirstLoad":1,"TodayIsRolling":"","isPraised":false,"MachineLevels":[3,3,3,3,3,3,3,3,3,3,3,3,3,3,)"
    R"(3,3,3,3,3,3,3,3,3,3],"lastQuitTime":1797933600,"LastFetchFreeDiamondTime":0,"guildIndex":8})";

struct Played {
    std::string snapshot;
    double money = 0;
    double exp = 0;
};

Played play(const TempDir& d, const std::string& name, const std::string& extra) {
    const fs::path data = d.path / name;
    fs::create_directories(data);
    writeFile(data / "info", kBusyFloor);
    writeFile(d / (name + ".txt"), "wait 300s\nsnapshot " + d / (name + ".json") + "\nquit\n");
    RunResult r = run("--headless --seed 7 --now 2026-12-25T10:00:00 --data-dir " + data.string() +
                      " --script " + d / (name + ".txt") + " " + extra);
    EXPECT_EQ(r.exitCode, 0) << r.output;
    Played p;
    p.snapshot = slurp(d / (name + ".json"));
    nlohmann::json s = nlohmann::json::parse(p.snapshot, nullptr, false);
    if (s.is_discarded()) {
        ADD_FAILURE() << "no snapshot from " << name;
        return p;
    }
    p.money = std::stod(s["game"]["currentMoney"].get<std::string>());
    p.exp = std::stod(s["game"]["currentExp"].get<std::string>());
    return p;
}

// The same seed plays the same fast-forward game, and it earns about what the frame-exact game earns: each
// frame's waits and stage ends fall on coarser frames, so a little less (about 2 % at five steps a frame).
TEST(FastForward, IsRepeatableAndEarnsCloseToTheFrameExactRun) {
    TempDir d;
    const Played exact = play(d, "exact", "");
    const Played fast = play(d, "fast", "--fast-forward 5");
    const Played again = play(d, "again", "--fast-forward 5");
    EXPECT_EQ(fast.snapshot, again.snapshot);
    ASSERT_GT(exact.money, 10000);  // the floor was busy
    EXPECT_NEAR(fast.money / exact.money, 1.0, 0.05);
    EXPECT_NEAR(fast.exp / exact.exp, 1.0, 0.05);
}

}  // namespace
