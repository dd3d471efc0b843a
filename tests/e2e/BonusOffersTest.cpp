// The floor's bonuses and the advert offers through the real program: the floating bottle, the double-buff
// offer with its 90 s buff, and the free diamonds with their eight-hour wait.
#include <gtest/gtest.h>

#include <algorithm>
#include <ctime>
#include <nlohmann/json.hpp>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "tests/e2e/Binary.h"

namespace {

using namespace e2e;

// 2026-12-22 10:00:00 in UTC (the runs use TZ=UTC).
constexpr long kNowStamp = 1797933600L;

// Gives the stamp as a UTC date such as 2026-12-22T10:00:00 for kNowStamp, the form that --now
// takes. The runs have TZ=UTC, so the date means the same second in the program as it does here.
std::string at(long stamp) {
    std::time_t t = stamp;
    std::tm tm{};
    gmtime_r(&t, &tm);
    char buf[32];
    std::strftime(buf, sizeof buf, "%Y-%m-%dT%H:%M:%S", &tm);
    return buf;
}

// Reads an amount that is held either as a JSON string or as a plain number, so the sums below
// need not care which. An amount that does not fit a long makes std::stol throw.
long big(const nlohmann::json& v) {
    return v.is_string() ? std::stol(v.get<std::string>()) : v.get<long>();
}

// The first window of that kind, or nullptr when none is open. The pointer leads into snap, so the
// snapshot has to outlive it and stay unchanged, and it must have a "windows" entry, since
// operator[] on a const json does not add a missing key.
const nlohmann::json* window(const nlohmann::json& snap, const std::string& kind) {
    for (const auto& w : snap["windows"])
        if (w.value("kind", "") == kind) return &w;
    return nullptr;
}

// Looks in one window, usually the one window() returned, and its result points into the same
// snapshot.
const nlohmann::json* button(const nlohmann::json& w, const std::string& name) {
    for (const auto& b : w["buttons"])
        if (b.value("name", "") == name) return &b;
    return nullptr;
}

// Turns each line of the analytics file into "event/call". An entry without a call keeps the bare
// slash, which is why the names looked for below end in one: "click_FloatingBottle_icon/" against
// "how_long_click_appear_FloatingBottle/event_begin". Lines that do not parse are skipped, and an
// absent file gives an empty list.
std::vector<std::string> events(const TempDir& d) {
    std::vector<std::string> names;
    std::istringstream lines(slurp(d / "data/analytics_general.jsonl"));
    std::string line;
    while (std::getline(lines, line)) {
        auto e = nlohmann::json::parse(line, nullptr, false);
        if (!e.is_discarded()) names.push_back(e.value("event", "") + "/" + e.value("call", ""));
    }
    return names;
}

// A name that is not there gets names.size(), one past the last index. So "a before b" fails when
// a is missing but holds when only b is, and the last event of a chain needs its own comparison
// with names.size().
long indexOf(const std::vector<std::string>& names, const std::string& name) {
    return long(std::find(names.begin(), names.end(), name) - names.begin());
}

// Both cases use the same folder path, as it is named after the test; the TempDir of the first is
// destroyed at the end of its round, so the second starts from a new save too.
TEST(FloatingBottle, TakenOnceOrTripledByAVideo) {
    struct Case {
        const char* what;
        const char* button;
        long times;
        const char* event;
    };
    // The bottle's 6 coins are paid once for closing (6) and three times for the video (18).
    const Case cases[] = {{"close", "closeButton", 1, ""},
                          {"video", "sureButton", 3, "success_Watch_AD_in_FloatingBottle_PW/"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TempDir d;
        startPastTheGuide(d / "data");
        // The first bottle flies a little more than 5 s after the start.
        writeFile(d / "s.txt", "wait 5.5s\nsnapshot " + d / "flying.json" + "\nscreenshot " +
                                   d / "flying.png" + "\ntap FlyingDringks\nwait 1s\nsnapshot " +
                                   d / "offer.json" + "\ntap LeavelUpAlert/Panel/" + c.button +
                                   "\nwait 5s\nsnapshot " + d / "after.json" + "\nquit\n");
        RunResult r =
            run("--headless --seed 1 --ads always --data-dir " + d / "data" + " --script " + d / "s.txt");
        ASSERT_EQ(r.exitCode, 0) << r.output;

        // Taken before the tap, so the bottle is known to be in flight; the offer snapshot then
        // shows that the tap took it away.
        nlohmann::json flying = readJson(d / "flying.json");
        EXPECT_EQ(flying["bonuses"]["bottle"]["shown"], true);

        nlohmann::json offer = readJson(d / "offer.json");
        const nlohmann::json* w = window(offer, "LeavelUpAlert");
        ASSERT_NE(w, nullptr) << offer["windows"].dump();
        // Level 1 rows: price 10, 5.0 s a stage: 300 x 10 x 1 / 50 / 10 = 6.
        EXPECT_EQ((*w)["texts"]["Title"], "Income");
        EXPECT_EQ((*w)["texts"]["Detail"], "+ 6");
        // Only the word is looked for, which leaves the rest of the hint free to change.
        EXPECT_NE((*w)["texts"]["Hint"].get<std::string>().find("triple"), std::string::npos);
        EXPECT_EQ(offer["bonuses"]["bottle"]["shown"], false);

        // The cars pay as many coins as experience at level 1, so what the bottle paid is the rest.
        nlohmann::json after = readJson(d / "after.json");
        // The offer snapshot is from before the button was pressed, so the difference holds the
        // bottle's pay and whatever the cars paid in those 5 s. If the cars paid 40 coins and 40
        // experience, closing gives 46 - 40 = 6 and the video 58 - 40 = 18.
        const long coins = big(after["game"]["currentMoney"]) - big(offer["game"]["currentMoney"]);
        const long exp = big(after["game"]["currentExp"]) - big(offer["game"]["currentExp"]);
        EXPECT_EQ(coins - exp, 6 * c.times);
        EXPECT_EQ(window(after, "LeavelUpAlert"), nullptr);

        auto names = events(d);
        EXPECT_LT(indexOf(names, "how_long_click_appear_FloatingBottle/event_begin"),
                  indexOf(names, "click_FloatingBottle_icon/"));
        EXPECT_LT(indexOf(names, "click_FloatingBottle_icon/"),
                  indexOf(names, "how_long_click_appear_FloatingBottle/event_end"));
        // The close case has an empty name here, as it plays no advert and has no such event to
        // find.
        if (*c.event) {
            EXPECT_LT(indexOf(names, c.event), long(names.size()));
        }
    }
}

TEST(DoubleIncomeOffer, TheIconAtSixtySecondsBuysANinetySecondBuff) {
    TempDir d;
    startPastTheGuide(d / "data");
    // The buff snapshot comes 5 s after the claim, mid 60 s after that and end another 30 s on.
    // With 86 s left at the first, 26 s are left at mid and none at end, so mid falls inside the
    // buff and end outside it.
    writeFile(d / "s.txt", "wait 60.2s\nsnapshot " + d / "icon.json" + "\nscreenshot " + d / "icon.png" +
                               "\ntap Addtion\nwait 1s\nsnapshot " + d / "window.json" + "\nscreenshot " +
                               d / "window.png" + "\ntap AdditionAlert/Panel/sureButton\nwait 5s\nsnapshot " +
                               d / "buff.json" + "\nscreenshot " + d / "buff.png" + "\nwait 60s\nsnapshot " +
                               d / "mid.json" + "\nwait 30s\nsnapshot " + d / "end.json" + "\nquit\n");
    // Seed 3 draws a double-coin offer first.
    RunResult r =
        run("--headless --seed 3 --ads always --data-dir " + d / "data" + " --script " + d / "s.txt");
    ASSERT_EQ(r.exitCode, 0) << r.output;

    nlohmann::json icon = readJson(d / "icon.json");
    ASSERT_EQ(icon["bonuses"]["offer"]["shown"], true);
    // The checks below follow whichever kind was drawn, so they do not depend on the seed's
    // choice. The range is asserted first because kind indexes titles, whose entry 0 is only a
    // filler.
    const int kind = icon["bonuses"]["offer"]["btnType"];
    ASSERT_TRUE(kind >= 1 && kind <= 3) << kind;

    nlohmann::json win = readJson(d / "window.json");
    const nlohmann::json* w = window(win, "AdditionAlert");
    ASSERT_NE(w, nullptr) << win["windows"].dump();
    const char* titles[] = {"", "Double Coin", "Double exp", "Double Speed"};
    EXPECT_EQ((*w)["texts"]["Title"], titles[kind]);
    EXPECT_EQ(win["bonuses"]["offer"]["shown"], false);

    nlohmann::json buff = readJson(d / "buff.json");
    EXPECT_EQ(buff["game"]["isStartDoubleIncome"], true);
    EXPECT_EQ(buff["game"]["incomeType"], kind);
    EXPECT_EQ(window(buff, "AdditionAlert"), nullptr);
    // The buff starts at 90 s and has run for at most the 5 s since the claim, advert included;
    // the lower bound leaves some room.
    const double left = buff["bonuses"]["buff"]["secondsLeft"];
    EXPECT_GT(left, 80);
    EXPECT_LE(left, 90);
    // The pay of a stage before the buff is the measure for both later checks: doubled on one side
    // for kinds 1 and 2, the same on both for kind 3, and back to the old coins at the end.
    const long coins = big(icon["bonuses"]["stagePay"]["coins"]);
    const long exp = big(icon["bonuses"]["stagePay"]["exp"]);
    EXPECT_EQ(big(buff["bonuses"]["stagePay"]["coins"]), kind == 1 ? 2 * coins : coins);
    EXPECT_EQ(big(buff["bonuses"]["stagePay"]["exp"]), kind == 2 ? 2 * exp : exp);

    // What the cars really paid meanwhile: at level 1 a stage pays as many coins as experience, so the buff's
    // kind doubles one side of it.
    nlohmann::json mid = readJson(d / "mid.json");
    EXPECT_EQ(mid["game"]["isStartDoubleIncome"], true);
    // Both snapshots lie within the buff, so every payment between them was made under it.
    const long paidCoins = big(mid["game"]["currentMoney"]) - big(buff["game"]["currentMoney"]);
    const long paidExp = big(mid["game"]["currentExp"]) - big(buff["game"]["currentExp"]);
    // With nothing paid, the comparison of coins and experience below would hold as 0 == 0.
    EXPECT_GT(paidExp, 0);
    // For 50 experience paid, kind 1 must give 100 coins, kind 2 25 and kind 3 50.
    EXPECT_EQ(paidCoins, kind == 1 ? 2 * paidExp : kind == 2 ? paidExp / 2 : paidExp);
    // Halving drops a remainder: 51 / 2 is 25 as well, so an odd amount of experience has to be
    // caught separately.
    if (kind == 2) {
        EXPECT_EQ(paidExp % 2, 0);
    }

    nlohmann::json end = readJson(d / "end.json");
    EXPECT_EQ(end["game"]["isStartDoubleIncome"], false);
    EXPECT_EQ(end["game"]["incomeType"], 0);
    EXPECT_EQ(big(end["bonuses"]["stagePay"]["coins"]), coins);
    // The next offer waits its 60 s from the end of the buff.
    EXPECT_EQ(end["bonuses"]["offer"]["shown"], false);

    auto names = events(d);
    EXPECT_LT(indexOf(names, "click_DoubleIncome_icon/"), indexOf(names, "click_Claim_in_DoubleIncome_PW/"));
    EXPECT_LT(indexOf(names, "click_Claim_in_DoubleIncome_PW/"),
              indexOf(names, "success_Watch_AD_in_DoubleIncome_PW/"));
    // The comparison above would also hold if this last event were missing, so its presence is
    // checked here.
    EXPECT_LT(indexOf(names, "success_Watch_AD_in_DoubleIncome_PW/"), long(names.size()));
    // The first period's icon is not timed; only its tap ends a (never begun) timing.
    EXPECT_EQ(indexOf(names, "how_long_click_appear_DoubleIncome/event_begin"), long(names.size()));
}

// What one run leaves behind: the window before claim is pressed, the game 6 s after the press,
// and the save once the program has ended.
struct Claim {
    RunResult run;
    nlohmann::json opened, after, save;
};

// Opens the free-diamond window at `now`, snapshots it, presses claim, lets an advert play, quits.
Claim claim(const TempDir& d, long now, const char* ads) {
    writeFile(d / "s.txt", "wait 1.5s\ntap diamondBtn\nwait 1s\nsnapshot " + d / "opened.json" +
                               "\nscreenshot " + d / "opened.png" +
                               "\ntap DetailView/Body/sureButton\nwait 6s\nsnapshot " + d / "after.json" +
                               "\nquit\n");
    Claim c;
    // Calls with the same d share one data folder, so each run goes on from the save of the one
    // before and only the clock given by --now jumps ahead.
    c.run = run(std::string("--headless --seed 1 --ads ") + ads + " --now " + at(now) + " --data-dir " +
                d / "data" + " --script " + d / "s.txt");
    // Read before returning, because the next call with the same d overwrites these files.
    c.opened = readJson(d / "opened.json");
    c.after = readJson(d / "after.json");
    c.save = readJson(d / "data/info");
    return c;
}

TEST(FreeDiamonds, OneClaimThenEightHoursOfWaiting) {
    TempDir d;
    startPastTheGuide(d / "data");
    // A new game has never claimed: the stamp is 0 and the button is ready at once.
    Claim first = claim(d, kNowStamp, "always");
    ASSERT_EQ(first.run.exitCode, 0) << first.run.output;
    const nlohmann::json* w = window(first.opened, "FreeDiaAlert");
    ASSERT_NE(w, nullptr) << first.opened["windows"].dump();
    EXPECT_EQ(first.opened["game"]["LastFetchFreeDiamondTime"], 0);
    EXPECT_EQ((*button(*w, "sureButton"))["interactable"], true);
    EXPECT_EQ((*w)["texts"]["CountDown"], "");
    // A new game starts with 100 diamonds, so anything above that came from the claim.
    const int gained = first.after["game"]["currentDiamond"].get<int>() - 100;
    EXPECT_TRUE(std::set<int>({20, 40, 60, 80, 100}).count(gained)) << gained;
    const long stamp = first.save["LastFetchFreeDiamondTime"];
    // Claim is pressed 2.5 s into the script and the script ends 6 s later, so the stamp must lie
    // a few seconds after the start. The runs that follow count from this saved stamp, not from
    // kNowStamp.
    EXPECT_GE(stamp, kNowStamp + 2);
    EXPECT_LE(stamp, kNowStamp + 10);
    EXPECT_EQ(first.save["currentDiamond"], 100 + gained);
    EXPECT_EQ(window(first.after, "FreeDiaAlert"), nullptr);

    // A minute later the button counts down, disabled, and pressing it does nothing.
    Claim soon = claim(d, stamp + 60, "always");
    ASSERT_EQ(soon.run.exitCode, 0) << soon.run.output;
    w = window(soon.opened, "FreeDiaAlert");
    ASSERT_NE(w, nullptr);
    const std::string left = (*w)["texts"]["CountDown"];
    // With two digits in each part, comparing the texts orders them as times. The run starts 60 s
    // after the claim and the window is seen about 2.5 s later, so some 07:58:57 of the eight
    // hours remain.
    EXPECT_EQ(left.size(), 8u) << left;
    EXPECT_LE(left, "07:59:59");
    EXPECT_GE(left, "07:58:00");
    EXPECT_EQ((*button(*w, "sureButton"))["interactable"], false);
    // The script presses the button in this run too, so the unchanged diamonds and stamp show that
    // a disabled button grants nothing and does not restart the wait.
    EXPECT_EQ(soon.save["currentDiamond"], 100 + gained);
    EXPECT_EQ(soon.save["LastFetchFreeDiamondTime"], stamp);

    // Eight hours and a second after the claim it is ready again.
    Claim later = claim(d, stamp + 28801, "always");
    ASSERT_EQ(later.run.exitCode, 0) << later.run.output;
    w = window(later.opened, "FreeDiaAlert");
    ASSERT_NE(w, nullptr);
    EXPECT_EQ((*button(*w, "sureButton"))["interactable"], true);
    EXPECT_EQ((*w)["texts"]["CountDown"], "");
    // The amount is drawn anew, so only the growth is checked.
    EXPECT_GT(later.save["currentDiamond"].get<int>(), 100 + gained);
}

// The button is ready, but without an advert the press must leave the diamonds at 100 and the
// stamp at 0, so the wait has not begun, and the window stays open.
TEST(FreeDiamonds, WithoutAdvertsNothingIsGranted) {
    TempDir d;
    startPastTheGuide(d / "data");
    Claim c = claim(d, kNowStamp, "never");
    ASSERT_EQ(c.run.exitCode, 0) << c.run.output;
    const nlohmann::json* w = window(c.opened, "FreeDiaAlert");
    ASSERT_NE(w, nullptr);
    EXPECT_EQ((*button(*w, "sureButton"))["interactable"], true);
    EXPECT_EQ(c.save["currentDiamond"], 100);
    EXPECT_EQ(c.save["LastFetchFreeDiamondTime"], 0);
    EXPECT_NE(window(c.after, "FreeDiaAlert"), nullptr);
}

}  // namespace
