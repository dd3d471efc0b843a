// The rating prompt through the real program: offered after the level-5 reward, its background grown by
// three stars and shrunk by five, and a five-star submit that asks for the configured rating page.
#include <gtest/gtest.h>

#include <fstream>
#include <nlohmann/json.hpp>
#include <string>

#include "tests/e2e/Binary.h"

namespace {

using namespace e2e;

const nlohmann::json* window(const nlohmann::json& snap, const std::string& kind) {
    for (const auto& w : snap["windows"])
        if (w.value("kind", "") == kind) return &w;
    return nullptr;
}

TEST(Rating, TheLevelFiveRewardOffersThePromptAndAFiveStarSubmitAsksForTheRatingPage) {
    TempDir d;
    startPastTheGuide(d / "data");
    nlohmann::json save = readJson(d / "data/info");
    save["currentLevel"] = 4;
    save["currentExp"] = "400";  // level 4 needs 370
    std::ofstream(d / "data/info", std::ios::trunc) << save.dump() << '\n';

    const std::string script =
        "wait 1.5s\n"
        "tap levelBtn\nwait 1s\n"
        "tap LeavelUpAlert/Panel/closeButton\nwait 1.5s\n"
        "snapshot " +
        d / "offer.json" + "\nscreenshot " + d / "offer.png" +
        "\n"
        "tap ThreeStar\nwait 1s\nscreenshot " +
        d / "three.png" +
        "\n"
        "wait 2f\ntap FiveStar\nwait 1s\nscreenshot " +
        d / "five.png" +
        "\n"
        "wait 2f\ntap submitButton\nwait 1s\nsnapshot " +
        d / "done.json" + "\nquit\n";
    writeFile(d / "s.txt", script);
    RunResult r = run("--headless --seed 2 --data-dir " + d / "data" + " --script " + d / "s.txt");
    ASSERT_EQ(r.exitCode, 0) << r.output;

    nlohmann::json offer = readJson(d / "offer.json");
    EXPECT_EQ(offer["game"]["currentLevel"], 5);
    EXPECT_NE(window(offer, "highPraiseAlert"), nullptr) << offer["windows"].dump();
    EXPECT_EQ(window(offer, "LeavelUpAlert"), nullptr);

    // The background's edges, as the window logs them: grown to -220 / 220, then shrunk to -310 / 310.
    const size_t grown = r.output.find("praise background shown: top -220 bottom 220");
    const size_t shrunk = r.output.find("praise background hidden: top -310 bottom 310 target -310");
    EXPECT_NE(grown, std::string::npos) << r.output;
    EXPECT_NE(shrunk, std::string::npos) << r.output;
    EXPECT_LT(grown, shrunk);

    const std::string page =
        readJson(fs::path(WW_SOURCE_DIR) / "assets/Config/services.json")["rating"]["url"];
    nlohmann::json done = readJson(d / "done.json");
    EXPECT_EQ(done["webAddresses"], nlohmann::json::array({page}));
    EXPECT_EQ(window(done, "highPraiseAlert"), nullptr);
    EXPECT_TRUE(readJson(d / "data/info")["isPraised"].get<bool>());
}

}  // namespace
