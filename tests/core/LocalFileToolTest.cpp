/*
 * Exercises the file layer under saves in real temporary directories: replacing a file while
 * keeping a backup, reading lines back, clearing leftovers, setting a file aside, and surviving
 * failing calls and a killed process. The tests go through one shared tool; while an OpsScope
 * lives, that tool's file calls go to a FaultyOps, which logs its steps and can fail the one at a
 * chosen index. Results are then read straight from disk with the savetest helpers, not through
 * the tool, so a fault in its own reading cannot hide a bad write.
 */
#include "core/LocalFileTool.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <random>
#include <set>

#include "core/SaveFile.h"
#include "tests/core/SaveTestSupport.h"
#include "tests/support/LogGuard.h"

// Defined in SaveFileTest.cpp, so both test files must be linked together. The declaration stays
// outside the unnamed namespace, where it would name a different, undefined function.
std::string DistinctSaveText();

namespace {

using savetest::FaultyOps;
using savetest::OpsScope;
using savetest::readFile;
using savetest::TempDir;

// OpsScope changes this same instance, so swapped file calls also reach whatever a test calls
// through here.
LocalFileTool& tool() {
    return *LocalFileTool::instance();
}

TEST(LocalFileTool, CoverWriteCacheReplacesTheWholeFileAndKeepsTheOldOneAsBackup) {
    TempDir dir;
    // The old content is longer than the new, so writing in place without truncating would leave
    // its tail behind and fail the exact comparison.
    savetest::writeFile(dir / "info", "a much longer old content that must not leak into the new file\n");
    ASSERT_TRUE(tool().CoverWriteCache(dir.str(), "info", "{\"a\":1}"));
    EXPECT_EQ(readFile(dir / "info"), "{\"a\":1}\n");
    EXPECT_EQ(readFile(dir / "info.bak"), "a much longer old content that must not leak into the new file\n");
    // The backup goes back one save only: after this call it holds the {"a":1} text and the long
    // first content is gone.
    ASSERT_TRUE(tool().CoverWriteCache(dir.str(), "info", "{\"a\":2}"));
    EXPECT_EQ(readFile(dir / "info"), "{\"a\":2}\n");
    EXPECT_EQ(readFile(dir / "info.bak"), "{\"a\":1}\n");
    EXPECT_FALSE(dir.anyStartingWith("info.tmp-"));
    auto perms = std::filesystem::status(dir / "info").permissions();
    // The mask covers the read, write and execute bits of owner, group and others, so the file
    // must be exactly 0600.
    EXPECT_EQ(perms & std::filesystem::perms::all,
              std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
}

TEST(LocalFileTool, OperationsOfTheFileLayer) {
    TempDir dir;
    // A missing file gives an empty optional, which a caller can tell from a file without lines.
    EXPECT_FALSE(tool().LoadFile(dir.str(), "info").has_value());
    EXPECT_FALSE(tool().LoadFileToHash(dir.str(), "info").has_value());
    ASSERT_TRUE(tool().CreateFile(dir.str(), "info", "{\"a\":"));
    // CreateFile appends a line and its newline instead of replacing. The JSON is now split over
    // two lines, so LoadFileToHash has to join them again before it can parse "a" as 5.
    ASSERT_TRUE(tool().CreateFile(dir.str(), "info", "5}"));
    EXPECT_EQ(readFile(dir / "info"), "{\"a\":\n5}\n");
    EXPECT_EQ(*tool().LoadFile(dir.str(), "info"), (std::vector<std::string>{"{\"a\":", "5}"}));
    auto table = tool().LoadFileToHash(dir.str(), "info");
    ASSERT_TRUE(table.has_value());
    EXPECT_EQ((*table)["a"], 5);
    // The doubled slash is part of the path as built; the failure test below finds its commit step
    // by the ending "//info".
    EXPECT_EQ(LocalFileTool::FilePath("/data", "info"), "/data//info");
    EXPECT_TRUE(tool().DeleteFile(dir.str(), "info"));
    EXPECT_FALSE(std::filesystem::exists(dir / "info"));
}

TEST(LocalFileTool, StaleTemporariesAreRemovedAndOtherFilesKept) {
    TempDir dir;
    savetest::writeFile(dir / "info.tmp-77-1", "{}");
    savetest::writeFile(dir / "info.tmp-77-2", "");
    savetest::writeFile(dir / "info", "x");
    savetest::writeFile(dir / "info.bak", "y");
    savetest::writeFile(dir / "prefs.json", "z");
    // Both the filled and the empty temporary count. info.bak shares the start "info." but lacks
    // "tmp-", so it stays.
    EXPECT_EQ(tool().RemoveStaleTemporaries(dir.str(), "info"), 2);
    std::set<std::string> left;
    // Directory order is unspecified, hence the comparison as a set.
    for (auto& n : dir.names()) left.insert(n);
    EXPECT_EQ(left, (std::set<std::string>{"info", "info.bak", "prefs.json"}));
}

TEST(LocalFileTool, KeepAsideNeverReusesATakenName) {
    TempDir dir;
    savetest::writeFile(dir / "info", "first");
    EXPECT_EQ(tool().KeepAside(dir.str(), "info", "damaged-9"), "info.damaged-9");
    savetest::writeFile(dir / "info", "second");
    EXPECT_EQ(tool().KeepAside(dir.str(), "info", "damaged-9"), "info.damaged-9-1");
    EXPECT_EQ(readFile(dir / "info.damaged-9"), "first");
    EXPECT_EQ(readFile(dir / "info.damaged-9-1"), "second");
    EXPECT_FALSE(std::filesystem::exists(dir / "info"));

    // Declared before the scope so that it is destroyed after it: the tool keeps a pointer to it
    // until the scope ends.
    FaultyOps noLinks;
    noLinks.linksUnsupported = true;
    OpsScope scope(noLinks);
    savetest::writeFile(dir / "info", "third");
    // With link() refused, the fallback must still look for a free name; damaged-9 and damaged-9-1
    // are taken, which leaves -2.
    EXPECT_EQ(tool().KeepAside(dir.str(), "info", "damaged-9"), "info.damaged-9-2");
    EXPECT_EQ(readFile(dir / "info.damaged-9-2"), "third");
}

// Every call of a save that can meet a full disk fails once in turn, with and without hard links.
TEST(LocalFileTool, AFailureAtAnyStepKeepsTheOldFileAndReportsFailure) {
    testlog::ExpectError("save: cannot ");  // every step fails in turn
    for (bool links : {true, false}) {
        // A dry run counts the steps.
        std::vector<FaultyOps::Call> steps;
        {
            TempDir dir;
            savetest::writeFile(dir / "info", "old\n");
            FaultyOps probe;
            probe.linksUnsupported = !links;
            OpsScope scope(probe);
            // failAt is -1 and failOp is empty, so nothing fails and calls lists a whole good
            // save. Its indices are reused as failAt below. A refused link is not logged, so the
            // two modes are counted separately.
            ASSERT_TRUE(tool().CoverWriteCache(dir.str(), "info", "new"));
            steps = probe.calls;
        }
        ASSERT_GE(steps.size(), 6u);
        std::size_t commit = 0;  // the rename that puts the new content in place
        // rename is logged with its target. The last six characters of "dir//info.bak" are
        // "fo.bak", so the backup does not match. The size test keeps the subtraction from
        // wrapping.
        for (std::size_t i = 0; i < steps.size(); ++i)
            if (steps[i].op == "rename" && steps[i].path.size() >= 6 &&
                steps[i].path.compare(steps[i].path.size() - 6, 6, "//info") == 0)
                commit = i;
        // 0 also stands for "no such rename found"; a real commit comes after the steps that write
        // the temporary.
        ASSERT_GT(commit, 0u);

        for (std::size_t i = 0; i < steps.size(); ++i) {
            SCOPED_TRACE(std::string(links ? "links, " : "copies, ") + "step " + std::to_string(i) + " " +
                         steps[i].op + " " + steps[i].path);
            TempDir dir;
            savetest::writeFile(dir / "info", "old\n");
            // An older backup is present here, so its content tells whether the failing save had
            // already replaced it.
            savetest::writeFile(dir / "info.bak", "older\n");
            FaultyOps faulty;
            faulty.linksUnsupported = !links;
            // FaultyOps compares failAt with the number of calls logged so far, so exactly step i
            // fails and later calls, such as those of the clean-up, go through.
            faulty.failAt = static_cast<int>(i);
            {
                OpsScope scope(faulty);
                EXPECT_FALSE(tool().CoverWriteCache(dir.str(), "info", "new"));
            }
            EXPECT_FALSE(dir.anyStartingWith("info.tmp-"));
            // The failing commit rename itself belongs here, because a rename that fails replaces
            // nothing.
            if (i <= commit) {
                EXPECT_EQ(readFile(dir / "info"), "old\n");
                auto bak = readFile(dir / "info.bak");
                // The backup may be made before the failing step or not yet, so both contents are
                // right. A vanished backup reads as an empty optional and matches neither.
                EXPECT_TRUE(bak == "older\n" || bak == "old\n");
            } else {
                // Only the directory flush is left: the content is in place, the old one is the backup.
                EXPECT_EQ(readFile(dir / "info"), "new\n");
                EXPECT_EQ(readFile(dir / "info.bak"), "old\n");
            }
        }
    }
}

TEST(LocalFileTool, FirstSaveIntoAnEmptyDirectoryNeedsNoBackup) {
    TempDir dir;
    ASSERT_TRUE(tool().CoverWriteCache(dir.str(), "info", "first"));
    EXPECT_EQ(readFile(dir / "info"), "first\n");
    EXPECT_FALSE(std::filesystem::exists(dir / "info.bak"));
}

TEST(LocalFileTool, SavingIntoAMissingDirectoryFails) {
    testlog::ExpectError("save: cannot create /tmp/ww-state-");
    TempDir dir;
    // The save has to report failure and not create the directory itself.
    EXPECT_FALSE(tool().CoverWriteCache((dir / "nowhere").string(), "info", "x"));
}

// A child process saves in a tight loop; killing it at any moment leaves a complete, sound save.
TEST(LocalFileTool, KilledMidSaveAlwaysLeavesASoundFile) {
    TempDir dir;
    const std::string base = DistinctSaveText();
    ASSERT_TRUE(tool().CoverWriteCache(dir.str(), "info", base));

    std::mt19937 rng(20240607);
    std::set<std::string> seenMoney;
    int kills = 0;
    for (int round = 0; round < 220; ++round) {
        // Each child counts from its own number; with a common start the rounds would save the
        // same amounts and seenMoney would stay small.
        const unsigned start = static_cast<unsigned>(rng());
        int ready[2];
        // Carries one byte from the child once its first save has returned.
        ASSERT_EQ(::pipe(ready), 0);
        pid_t pid = ::fork();
        ASSERT_GE(pid, 0);
        if (pid == 0) {
            ::close(ready[0]);
            SaveData d = *ParseSaveText(base).data;
            // The loop has no exit: only SIGKILL ends the child, so it never runs the TempDir
            // destructor, which would delete the directory the parent still checks.
            for (unsigned i = start;; ++i) {
                d.currentMoney = BigInt(i) * BigInt(1000000007);
                d.TodayIsRolling = std::string(i % 200, 'r');  // the length changes too
                d.lastQuitTime = static_cast<int32_t>(i % 100000);
                tool().CoverWriteCache(dir.str(), "info", SerializeSave(d));
                if (i == start) {
                    // The parent's clock starts once one save is through, however slow the disk.
                    (void)!::write(ready[1], "s", 1);
                    ::close(ready[1]);
                }
            }
        }
        ::close(ready[1]);
        char byte = 0;
        // Blocks until the first save is through. The parent has closed its own write end, so a
        // child that dies early gives 0 here instead of a hang.
        ASSERT_EQ(::read(ready[0], &byte, 1), 1);
        ::close(ready[0]);
        ::usleep(static_cast<useconds_t>(rng() % 3000));
        // After a pause of 0 to 2999 microseconds the kill lands at a different point of the save
        // loop from round to round.
        ASSERT_EQ(::kill(pid, SIGKILL), 0);
        int status = 0;
        // The child must be gone before the files are read, or a last save could still change
        // them.
        ASSERT_EQ(::waitpid(pid, &status, 0), pid);
        ASSERT_TRUE(WIFSIGNALED(status));
        ++kills;

        auto text = readFile(dir / "info");
        ASSERT_TRUE(text.has_value()) << "round " << round;
        ASSERT_FALSE(text->empty()) << "round " << round;
        SaveParseResult parsed = ParseSaveText(*text);
        ASSERT_TRUE(parsed.ok()) << "round " << round << ": " << parsed.error;
        // The newline is the last byte of a save, so a cut-off tail would show here.
        ASSERT_EQ(text->back(), '\n');
        seenMoney.insert(parsed.data->currentMoney.toString());
        if (auto bak = readFile(dir / "info.bak")) {
            EXPECT_TRUE(ParseSaveText(*bak).ok()) << "round " << round;
        }
        // A killed child cannot remove its own temporary; without this they would pile up over the
        // rounds.
        tool().RemoveStaleTemporaries(dir.str(), "info");
    }
    EXPECT_GE(kills, 200);
    EXPECT_GT(seenMoney.size(), 20u);  // the child really was saving
}

}  // namespace
