// A tap on an unbuilt bay of the real program says what builds it; a tap on the road says nothing.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <string>

#include "tests/e2e/Binary.h"

namespace {

using namespace e2e;

int notices(const nlohmann::json& snap, const std::string& text) {
    int n = 0;
    for (const auto& p : snap["windows"])
        if (p.value("panel", "") == "notice" && p["texts"].dump().find(text) != std::string::npos) ++n;
    return n;
}

TEST(FloorNotice, AnUnbuiltBaySaysBuyEquipmentToBuildIt) {
    TempDir d;
    const std::string data = d / "data";
    ASSERT_EQ(run("--headless --frames 10 --seed 1 --data-dir " + data).exitCode, 0);
    nlohmann::json save = readJson(data + "/info");
    save["guildIndex"] = 8;  // past the first-run guide
    std::ofstream(data + "/info", std::ios::trunc) << save.dump() << '\n';
    fs::remove(data + "/info.bak");
    // In a 540 x 960 window the framed floor has the road across the middle and the lower row's second
    // bay, unbuilt, below it.
    std::ofstream(d / "s.txt") << "wait 30f\ntap-at 360 830\nwait 3f\nsnapshot " << d / "road.json"
                               << "\nwait 2.5s\ntap-at 324 604\nwait 3f\nsnapshot " << d / "bay.json"
                               << "\nquit\n";
    RunResult r = run("--headless --seed 1 --data-dir " + data + " --script " + d / "s.txt");
    ASSERT_EQ(r.exitCode, 0) << r.output;
    const std::string text = "Buy Equipment to build a new bay";
    EXPECT_EQ(notices(readJson(d / "road.json"), text), 0);
    EXPECT_EQ(notices(readJson(d / "bay.json"), text), 1);
}

}  // namespace
