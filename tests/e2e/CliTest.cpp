// Runs the game binary the way a player, a tool or CI would.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "tests/e2e/Binary.h"

namespace fs = std::filesystem;

namespace {

using namespace e2e;

// The values fail in different ways: not a number, out of range, too large to hold
// (18446744073709551616 is 2^64, one more than 64 unsigned bits can take), dates the calendar
// lacks such as 30 February, a folder without the assets, and --fast-forward without --headless.
TEST(CommandLine, BadFlagsAndValuesExitWithCodeTwoAndOneLine) {
    for (const char* args :
         {"--bogus", "--frames 0", "--frames x", "--ads sometimes", "--now 2026-13-01T00:00:00",
          "--now 2026-02-30T10:00:00", "--now yesterday", "--seed -x", "--script /no/such/file",
          "--frames 99999999999999999999999", "--frames 1e5", "--frames -3", "--seed -1",
          "--seed 18446744073709551616", "--seed 0x10", "--assets /", "--headless --fast-forward 0",
          "--headless --fast-forward 17", "--fast-forward 5"}) {
        SCOPED_TRACE(args);
        RunResult r = run(args);
        EXPECT_EQ(r.exitCode, 2);
        // run() joins the error stream to the output, so one newline means that the message is the
        // only thing printed on either.
        EXPECT_EQ(std::count(r.output.begin(), r.output.end(), '\n'), 1) << r.output;
        EXPECT_LT(r.output.size(), 160u) << r.output;  // names the flag and its range, no 300-digit bound
    }
    RunResult help = run("--help");
    EXPECT_EQ(help.exitCode, 0);
    EXPECT_NE(help.output.find("--headless"), std::string::npos);
}

// The whole output is compared, so a single extra log line fails the test; a tool can read the
// version without searching for it.
TEST(CommandLine, VersionPrintsTheBuildsVersionAlone) {
    RunResult r = run("--version");
    EXPECT_EQ(r.exitCode, 0);
    EXPECT_EQ(r.output, std::string("wrenchworks ") + WW_VERSION + "\n");
}

// run() puts env after its own SDL_VIDEODRIVER=dummy, and the later setting wins in the shell, so
// the program sees "offscreen". The refusal has exit code 1, unlike the 2 of a bad flag.
TEST(CommandLine, TheInvisibleOffscreenDriverIsRefusedUnlessHeadless) {
    TempDir d;
    RunResult windowed = run("--frames 2 --data-dir " + d / "data", "SDL_VIDEODRIVER=offscreen");
    EXPECT_EQ(windowed.exitCode, 1);
    EXPECT_NE(windowed.output.find("\"offscreen\" video driver shows no window"), std::string::npos)
        << windowed.output;
    EXPECT_NE(windowed.output.find("--headless"), std::string::npos);
    EXPECT_FALSE(fs::exists(d / "data/info"));  // refused before the game started

    // The same folder and driver as above, so --headless alone makes the difference.
    RunResult headless = run("--headless --frames 2 --data-dir " + d / "data", "SDL_VIDEODRIVER=offscreen");
    EXPECT_EQ(headless.exitCode, 0) << headless.output;
}

TEST(CommandLine, HeadlessRunWritesAScreenshotOfTheLastFrame) {
    TempDir d;
    RunResult r =
        run("--headless --frames 600 --seed 1 --data-dir " + d / "data" + " --screenshot " + d / "s.png");
    ASSERT_EQ(r.exitCode, 0) << r.output;
    std::string png = slurp(d / "s.png");
    // This has to stop the test on an empty file, since substr(1, 3) throws when the text has no
    // position 1.
    ASSERT_GT(png.size(), 1000u);
    // A PNG file begins with the byte 0x89, and the three letters follow it.
    EXPECT_EQ(png.substr(1, 3), "PNG");
}

TEST(Automation, BadScriptLinesStopTheRunWithTheirLineNumber) {
    TempDir d;
    struct Case {
        const char* script;
        const char* expect;
    } cases[] = {
        {"wait 2f\nfly away\n", ":2: unknown command 'fly'"},
        {"# comment\n\nwait 3x\n", ":3: wait: unit must be"},
        {"drag 1 2 3 4 0\n", ":1: drag: frames"},
        {"wait 1f\ntap no/such/object\n", ":2: tap: no active object matches 'no/such/object'"},
        // Numbers that never end a wait or reach the renderer as NaN or infinity.
        {"wait infs\n", ":1: wait: seconds must be a number from 0 to 1000000"},
        {"wait 1e99s\n", ":1: wait: seconds"},
        {"wait nans\n", ":1: wait: seconds"},
        {"wait 99999999999999999999999f\n", ":1: wait: frames must be a whole number from 0 to 100000000"},
        {"tap-at nan nan\n", ":1: tap-at: x and y must each be a number from -10000 to 10000"},
        {"tap-at 1e308 1e308\n", ":1: tap-at: x and y"},
        {"tap-at 10 inf\n", ":1: tap-at: x and y"},
        {"drag 0 0 nan 0 5\n", ":1: drag: coordinate 'nan'"},
        {"drag 0 0 5 5 9999999999\n", ":1: drag: frames must be a whole number from 1 to 100000"},
        {"wheel nan\n", ":1: wheel takes one number from -100 to 100"},
        {"wheel 1e308\n", ":1: wheel takes one number"},
        {"key notakey\n", ":1: key: no key is named 'notakey'"},
        // A file asked for and not written stops the run too.
        {"snapshot /no/such/folder/s.json\n", ":1: cannot write the snapshot /no/such/folder/s.json"},
        {"wait 2f\nscreenshot /no/such/folder/s.png\n", ":2: cannot write the screenshot"},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.script);
        writeFile(d / "s.txt", c.script);
        // The frame limit keeps a case from running on if its bad line were ever accepted.
        RunResult r = run("--headless --frames 100 --data-dir " + d / "data" + " --script " + d / "s.txt");
        EXPECT_EQ(r.exitCode, 2);
        EXPECT_NE(r.output.find(c.expect), std::string::npos) << r.output;
    }
}

// A headless run without --data-dir plays in a temporary folder of its own and leaves the player's alone.
TEST(CommandLine, AHeadlessRunNeverTouchesThePlayersData) {
    TempDir d;
    // Every place where the program could keep a player's data or temporary files is moved into
    // the test's folder, so the run can neither find nor change the real ones.
    const std::string env =
        "HOME=" + d / "home" + " XDG_DATA_HOME=" + d / "xdg" + " TMPDIR=" + d / "tmp" + " ";
    // Only the temporary folder is made beforehand. home and xdg are left out on purpose: if
    // either exists afterwards, the run wrote there.
    fs::create_directories(d / "tmp");
    RunResult r = run("--headless --frames 30", env);
    ASSERT_EQ(r.exitCode, 0) << r.output;
    EXPECT_FALSE(fs::exists(d / "home"));
    EXPECT_FALSE(fs::exists(d / "xdg"));
    // The rest of the folder's name is left open; the check needs only its place and its
    // beginning.
    EXPECT_NE(r.output.find("data directory: " + d / "tmp/wrenchworks-"), std::string::npos) << r.output;
    EXPECT_TRUE(fs::is_empty(d / "tmp"));  // removed when the run is over
    RunResult help = run("--help");
    EXPECT_NE(help.output.find("fresh temporary folder"), std::string::npos);
}

TEST(CommandLine, AScreenshotThatCannotBeWrittenExitsWithCodeTwo) {
    TempDir d;
    RunResult r =
        run("--headless --frames 5 --data-dir " + d / "data" + " --screenshot /no/such/folder/s.png");
    // The flag is well formed here and the frames can be played, yet a picture that was asked for
    // and not written gives the same code as a bad flag.
    EXPECT_EQ(r.exitCode, 2);
    EXPECT_NE(r.output.find("--screenshot: cannot write /no/such/folder/s.png"), std::string::npos)
        << r.output;
}

// "tap?" lets a script play like a player: it taps what is there and passes over what is not.
TEST(Automation, TapIfActiveTapsAnActiveObjectAndPassesOverAMissingOne) {
    TempDir d;
    // The first tap? names an object that does not exist; the run has to pass over it and still
    // reach the second one, the snapshot and a normal exit.
    writeFile(d / "s.txt", "wait 30f\ntap? no/such/object\ntap? settingButton\nwait 0.5s\nsnapshot " +
                               d / "snap.json" + "\nkey Escape\nquit\n");
    RunResult r = run("--headless --seed 1 --data-dir " + d / "data" + " --script " + d / "s.txt");
    ASSERT_EQ(r.exitCode, 0) << r.output;
    // The same seed and the same waits without the taps, in a folder of its own, so both snapshots
    // are taken at the same moment of the game and differ only by what the tap did.
    writeFile(d / "plain.txt", "wait 30f\nwait 0.5s\nsnapshot " + d / "plain.json" + "\nquit\n");
    ASSERT_EQ(run("--headless --seed 1 --data-dir " + d / "data2" + " --script " + d / "plain.txt").exitCode,
              0);
    // The tap reached the button: the snapshots differ where the untapped run's does not move.
    EXPECT_NE(readJson(d / "snap.json")["objects"], readJson(d / "plain.json")["objects"]);
}

// The start-up dependency check runs on a thread; headless runs take its result at a fixed frame, so the
// analytics files of two runs match byte for byte.
TEST(CommandLine, OneSeedGivesByteIdenticalAnalyticsFiles) {
    TempDir d;
    for (const char* run_ : {"a", "b"}) {
        // The seed fixes the random draws and --now the clock; with the real time, stamps in the
        // files could differ between the two runs.
        RunResult r = run("--headless --frames 40 --seed 3 --now 2026-12-22T10:00:00 --data-dir " + d / run_);
        ASSERT_EQ(r.exitCode, 0) << r.output;
    }
    for (const char* f : {"analytics_general.jsonl", "analytics_stats.jsonl", "analytics_attribution.jsonl",
                          "analytics_social.jsonl"}) {
        SCOPED_TRACE(f);
        const std::string a = slurp(d / ("a/" + std::string(f)));
        // Two missing files would both read as empty and compare equal, so each must first be seen
        // to hold the opening event.
        EXPECT_NE(a.find("open_this_game"), std::string::npos);
        EXPECT_EQ(a, slurp(d / ("b/" + std::string(f))));
    }
}

// The script mixes a tap, a drag, the wheel and a key, so that input as well as the game itself
// has to repeat exactly.
TEST(Automation, OneScriptWithOneSeedGivesIdenticalSnapshots) {
    TempDir d;
    writeFile(d / "s.txt",
              "wait 30f\ntap-at 360 640\nwait 0.5s\ndrag 100 900 500 700 10\nwheel 1\nkey space\nwait 20f\n"
              "snapshot " +
                  d / "snap.json" + "\nscreenshot " + d / "shot.png" + "\nquit\n");
    std::string first;
    for (int i = 0; i < 2; ++i) {
        // The second round must start from a new game as the first did, not from the save that the
        // first one left.
        fs::remove_all(d / "data");
        RunResult r = run("--headless --seed 5 --data-dir " + d / "data" + " --script " + d / "s.txt");
        ASSERT_EQ(r.exitCode, 0) << r.output;
        std::string snap = slurp(d / "snap.json");
        ASSERT_FALSE(snap.empty());
        EXPECT_NE(snap.find("\"objects\""), std::string::npos);
        if (i == 0)
            first = snap;
        else
            EXPECT_EQ(snap, first);
    }
    // The picture only has to exist; its pixels are not compared between the rounds.
    EXPECT_TRUE(fs::exists(d / "shot.png"));
}

TEST(SaveFile, ANewGameRunThenQuitWritesTheStartStateInKeyOrder) {
    TempDir d;
    // 2026-12-22 10:00:00 in UTC is 1797933600 seconds after the epoch.
    RunResult r = run("--headless --frames 60 --seed 1 --now 2026-12-22T10:00:00 --data-dir " + d / "data");
    ASSERT_EQ(r.exitCode, 0) << r.output;
    std::string info = slurp(d / "data/info");
    ASSERT_FALSE(info.empty());
    EXPECT_EQ(info.back(), '\n');
    // The save is one compact line: no spaces, tabs or carriage returns anywhere, and a newline at
    // the end.
    EXPECT_EQ(info.find_first_of(" \t\r"), std::string::npos);
    const char* keys[] = {"senceLevel",
                          "currentExp",
                          "currentLevel",
                          "currenPriceLevel",
                          "speedLevel",
                          "equipLevel",
                          "lineUpCount",
                          "EquipConut",
                          "currentMoney",
                          "currentDiamond",
                          "CarLevelInfo",
                          "queueUpLevel",
                          "car_frequencyLevel",
                          "gifts_extra_priceLevel",
                          "store_speed_extraLevel",
                          "wc_speed_extraLevel",
                          "managerLevel",
                          "isFirstLoad",
                          "TodayIsRolling",
                          "isPraised",
                          "MachineLevels",
                          "lastQuitTime",
                          "LastFetchFreeDiamondTime",
                          "guildIndex"};
    // Each search starts where the key before was found, so a key that is present but out of order
    // counts as missing. The quotes and the colon are part of the search, which keeps a key from
    // matching inside a longer name.
    size_t at = 0;
    for (const char* k : keys) {
        size_t pos = info.find("\"" + std::string(k) + "\":", at);
        ASSERT_NE(pos, std::string::npos) << k;
        at = pos;
    }
    // Coins are saved as a string and diamonds as a number, and a loader has to keep to that
    // difference.
    EXPECT_NE(info.find(R"("currentMoney":"0","currentDiamond":100,)"), std::string::npos) << info;
    EXPECT_NE(info.find(R"("MachineLevels":[1,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0])"),
              std::string::npos);
    // 15 is the length of the quoted key with its colon, so q is at the first digit; std::stol
    // stops at the comma after the number.
    size_t q = info.find("\"lastQuitTime\":") + 15;
    long stamp = std::stol(info.substr(q));
    // The clock starts at --now and moves on with the game, so a run of 60 frames must quit in
    // that second or at most two later.
    EXPECT_GE(stamp, 1797933600L);
    EXPECT_LE(stamp, 1797933600L + 2);
}

}  // namespace
