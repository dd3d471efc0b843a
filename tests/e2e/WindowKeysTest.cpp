// Escape (Android's Back arrives as the same key) through the real program: on every window the game opens
// it does what the window's close button does, on a playing advert it is the advert's close, and a window on
// its way out takes no tap.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <vector>

#include "tests/e2e/Binary.h"

namespace fs = std::filesystem;

namespace {

using namespace e2e;

// 2026-12-22 10:00:00 in UTC.
constexpr const char* kNow = "2026-12-22T10:00:00";
constexpr long kNowStamp = 1797933600L;

// A save made by the game itself, past the first-run guide, then changed by `edit`.
void writeSave(const TempDir& d, const std::function<void(nlohmann::json&)>& edit) {
    RunResult first =
        run(std::string("--headless --frames 10 --seed 1 --now ") + kNow + " --data-dir " + d / "data");
    ASSERT_EQ(first.exitCode, 0) << first.output;
    nlohmann::json save = readJson(d / "data/info");
    save["guildIndex"] = kGuideFinished;
    edit(save);
    for (auto& entry : fs::directory_iterator(d / "data")) fs::remove_all(entry.path());
    std::ofstream(d / "data/info") << save.dump() << "\n";
}

// A manager hired and an hour away: the welcome-back offer is 720 (see WelcomeBackTest).
void awayAnHour(nlohmann::json& save) {
    save["managerLevel"] = 2;
    save["isFirstLoad"] = 1;
    save["currentMoney"] = "0";
    save["lastQuitTime"] = kNowStamp - 3600;
}

// Runs the script (one command a line) on the save in d/data.
RunResult play(const TempDir& d, const std::string& script) {
    std::ofstream(d / "s.txt") << script << "quit\n";
    return run(std::string("--headless --seed 1 --ads always --now ") + kNow + " --data-dir " + d / "data" +
               " --script " + d / "s.txt");
}

long number(const nlohmann::json& v) {
    return v.is_string() ? std::stol(v.get<std::string>()) : v.get<long>();
}

bool windowOpen(const nlohmann::json& snap, const std::string& kind) {
    for (const auto& w : snap["windows"])
        if (w.value("kind", "") == kind) return true;
    return false;
}

std::vector<std::string> events(const TempDir& d) {
    std::vector<std::string> names;
    std::istringstream lines(slurp(d / "data/analytics_general.jsonl"));
    for (std::string line; std::getline(lines, line);) {
        auto e = nlohmann::json::parse(line, nullptr, false);
        if (!e.is_discarded()) names.push_back(e.value("event", ""));
    }
    return names;
}

int count(const std::vector<std::string>& names, const std::string& name) {
    return int(std::count(names.begin(), names.end(), name));
}

TEST(WindowKeys, EscapeOnTheWelcomeBackOfferTakesTheIncomeOnceAsTheCloseButtonDoes) {
    TempDir d;
    writeSave(d, awayAnHour);
    RunResult r = play(d, "wait 1.5s\nsnapshot " + d / "offer.json" + "\nkey escape\nwait 1s\nkey escape\n" +
                              "wait 1s\nsnapshot " + d / "after.json" + "\n");
    ASSERT_EQ(r.exitCode, 0) << r.output;
    ASSERT_TRUE(windowOpen(readJson(d / "offer.json"), "LeavelUpAlert"));
    nlohmann::json after = readJson(d / "after.json");
    EXPECT_FALSE(windowOpen(after, "LeavelUpAlert"));
    // 720 once (the cars may have paid a little on top), not twice for the second Escape.
    const long money = number(after["game"]["currentMoney"]);
    EXPECT_GE(money, 720);
    EXPECT_LT(money, 2 * 720);
    // And it is in the file the game saved on the way out.
    EXPECT_GE(number(readJson(d / "data/info")["currentMoney"]), 720);
    EXPECT_EQ(count(events(d), "click_X_in_OR_PW"), 1);
}

TEST(WindowKeys, EscapeWhileTheAdvertPlaysIsTheAdvertsCloseASkipThatPaysNothingLater) {
    TempDir d;
    writeSave(d, awayAnHour);
    RunResult r = play(d, "wait 1.5s\ntap LeavelUpAlert/Panel/sureButton\nwait 1s\nsnapshot " +
                              d / "advert.json" + "\nkey escape\nwait 1s\nsnapshot " + d / "skipped.json" +
                              "\nwait 5s\nsnapshot " + d / "later.json" + "\n");
    ASSERT_EQ(r.exitCode, 0) << r.output;
    nlohmann::json advert = readJson(d / "advert.json");
    ASSERT_NE(advert["objects"].dump().find("AdvertOverlay"), std::string::npos);
    nlohmann::json skipped = readJson(d / "skipped.json");
    EXPECT_EQ(skipped["objects"].dump().find("AdvertOverlay"), std::string::npos);
    EXPECT_FALSE(windowOpen(skipped, "LeavelUpAlert"));
    // A skip: nothing granted then or when the advert would have ended.
    EXPECT_LT(number(readJson(d / "later.json")["game"]["currentMoney"]), 720);
    auto names = events(d);
    EXPECT_EQ(count(names, "failed_Watch_AD_OR_PW"), 1);
    EXPECT_EQ(count(names, "success_Watch_AD_in_OR_PW"), 0);
}

TEST(WindowKeys, EscapeOnTheLevelUpAlertLevelsUpWithTheReward) {
    TempDir d;
    writeSave(d, [](nlohmann::json& save) {
        save["currentExp"] = "130";  // level 1 needs 100: 30 carry over
        save["currentMoney"] = "0";
    });
    RunResult r = play(d, "wait 30f\ntap levelBtn\nwait 1s\nsnapshot " + d / "offer.json" +
                              "\nkey escape\nwait 1s\nsnapshot " + d / "after.json" + "\n");
    ASSERT_EQ(r.exitCode, 0) << r.output;
    ASSERT_TRUE(windowOpen(readJson(d / "offer.json"), "LeavelUpAlert"));
    nlohmann::json after = readJson(d / "after.json");
    EXPECT_FALSE(windowOpen(after, "LeavelUpAlert"));
    EXPECT_EQ(after["game"]["currentLevel"], 2);
    EXPECT_GT(number(after["game"]["currentMoney"]), 0);
    EXPECT_EQ(count(events(d), "click_X_in_LvUp_PW"), 1);
}

TEST(WindowKeys, TheFacilityPanelClosesOnEscapeAndTakesNoTapWhileItSlidesOut) {
    TempDir d;
    writeSave(d, [](nlohmann::json& save) { save["currentMoney"] = "100000"; });
    // Escape, then a tap on the queue row one frame into the slide; the close tab, then the same.
    RunResult r = play(d,
                       "wait 30f\ntap manButton\nwait 1s\ntap OilBtn\nwait 0.3s\nkey escape\ntap TeamButton\n"
                       "wait 1s\nsnapshot " +
                           d / "escaped.json" +
                           "\ntap manButton\nwait 1s\ntap CloseBtn\nwait 1f\ntap TeamButton\nwait 1s\n"
                           "snapshot " +
                           d / "closed.json" + "\n");
    ASSERT_EQ(r.exitCode, 0) << r.output;
    for (const char* file : {"escaped.json", "closed.json"}) {
        nlohmann::json snap = readJson(d / file);
        EXPECT_FALSE(windowOpen(snap, "MineAlertbackView")) << file;
        EXPECT_EQ(snap["game"]["queueUpLevel"], 1) << file;
    }
    EXPECT_EQ(count(events(d), "upgrade_Queue_capacity"), 0);
}

TEST(WindowKeys, EveryWindowTheHudOpensClosesOnEscape) {
    struct Case {
        const char* button;
        const char* kind;
    } cases[] = {
        {"signInButton", "SignInAlert"},
        {"luckyWheelButton", "RollingAlert"},
        {"diamondBtn", "FreeDiaAlert"},
        {"manButton", "MineAlertbackView"},
    };
    TempDir d;
    writeSave(d, [](nlohmann::json&) {});
    std::string script = "wait 30f\n";
    for (const Case& c : cases)
        script += std::string("tap ") + c.button + "\nwait 1s\nsnapshot " +
                  d / (std::string(c.kind) + "-open.json") + "\nkey escape\nwait 1s\nsnapshot " +
                  d / (std::string(c.kind) + "-closed.json") + "\n";
    RunResult r = play(d, script);
    ASSERT_EQ(r.exitCode, 0) << r.output;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.kind);
        EXPECT_TRUE(windowOpen(readJson(d / (std::string(c.kind) + "-open.json")), c.kind));
        EXPECT_FALSE(windowOpen(readJson(d / (std::string(c.kind) + "-closed.json")), c.kind));
    }
}

}  // namespace
