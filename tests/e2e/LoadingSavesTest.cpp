// Loading saves the game did not write as it stands, through the real program: a save edited past the end of
// the balance tables plays at their last levels, and a damaged save with nothing to fall back on tells the
// player that a new game was started.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <string>

#include "tests/e2e/Binary.h"

namespace {

using namespace e2e;

// The texts of every notice on screen, joined.
std::string noticeTexts(const nlohmann::json& snap) {
    std::string all;
    for (const auto& w : snap["windows"])
        if (w.value("panel", "") == "notice") all += w["texts"].dump();
    return all;
}

TEST(LoadingSaves, LevelsEditedPastTheTablesPlayAtTheirLastLevels) {
    TempDir d;
    const std::string data = d / "data";
    ASSERT_EQ(run("--headless --frames 10 --seed 1 --data-dir " + data).exitCode, 0);
    startPastTheGuide(data);
    nlohmann::json save = readJson(data + "/info");
    save["queueUpLevel"] = 30;
    save["currenPriceLevel"] = 73;  // one past "Max"
    save["speedLevel"] = 73;
    save["currentDiamond"] = 321;
    const nlohmann::json machines = save["MachineLevels"];
    std::ofstream(data + "/info", std::ios::trunc) << save.dump() << '\n';

    std::ofstream(d / "s.txt") << "wait 30f\ntap manButton\nwait 1s\ntap OilBtn\nwait 0.3s\nsnapshot "
                               << d / "panel.json"
                               << "\nquit\n";
    RunResult r = run("--headless --seed 1 --data-dir " + data + " --script " + d / "s.txt");
    ASSERT_EQ(r.exitCode, 0) << r.output;
    EXPECT_NE(r.output.find("queueUpLevel 30 held at 20"), std::string::npos) << r.output;

    const nlohmann::json snap = readJson(d / "panel.json");
    EXPECT_EQ(snap["game"]["queueUpLevel"], 20);
    EXPECT_EQ(snap["game"]["currenPriceLevel"], 72);
    EXPECT_EQ(snap["game"]["speedLevel"], 72);
    // The queue's row is the table's last, not a blank one with room for no car.
    const nlohmann::json rows = readJson(fs::path(WW_SOURCE_DIR) / "assets/Json/Secondary_table.json");
    const std::string capacity = std::to_string(rows.at(19).at("car_queue_capacity").get<int>());
    bool panelSeen = false;
    for (const auto& w : snap["windows"])
        if (w.value("name", "") == "MineAlertbackView") {
            panelSeen = true;
            EXPECT_EQ(w["texts"].value("value", ""), capacity) << w["texts"].dump();
        }
    EXPECT_TRUE(panelSeen);

    nlohmann::json after = readJson(data + "/info");
    EXPECT_EQ(after["queueUpLevel"], 20);
    EXPECT_EQ(after["currentDiamond"], 321);
    EXPECT_EQ(after["MachineLevels"], machines);
}

TEST(LoadingSaves, ADamagedSaveWithoutABackupSaysANewGameWasStarted) {
    TempDir d;
    const std::string data = d / "data";
    fs::create_directories(data);
    std::ofstream(data + "/info") << "{\"currentMoney\":\"12";  // cut off mid-write by a failing disk
    std::ofstream(d / "s.txt") << "wait 30f\nsnapshot " << d / "snap.json"
                               << "\nquit\n";
    RunResult r = run("--headless --seed 1 --data-dir " + data + " --script " + d / "s.txt");
    ASSERT_EQ(r.exitCode, 0) << r.output;
    EXPECT_NE(noticeTexts(readJson(d / "snap.json")).find("Saved game damaged: a new game was started"),
              std::string::npos);
    bool keptAside = false;
    for (const auto& e : fs::directory_iterator(data))
        keptAside = keptAside || e.path().filename().string().rfind("info.damaged-", 0) == 0;
    EXPECT_TRUE(keptAside);
}

}  // namespace
