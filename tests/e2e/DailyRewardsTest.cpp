// The lucky wheel and the daily sign-in through the real program: spins and claims on the command line's
// clock, with the simulated adverts always ready, read back from the analytics file, the save and the
// preferences.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <vector>

#include "tests/e2e/Binary.h"

namespace {

using namespace e2e;

// Reads the analytics file as one JSON object per line and keeps the event names in file order, so
// a test can compare positions as well as counts. An object without an "event" field still adds an
// empty name.
std::vector<std::string> events(const TempDir& d) {
    std::vector<std::string> out;
    std::istringstream lines(slurp(d / "data/analytics_general.jsonl"));
    std::string line;
    while (std::getline(lines, line)) {
        // The false argument turns parse exceptions off: a malformed line comes back as a
        // discarded value and is skipped instead of ending the test.
        auto e = nlohmann::json::parse(line, nullptr, false);
        if (!e.is_discarded()) out.push_back(e.value("event", ""));
    }
    return out;
}

int count(const std::vector<std::string>& v, const std::string& name) {
    return int(std::count(v.begin(), v.end(), name));
}

// An object of the snapshot's tree by its path of names ("SidePanel/luckyWheelButton/Badge"), looked for
// anywhere in the tree.
const nlohmann::json* object(const nlohmann::json& nodes, const std::string& path) {
    // "A/B/C" splits into "A" and "B/C"; a name without a slash is taken whole and leaves the rest
    // empty, which marks the last step.
    const std::string first = path.substr(0, path.find('/'));
    const std::string rest = path.find('/') == std::string::npos ? "" : path.substr(path.find('/') + 1);
    for (const auto& n : nodes) {
        if (n.value("name", "") == first) {
            if (rest.empty()) return &n;
            // The rest is searched by this same function, so it may lie at any depth below the
            // matched node: "A/B" also finds a B that is a grandchild of A.
            if (n.contains("children"))
                if (const nlohmann::json* hit = object(n["children"], rest)) return hit;
        }
        // The whole path is tried again further down, because a node of the right name may lack
        // the rest while a deeper one has it. The search is depth first and the first hit wins.
        if (n.contains("children"))
            if (const nlohmann::json* hit = object(n["children"], path)) return hit;
    }
    return nullptr;
}

// A path that isn't in the tree is recorded as a failure, so EXPECT_FALSE(active(...)) can't pass
// on a misspelt name. Only the object's own flag is read, not those of its parents.
bool active(const nlohmann::json& snap, const std::string& path) {
    const nlohmann::json* o = object(snap["objects"], path);
    EXPECT_NE(o, nullptr) << path;
    return o && o->value("active", false);
}

struct Prize {
    long amount;
    std::string what;  // "coins." or "diamonds."
};

// The wheel's notices in the program's output, in order.
std::vector<Prize> notices(const std::string& output) {
    // The match is exact, down to the space before the line break.
    static const std::string head = "Congratulations! \nYou get ";
    std::vector<Prize> out;
    for (size_t at = output.find(head); at != std::string::npos; at = output.find(head, at + 1)) {
        size_t p = at + head.size();
        size_t digits = p;
        while (digits < output.size() && std::isdigit(static_cast<unsigned char>(output[digits]))) ++digits;
        // The number runs straight into the word: "You get 5diamonds." gives 5 and "diamonds.".
        // With no digit after the head, std::stol throws.
        Prize prize{std::stol(output.substr(p, digits - p)), ""};
        // With neither word after the digits, what stays empty and the caller has to reject it.
        for (const char* w : {"coins.", "diamonds."})
            if (output.compare(digits, std::string(w).size(), w) == 0) prize.what = w;
        out.push_back(prize);
    }
    return out;
}

// Takes the amount either as a string or as a plain number.
long money(const nlohmann::json& save) {
    const auto& m = save["currentMoney"];
    return m.is_string() ? std::stol(m.get<std::string>()) : m.get<long>();
}

TEST(LuckyWheelEndToEnd, TheFirstSpinIsFreeTheSecondAVideoAndThePrizesAreSaved) {
    TempDir d;
    startPastTheGuide(d / "data");
    // The stream is a temporary, closed at the end of this statement, so the script is complete on
    // disk before the program starts.
    std::ofstream(d / "s.txt") << "wait 1.5s\n"
                                  "tap luckyWheelButton\n"
                                  "wait 1s\n"
                               << "snapshot " << d / "open.json"
                               << "\n"
                               << "tap RollingAlert/BgView/sureButton\n"
                                  "wait 4s\n"
                               << "snapshot " << d / "free.json"
                               << "\n"
                               << "tap RollingAlert/BgView/sureButton\n"
                                  "wait 8s\n"
                               << "snapshot " << d / "paid.json"
                               << "\n"
                               << "quit\n";
    RunResult r = run("--headless --seed 5 --ads always --now 2026-12-22T10:00:00 --data-dir " + d / "data" +
                      " --script " + d / "s.txt");
    ASSERT_EQ(r.exitCode, 0) << r.output;

    const std::vector<std::string> e = events(d);
    EXPECT_EQ(count(e, "click_TurnTable_icon"), 1);
    EXPECT_EQ(count(e, "click_free_in_TT"), 1);
    EXPECT_EQ(count(e, "click_AD_in_TT"), 1);
    EXPECT_EQ(count(e, "success_Watch_AD_in_TT"), 1);
    // A missing event gets the position e.size(), past every real one.
    auto pos = [&](const std::string& n) { return std::find(e.begin(), e.end(), n) - e.begin(); };
    EXPECT_LT(pos("click_free_in_TT"), pos("click_AD_in_TT"));
    EXPECT_LT(pos("click_AD_in_TT"), pos("success_Watch_AD_in_TT"));

    // The badge waits for the free spin and goes with it.
    EXPECT_TRUE(active(readJson(d / "open.json"), "SidePanel/luckyWheelButton/Badge"));
    EXPECT_FALSE(active(readJson(d / "free.json"), "SidePanel/luckyWheelButton/Badge"));

    // Two notices of the exact form, and their prizes in the saved game.
    const std::vector<Prize> prizes = notices(r.output);
    ASSERT_EQ(prizes.size(), 2u) << r.output;
    // The count starts from the 100 diamonds the save is expected to hold before the spins; a
    // prize of 5 diamonds must then leave 105.
    long diamonds = 100, coins = 0;
    for (const Prize& p : prizes) {
        // Checked before the sum, since an unknown prize would otherwise be counted as coins.
        ASSERT_FALSE(p.what.empty()) << r.output;
        (p.what == "diamonds." ? diamonds : coins) += p.amount;
    }
    nlohmann::json save = readJson(d / "data/info");
    EXPECT_EQ(save["currentDiamond"].get<long>(), diamonds);
    EXPECT_GE(money(save), coins);  // the cars pay on top
    // rfind from position 0 tests for a prefix. The seconds are left open because they depend on
    // when the spin lands; the hour and minute carry no leading zeros.
    EXPECT_EQ(save["TodayIsRolling"].get<std::string>().rfind("2026:12:22:10:0:", 0), 0u)
        << save["TodayIsRolling"];
}

TEST(LuckyWheelEndToEnd, ASpinJustBeforeMidnightAndOneJustAfterAreBothFree) {
    TempDir d;
    startPastTheGuide(d / "data");
    std::ofstream(d / "s.txt") << "wait 1.5s\n"
                                  "tap luckyWheelButton\n"
                                  "wait 1s\n"
                                  "tap RollingAlert/BgView/sureButton\n"
                                  "wait 4s\n"
                               << "snapshot " << d / "before.json"
                               << "\n"
                               << "wait 16s\n"
                                  "tap RollingAlert/BgView/sureButton\n"
                                  "wait 4s\n"
                               << "snapshot " << d / "after.json"
                               << "\n"
                               << "quit\n";
    // From 23:59:48 the waits put the first spin at about 23:59:50 and, 20 seconds later, the
    // second at about 00:00:10. Changing a wait can move a spin across midnight or out of the
    // prefixes checked below.
    RunResult r = run("--headless --seed 5 --ads always --now 2026-12-22T23:59:48 --data-dir " + d / "data" +
                      " --script " + d / "s.txt");
    ASSERT_EQ(r.exitCode, 0) << r.output;
    const std::vector<std::string> e = events(d);
    EXPECT_EQ(count(e, "click_free_in_TT"), 2);
    EXPECT_EQ(count(e, "click_AD_in_TT"), 0);
    // The stamps come from the snapshots, as the save left at the end could show only one of them.
    const std::string first = readJson(d / "before.json")["game"]["TodayIsRolling"];
    const std::string second = readJson(d / "after.json")["game"]["TodayIsRolling"];
    EXPECT_EQ(first.rfind("2026:12:22:23:59:5", 0), 0u) << first;
    EXPECT_EQ(second.rfind("2026:12:23:0:0:1", 0), 0u) << second;
}

TEST(SignInEndToEnd, EightDaysGrantTenToSeventyThenNothingOneClaimADayAndNoneFromAnEarlierClock) {
    TempDir d;
    startPastTheGuide(d / "data");
    // This only opens the window; the claim is the tap on skipButton that follows it.
    const std::string claim = "wait 1.5s\ntap signInButton\nwait 1s\n";
    // Each day is a new process on the same data folder, so the claim count and date must survive
    // in the files. Day 1 is 2026-12-10 and day 8 is 2026-12-17. Returns the diamonds in the save
    // after quitting.
    auto runDay = [&](int day, const std::string& script) {
        std::ofstream(d / "s.txt") << script << "quit\n";
        const std::string now = "2026-12-" + std::to_string(9 + day) + "T10:00:00";
        RunResult r = run("--headless --seed 1 --ads always --now " + now + " --data-dir " + d / "data" +
                          " --script " + d / "s.txt");
        EXPECT_EQ(r.exitCode, 0) << r.output;
        return readJson(d / "data/info")["currentDiamond"].get<int>();
    };

    int diamonds = 100;
    // From 100 the balance goes 110, 130, 160, 200, 250, 310, 380 and stays at 380 on the eighth
    // day.
    const int granted[] = {10, 20, 30, 40, 50, 60, 70, 0};
    for (int day = 1; day <= 8; ++day) {
        SCOPED_TRACE(day);
        std::ostringstream s;
        s << claim << "snapshot " << d / "open.json"
          << "\n"
          << "tap SignInAlert/DetailView/skipButton\nwait 1.5s\n";
        // The first day tries a second claim at once: the button is off and nothing more comes.
        if (day == 1)
            s << "tap signInButton\nwait 1s\ntap SignInAlert/DetailView/skipButton\nwait 1s\n"
              << "snapshot " << d / "again.json"
              << "\n";
        const int now = runDay(day, s.str());
        // On day 1 this also covers the second attempt: the gain must be 10 in all.
        EXPECT_EQ(now - diamonds, granted[day - 1]);
        diamonds = now;

        // Before the claim the markers showed the claims of this round so far, and the badge waited.
        nlohmann::json open = readJson(d / "open.json");
        // DiamondImage is showing while a day is unclaimed: on day 3 the markers 0 and 1 are off
        // and 2 to 7 are on.
        for (int i = 0; i < 8; ++i)
            EXPECT_EQ(active(open, "SignInAlert/DetailView/Day" + std::to_string(i + 1) + "/DiamondImage"),
                      i >= (day - 1) % 8)
                << "marker " << i;
        EXPECT_TRUE(active(open, "SidePanel/signInButton/Badge"));
        if (day == 1) {
            nlohmann::json again = readJson(d / "again.json");
            EXPECT_FALSE(active(again, "SidePanel/signInButton/Badge"));
            EXPECT_FALSE(active(again, "SignInAlert/DetailView/Day1/DiamondImage"));
        }
    }
    nlohmann::json prefs = readJson(d / "data/prefs.json");
    // The eighth claim counts and is dated although it grants no diamonds.
    EXPECT_EQ(prefs["QiaoDaoCount"], 8);
    EXPECT_EQ(prefs["LastQiaoDaoTime"], "2026-12-17");

    // The clock set back a day after the eighth claim: still claimed, nothing granted, nothing stored.
    // Escape then closes the window as its close button does.
    const int back =
        runDay(7, claim + "tap SignInAlert/DetailView/skipButton\nwait 1.5s\nkey escape\nwait 1s\n" +
                      "snapshot " + d / "escaped.json" + "\n");
    EXPECT_EQ(back, diamonds);
    prefs = readJson(d / "data/prefs.json");
    EXPECT_EQ(prefs["QiaoDaoCount"], 8);
    EXPECT_EQ(prefs["LastQiaoDaoTime"], "2026-12-17");
    // The analytics file grows across the runs: eight daily taps, the second one on day 1 and the
    // one on the set-back clock make ten.
    EXPECT_EQ(count(events(d), "click_SignIn_icon"), 10);
    EXPECT_EQ(count(events(d), "click_X_in_SignIn_PW"), 1);
    EXPECT_FALSE(active(readJson(d / "escaped.json"), "SignInAlert"));
}

}  // namespace
