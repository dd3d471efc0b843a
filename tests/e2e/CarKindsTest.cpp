// The car kinds sold on the facility panel's car list drive on the floor of the real program.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <set>
#include <string>

#include "tests/e2e/Binary.h"

namespace {

using namespace e2e;

TEST(CarKinds, AStationServingOnlyTheFourLastKindsGetsCarsOfThoseKindsWithoutALoadError) {
    TempDir d;
    const std::string data = d / "data";
    // A short first run writes a complete save, which is then edited, so the test need not spell
    // out every key.
    ASSERT_EQ(run("--headless --frames 10 --seed 1 --data-dir " + data).exitCode, 0);
    nlohmann::json save = readJson(data + "/info");
    // Kinds 0 to 7 get level 0 and kinds 8 to 11 level 1, so only the last four are to be served.
    save["senceLevel"] = 4;
    save["CarLevelInfo"] = {{"0", 0}, {"1", 0}, {"2", 0}, {"3", 0}, {"4", 0},  {"5", 0},
                            {"6", 0}, {"7", 0}, {"8", 1}, {"9", 1}, {"10", 1}, {"11", 1}};
    std::ofstream(data + "/info", std::ios::trunc) << save.dump() << '\n';
    // No copy of the unedited save may stay in the folder.
    fs::remove(data + "/info.bak");

    std::ofstream(d / "s.txt") << "wait 240s\nsnapshot " << d / "snap.json"
                               << "\nquit\n";
    RunResult r = run("--headless --seed 3 --data-dir " + data + " --script " + d / "s.txt");
    ASSERT_EQ(r.exitCode, 0) << r.output;
    EXPECT_EQ(r.output.find("[error]"), std::string::npos) << r.output;

    nlohmann::json snap = readJson(d / "snap.json");
    std::set<int> kinds;
    for (const auto& car : snap["cars"]) kinds.insert(car["kind"].get<int>());
    // Without a car on the floor the loop below would check nothing and pass.
    ASSERT_FALSE(kinds.empty()) << snap["cars"].dump();
    for (int k : kinds) EXPECT_GE(k, 8) << k;
    // And the station earned from them.
    const auto& money = snap["game"]["currentMoney"];
    // The amount may be a string or a number; both are compared as text.
    EXPECT_NE(money.is_string() ? money.get<std::string>() : money.dump(), "0");
}

}  // namespace
