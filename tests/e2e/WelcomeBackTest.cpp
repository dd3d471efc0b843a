// The welcome-back offer through the real program: a saved game with a manager, an hour away, and a video.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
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

// A save of a player with a level-2 manager who quit an hour before kNow: made by the game itself, then
// changed where the offer depends on it.
void writeSave(const TempDir& d) {
    RunResult first =
        run(std::string("--headless --frames 10 --seed 1 --now ") + kNow + " --data-dir " + d / "data");
    ASSERT_EQ(first.exitCode, 0) << first.output;
    auto save = nlohmann::json::parse(slurp(d / "data/info"), nullptr, false);
    ASSERT_FALSE(save.is_discarded());
    save["managerLevel"] = 2;
    save["isFirstLoad"] = 1;
    save["guildIndex"] = kGuideFinished;
    save["currentMoney"] = "0";
    save["lastQuitTime"] = kNowStamp - 3600;
    for (auto& entry : fs::directory_iterator(d / "data")) fs::remove_all(entry.path());
    std::ofstream(d / "data/info") << save.dump() << "\n";
}

nlohmann::json readJson(const std::string& file) {
    auto j = nlohmann::json::parse(slurp(file), nullptr, false);
    EXPECT_FALSE(j.is_discarded()) << file;
    return j;
}

long money(const nlohmann::json& snap) {
    const auto& m = snap["game"]["currentMoney"];
    return m.is_string() ? std::stol(m.get<std::string>()) : m.get<long>();
}

const nlohmann::json* window(const nlohmann::json& snap, const std::string& kind) {
    for (const auto& w : snap["windows"])
        if (w.value("kind", "") == kind) return &w;
    return nullptr;
}

TEST(WelcomeBack, AnHourAwayWithAManagerIsOfferedAndAVideoTriplesIt) {
    TempDir d;
    writeSave(d);
    // Level 1 rows: price 10, 5.0 s per stage, no bonuses; the manager covers 120 minutes, the player was
    // away 60: 3600 x 10 x 10000 / (50 x 1000) / 10 = 720.
    std::ofstream(d / "s.txt") << "wait 1.5s\n"
                                  "snapshot "
                               << d / "offer.json"
                               << "\n"
                                  "tap LeavelUpAlert/Panel/sureButton\n"
                                  "wait 1s\n"
                                  "snapshot "
                               << d / "advert.json"
                               << "\n"
                                  "wait 5s\n"
                                  "snapshot "
                               << d / "after.json"
                               << "\n"
                                  "quit\n";
    RunResult r = run(std::string("--headless --seed 1 --ads always --now ") + kNow + " --data-dir " +
                      d / "data" + " --script " + d / "s.txt");
    ASSERT_EQ(r.exitCode, 0) << r.output;

    nlohmann::json offer = readJson(d / "offer.json");
    const nlohmann::json* w = window(offer, "LeavelUpAlert");
    ASSERT_NE(w, nullptr) << offer["windows"].dump();
    EXPECT_EQ((*w)["texts"]["Title"], "Welcome Back");
    EXPECT_EQ((*w)["texts"]["Detail"], "+ 720");

    // While the advert plays nothing is granted yet.
    nlohmann::json advert = readJson(d / "advert.json");
    const long during = money(advert);
    EXPECT_LT(during, 720);

    // Completed: three times the amount (the cars may have paid a little on top meanwhile), and the window
    // has gone.
    nlohmann::json after = readJson(d / "after.json");
    const long gained = money(after) - during;
    EXPECT_GE(gained, 3 * 720);
    EXPECT_LT(gained, 3 * 720 + 200);
    EXPECT_EQ(window(after, "LeavelUpAlert"), nullptr);

    // The general service heard the offer with the amount and the minutes away, then the choice.
    std::string events = slurp(d / "data/analytics_general.jsonl");
    std::istringstream lines(events);
    std::string line;
    bool offered = false;
    std::vector<std::string> order;
    while (std::getline(lines, line)) {
        auto e = nlohmann::json::parse(line, nullptr, false);
        ASSERT_FALSE(e.is_discarded()) << line;
        const std::string name = e.value("event", "");
        order.push_back(name);
        if (name != "appear_OfflineRevenue") continue;
        offered = true;
        EXPECT_EQ(e["params"]["OriOfflineCoins"], "720");
        EXPECT_EQ(e["params"]["OfflineTime"], "60");
    }
    EXPECT_TRUE(offered) << events;
    auto at = [&](const std::string& n) { return std::find(order.begin(), order.end(), n) - order.begin(); };
    EXPECT_LT(at("appear_OfflineRevenue"), at("click_X3_in_OR_PW"));
    EXPECT_LT(at("click_X3_in_OR_PW"), at("success_Watch_AD_in_OR_PW"));
    EXPECT_LT(at("success_Watch_AD_in_OR_PW"), std::ptrdiff_t(order.size()));
}

// The game ended (quit, or a phone ending it in the background) while the offer stood unanswered: the
// earnings are offered again at the next start, grown by the new time away, until the player takes them.
TEST(WelcomeBack, AnOfferLeftOpenWhenTheGameEndsIsMadeAgainAtTheNextStartUntilTaken) {
    TempDir d;
    writeSave(d);
    auto play = [&](const std::string& now, const std::string& lines) {
        std::ofstream(d / "s.txt", std::ios::trunc) << "wait 1.5s\nsnapshot " << d / "offer.json"
                                                    << "\n"
                                                    << lines << "quit\n";
        RunResult r = run("--headless --seed 1 --ads never --now " + now + " --data-dir " + d / "data" +
                          " --script " + d / "s.txt");
        EXPECT_EQ(r.exitCode, 0) << r.output;
        return readJson(d / "offer.json");
    };
    auto offered = [](const nlohmann::json& snap) -> long {
        const nlohmann::json* w = window(snap, "LeavelUpAlert");
        if (!w) return -1;
        const std::string detail = (*w)["texts"]["Detail"];  // "+ 720"
        return std::stol(detail.substr(2));
    };
    // Offered and left open.
    EXPECT_EQ(offered(play(kNow, "")), 720);
    // Ten minutes later: the hour and those minutes (720 an hour, counted in whole minutes), and this time
    // taken.
    nlohmann::json again =
        play("2026-12-22T10:10:00",
             "tap LeavelUpAlert/Panel/closeButton\nwait 1s\nsnapshot " + (d / "taken.json") + "\n");
    const long amount = offered(again);
    EXPECT_GE(amount, 720 + 9 * 12);
    EXPECT_LE(amount, 720 + 10 * 12);
    EXPECT_GE(money(readJson(d / "taken.json")) - money(again), amount);
    // Taken: a start shortly after offers nothing more.
    EXPECT_EQ(offered(play("2026-12-22T10:11:00", "")), -1);
}

}  // namespace
