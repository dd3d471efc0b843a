// The first-run guide through the real program: a new game walked by taps on the guide's objects, and a
// save quit while the guide waits for full experience.
#include <gtest/gtest.h>

#include <fstream>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "tests/e2e/Binary.h"

namespace {

using namespace e2e;

long number(const nlohmann::json& v) {
    return v.is_string() ? std::stol(v.get<std::string>()) : v.get<long>();
}

// The experience of each level, from the shipped table.
long experienceNeeded(int level) {
    nlohmann::json rows = readJson(fs::path(WW_SOURCE_DIR) / "assets/Json/exp.json");
    return number(rows.at(size_t(level - 1)).at("exp"));
}

struct Script {
    explicit Script(const TempDir& dir) : d(dir) {}
    const TempDir& d;
    std::string text;
    void add(const std::string& line) { text += line + "\n"; }
    // A snapshot and a screenshot under a name.
    void look(const std::string& name) {
        add("snapshot " + d / (name + ".json"));
        add("screenshot " + d / (name + ".png"));
    }
    std::string write() const {
        writeFile(d / "s.txt", text + "quit\n");
        return d / "s.txt";
    }
};

// Snapshots wait0 ... wait<count - 1>, taken every few seconds: the guide must stay away until experience is
// full and come at the fixed step after that (a car may pay after the fixed step of the frame a snapshot is
// taken in).
void expectGuideOnlyOnceExperienceIsFull(const TempDir& d, int count) {
    const long need = experienceNeeded(1);
    bool shown = false, wasFull = false;
    for (int i = 0; i < count; ++i) {
        nlohmann::json g = readJson(d / ("wait" + std::to_string(i) + ".json"))["game"];
        const bool full = number(g["currentExp"]) >= need;
        const bool guiding = g["isGuilding"].get<bool>();
        if (guiding) {
            EXPECT_TRUE(full || wasFull)
                << "snapshot " << i << ": the guide came back before experience was full";
            EXPECT_EQ(g["guildIndex"], 3);
            shown = true;
        }
        if (wasFull) {
            EXPECT_TRUE(guiding) << "snapshot " << i << ": full experience and no guide";
        }
        wasFull = full;
    }
    EXPECT_TRUE(shown) << "experience never filled: wait longer";
}

TEST(Guide, ANewGameIsWalkedFromTheGiftToTheEndByTaps) {
    TempDir d;
    Script s{d};
    s.add("wait 1s");
    s.look("step0");
    s.add("tap NextButton");
    s.add("wait 2f");
    s.look("step1");
    s.add("tap mBtn");
    s.add("wait 2f");
    s.look("step2");
    s.add("tap mBtn");
    s.add("wait 2f");
    s.look("waiting");
    constexpr int kWaits = 40;
    for (int i = 0; i < kWaits; ++i) {
        s.add("wait 2s");
        s.add("snapshot " + d / ("wait" + std::to_string(i) + ".json"));
    }
    s.look("step3");
    s.add("tap mBtn");
    s.add("wait 2f");
    s.look("step4");
    s.add("tap mBtn");
    s.add("wait 2f");
    s.look("buff");
    s.add("wait 29s");
    s.add("snapshot " + d / "buff29.json");
    s.add("wait 2s");
    s.look("step5");
    s.add("tap mBtn");
    s.add("wait 2f");
    s.look("step6");
    s.add("tap NextButton");
    s.add("wait 2f");
    s.look("step7");
    s.add("tap NextButton");
    s.add("wait 1s");
    s.look("finished");
    RunResult r = run("--headless --seed 3 --data-dir " + d / "data" + " --script " + s.write());
    ASSERT_EQ(r.exitCode, 0) << r.output;

    auto game = [&](const std::string& name) { return readJson(d / (name + ".json"))["game"]; };
    nlohmann::json g0 = game("step0"), g1 = game("step1"), g2 = game("step2"), waiting = game("waiting");
    EXPECT_EQ(g0["guildIndex"], 0);
    EXPECT_TRUE(g0["isGuilding"]);
    EXPECT_EQ(number(g1["currentMoney"]) - number(g0["currentMoney"]), 50);
    EXPECT_EQ(g1["guildIndex"], 1);
    // The guide's equipment level is free.
    EXPECT_EQ(g2["equipLevel"], number(g1["equipLevel"]) + 1);
    EXPECT_EQ(g2["currentMoney"], g1["currentMoney"]);
    EXPECT_EQ(g2["guildIndex"], 2);
    // The floor tap: the guide goes away and waits for full experience.
    EXPECT_EQ(waiting["guildIndex"], 3);
    EXPECT_FALSE(waiting["isGuilding"]);
    expectGuideOnlyOnceExperienceIsFull(d, kWaits);

    nlohmann::json g3 = game("step3"), g4 = game("step4");
    EXPECT_EQ(g3["guildIndex"], 3);
    EXPECT_EQ(g4["guildIndex"], 4);
    EXPECT_EQ(g4["currentLevel"], number(g3["currentLevel"]) + 1);

    // The buff is a real speed buff: the cars on the floor take half their stage time.
    nlohmann::json buff = readJson(d / "buff.json");
    EXPECT_TRUE(buff["game"]["isStartDoubleIncome"]);
    EXPECT_EQ(buff["game"]["incomeType"], 3);
    ASSERT_FALSE(buff["cars"].empty());
    bool hurried = false;
    for (const auto& car : buff["cars"])
        hurried = hurried || car["stageSeconds"].get<double>() <= car["normalStageSeconds"].get<double>() / 2;
    EXPECT_TRUE(hurried) << buff["cars"].dump();
    EXPECT_TRUE(game("buff29")["isStartDoubleIncome"]);
    nlohmann::json g5 = game("step5");
    EXPECT_FALSE(g5["isStartDoubleIncome"]);
    EXPECT_EQ(g5["incomeType"], 0);
    EXPECT_EQ(g5["guildIndex"], 5);
    EXPECT_EQ(game("step6")["guildIndex"], 6);
    EXPECT_EQ(game("step7")["guildIndex"], 7);
    nlohmann::json done = game("finished");
    EXPECT_EQ(done["guildIndex"], 8);
    EXPECT_FALSE(done["isGuilding"]);
    EXPECT_EQ(readJson(d / "data/info")["guildIndex"], 8);
}

TEST(Guide, ASaveQuitAtStepThreeShowsNoGuideUntilExperienceIsFull) {
    TempDir d;
    ASSERT_EQ(run("--headless --frames 10 --seed 1 --data-dir " + d / "data").exitCode, 0);
    nlohmann::json save = readJson(d / "data/info");
    save["guildIndex"] = 3;
    save["currentExp"] = "0";
    fs::remove(d / "data/info.bak");
    std::ofstream(d / "data/info", std::ios::trunc) << save.dump() << '\n';

    // Equipment level 1 earns slowly: experience fills after about 100 seconds.
    Script s{d};
    constexpr int kWaits = 45;
    for (int i = 0; i < kWaits; ++i) {
        s.add("wait 3s");
        s.add("snapshot " + d / ("wait" + std::to_string(i) + ".json"));
    }
    RunResult r = run("--headless --seed 2 --data-dir " + d / "data" + " --script " + s.write());
    ASSERT_EQ(r.exitCode, 0) << r.output;
    expectGuideOnlyOnceExperienceIsFull(d, kWaits);
}

}  // namespace
