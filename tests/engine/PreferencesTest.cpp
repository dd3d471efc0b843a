/*
 * Runs the preferences store and the atomic file writer beneath it against real files in a
 * temporary directory. Most cases follow one path: set values through a store, let a flush or the
 * end of the store's scope put them on disk, then check the file, the directory listing or a
 * second store on the same path. Failures are staged in two ways, by writing damaged text before a
 * store opens and by handing the writer a set of file operations with one call replaced. The
 * directory listing matters as much as the values, because it shows whether temporary or set-aside
 * files were left behind.
 */
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cerrno>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <limits>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <vector>

#include "engine/Engine.h"
#include "engine/Preferences.h"
#include "tests/engine/TestPlatform.h"
#include "tests/support/LogGuard.h"

namespace {

namespace fs = std::filesystem;

// Gives a test an empty directory of its own. The process id keeps test programs running side by
// side apart, and the counter separates tests within one process.
struct PrefsDir : ::testing::Test {
    fs::path dir;
    std::string file;
    void SetUp() override {
        static int n = 0;
        dir = fs::temp_directory_path() /
              ("ww-prefs-" + std::to_string(::getpid()) + "-" + std::to_string(++n));
        std::error_code ec;
        fs::remove_all(dir, ec);  // left by an earlier process with the same id
        fs::create_directories(dir);
        file = (dir / "prefs.json").string();
    }
    void TearDown() override {
        std::error_code ec;
        fs::remove_all(dir, ec);
    }
    std::string read(const fs::path& p) const {
        std::ifstream in(p, std::ios::binary);
        std::stringstream ss;
        ss << in.rdbuf();
        return ss.str();
    }
    void write(const fs::path& p, const std::string& text) const {
        // The unnamed stream closes at the end of the statement, so the text is in the file before
        // the next line opens it.
        std::ofstream(p, std::ios::binary) << text;
    }
    std::vector<std::string> names() const {
        std::vector<std::string> out;
        for (auto& e : fs::directory_iterator(dir)) out.push_back(e.path().filename().string());
        // Directory iteration has no fixed order; sorting lets tests compare whole lists and rely
        // on positions.
        std::sort(out.begin(), out.end());
        return out;
    }
};

TEST_F(PrefsDir, TypedValuesWithDefaultsSurviveARestart) {
    {
        eng::Preferences p(file);
        EXPECT_FALSE(p.HasKey("Music"));
        EXPECT_EQ(p.GetFloat("Music", 1.0f), 1.0f);
        EXPECT_EQ(p.GetInt("QiaoDaoCount"), 0);
        EXPECT_EQ(p.GetString("LastQiaoDaoTime"), "");
        p.Flush();
        EXPECT_FALSE(fs::exists(file));  // nothing is written until something changes

        p.SetFloat("Music", 0.3f);
        // A stored zero must stay distinct from a missing key, so it is read back below with a
        // default of 1.
        p.SetFloat("Sound", 0.0f);
        p.SetInt("Shake", 0);
        p.SetInt("QiaoDaoCount", 7);
        p.SetString("LastQiaoDaoTime", "3/14/2024");
        p.SetString("名前", "ünïcode");
        p.SetInt("gone", 5);
        p.DeleteKey("gone");
        // A key reads only with the type it was stored as.
        EXPECT_EQ(p.GetInt("Music", -1), -1);
        EXPECT_EQ(p.GetFloat("Shake", -1.0f), -1.0f);
        EXPECT_EQ(p.GetString("QiaoDaoCount", "x"), "x");
        p.SetInt("Shake", 1);
        p.SetInt("Shake", 0);
    }
    // The first store went out of scope without a Flush after its changes, so these values come
    // from what its closing wrote.
    eng::Preferences p(file);
    EXPECT_EQ(p.GetFloat("Music"), 0.3f);
    EXPECT_TRUE(p.HasKey("Sound"));
    EXPECT_EQ(p.GetFloat("Sound", 1.0f), 0.0f);
    EXPECT_EQ(p.GetInt("Shake", 1), 0);
    EXPECT_EQ(p.GetInt("QiaoDaoCount"), 7);
    EXPECT_EQ(p.GetString("LastQiaoDaoTime"), "3/14/2024");
    EXPECT_EQ(p.GetString("名前"), "ünïcode");
    EXPECT_FALSE(p.HasKey("gone"));
    // The stored type survives the restart too: Music is still a float, so the int read gives its
    // default, 4.
    EXPECT_EQ(p.GetInt("Music", 4), 4);

    auto j = nlohmann::json::parse(read(file));
    EXPECT_TRUE(j.is_object());
    EXPECT_EQ(j["QiaoDaoCount"], 7);
    struct stat st {};
    ASSERT_EQ(::stat(file.c_str(), &st), 0);
    // The mask drops the file type bits and leaves the permissions: read and write for the owner,
    // nothing for others.
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    EXPECT_EQ(names(), std::vector<std::string>{"prefs.json"});
}

TEST_F(PrefsDir, ValuesTheFileCannotHoldAreRefused) {
    testlog::ExpectError("preferences: refused a key that is not UTF-8 text");
    testlog::ExpectError("preferences: refused a value for \"Music\" that is not a finite number");
    testlog::ExpectError("preferences: refused a value for \"bad\" that is not UTF-8 text");
    eng::Preferences p(file);
    p.SetFloat("Music", 0.5f);
    // A refused value must leave the earlier one alone, so Music still reads 0.5 after both of
    // these calls.
    p.SetFloat("Music", std::nanf(""));
    p.SetFloat("Music", std::numeric_limits<float>::infinity());
    // 0xC3 opens a two-byte UTF-8 sequence, but 0x28 is no continuation byte. The 0xFF below
    // cannot occur in UTF-8 at all.
    p.SetString("bad", std::string("\xC3\x28", 2));
    p.SetString(std::string("\xFF", 1), "key");
    p.SetInt("big", std::numeric_limits<int>::min());
    p.Flush();
    EXPECT_EQ(p.GetFloat("Music"), 0.5f);
    EXPECT_FALSE(p.HasKey("bad"));
    // Opened while p is still alive, so it sees what Flush put on disk and not p's values in
    // memory.
    eng::Preferences again(file + "");
    EXPECT_EQ(again.GetFloat("Music"), 0.5f);
    EXPECT_EQ(again.GetInt("big"), std::numeric_limits<int>::min());
}

TEST_F(PrefsDir, ManyChangesEndWithTheLatestOnDisk) {
    {
        eng::Preferences p(file);
        for (int i = 0; i < 2000; ++i) p.SetInt("count", i);
        p.Flush();
        EXPECT_TRUE(p.lastWriteSucceeded());
        EXPECT_EQ(nlohmann::json::parse(read(file))["count"], 1999);
        p.SetInt("count", 5000);  // written by the closing flush
    }
    EXPECT_EQ(eng::Preferences(file).GetInt("count"), 5000);
}

TEST_F(PrefsDir, ADamagedFileIsKeptAsideAndTheStoreStartsEmpty) {
    testlog::ExpectError("preferences: /tmp/ww-prefs-");
    // In turn: empty, not JSON, cut short, not an object, values of types the store does not keep,
    // and numbers out of range. 3000000000 is past the 2147483647 of a 32-bit int, and 1e300 is
    // past the largest float, about 3.4e38.
    const std::string damaged[] = {
        "",
        "not json",
        "{\"Music\": 0.5",
        "[1, 2]",
        "{\"Shake\": true}",
        "{\"Shake\": null}",
        "{\"Music\": [0.5]}",
        "{\"Music\": {\"v\": 1}}",
        "{\"QiaoDaoCount\": 3000000000}",
        "{\"QiaoDaoCount\": -3000000000}",
        "{\"Music\": 1e300}",
    };
    for (const auto& text : damaged) {
        SCOPED_TRACE(text);
        // The file set aside by the previous case would otherwise be counted in this one.
        for (auto& e : fs::directory_iterator(dir)) fs::remove(e.path());
        write(file, text);
        {
            eng::Preferences p(file);
            EXPECT_FALSE(p.HasKey("Music"));
            EXPECT_FALSE(p.HasKey("Shake"));
            EXPECT_FALSE(p.HasKey("QiaoDaoCount"));
            EXPECT_TRUE(p.writable());
            // Without a change no new prefs.json would be written, and the list below would hold
            // just the damaged copy.
            p.SetInt("Shake", 1);
        }
        auto list = names();
        ASSERT_EQ(list.size(), 2u);
        // A name sorts before a longer one that starts with it, so the new file comes first and
        // the damaged copy second.
        EXPECT_EQ(list[0], "prefs.json");
        EXPECT_EQ(list[1].rfind("prefs.json.damaged-", 0), 0u);
        EXPECT_EQ(read(dir / list[1]), text);
        EXPECT_EQ(eng::Preferences(file).GetInt("Shake"), 1);
    }
}

TEST_F(PrefsDir, TwoDamagedFilesInOneSecondAreBothKept) {
    testlog::ExpectError("preferences: /tmp/ww-prefs-");
    write(file, "first");
    { eng::Preferences p(file); }
    write(file, "second");
    { eng::Preferences p(file); }
    // Neither store changed anything, so no new prefs.json adds to the two.
    EXPECT_EQ(names().size(), 2u);  // both set aside, neither over the other
}

TEST_F(PrefsDir, StaleTemporaryFilesAreRemovedAtStart) {
    write(file, "{\"Shake\": 0}");
    // Holds the opposite value, so a store that took it over prefs.json would not read 0.
    write(dir / "prefs.json.tmp-123-1", "{\"Shake\": 1");
    write(dir / "other.json.tmp-1-1", "not ours");
    eng::Preferences p(file);
    EXPECT_EQ(p.GetInt("Shake", 1), 0);
    EXPECT_EQ(names(), (std::vector<std::string>{"other.json.tmp-1-1", "prefs.json"}));
}

// Each step of the write failing in turn: the old file stays whole and no temporary file remains.
TEST_F(PrefsDir, AFailedWriteKeepsTheOldFile) {
    testlog::ExpectError("preferences: cannot write /tmp/ww-prefs-");
    const char* steps[] = {"open", "write", "short-write", "fsync", "close", "rename"};
    for (const char* step : steps) {
        SCOPED_TRACE(step);
        for (auto& e : fs::directory_iterator(dir)) fs::remove(e.path());
        { eng::Preferences(file).SetFloat("Music", 0.25f); }
        const std::string before = read(file);

        std::string s = step;
        eng::FileOps ops = eng::FileOps::posix();
        // A second, untouched set for the replacements to call; going through ops would make them
        // call themselves.
        auto real = eng::FileOps::posix();
        bool shortDone = false;
        if (s == "open")
            ops.open = [&](const char* p, int fl, mode_t m) {
                // The comma expression sets errno and returns -1, as a failing system call does.
                // Opens without O_CREAT still go through.
                if (fl & O_CREAT) return errno = ENOSPC, -1;
                return real.open(p, fl, m);
            };
        if (s == "write") ops.write = [](int, const void*, size_t) -> ssize_t { return errno = EIO, -1; };
        if (s == "short-write")  // a partial write, then the disk fills up
            ops.write = [&](int fd, const void* d, size_t n) -> ssize_t {
                if (shortDone) return errno = ENOSPC, -1;
                shortDone = true;
                // Of 20 bytes, 10 are written and 10 reported; the call for the rest then fails.
                return real.write(fd, d, n / 2);
            };
        if (s == "fsync") ops.fsync = [](int) { return errno = EIO, -1; };
        if (s == "close")
            ops.close = [&](int fd) {
                // Closes the descriptor for real so that it does not leak, then reports failure.
                real.close(fd);
                return errno = EIO, -1;
            };
        if (s == "rename") ops.rename = [](const char*, const char*) { return errno = EXDEV, -1; };
        {
            eng::Preferences p(file, ops);
            EXPECT_EQ(p.GetFloat("Music"), 0.25f);
            p.SetFloat("Music", 0.75f);
            p.Flush();
            EXPECT_FALSE(p.lastWriteSucceeded());
            EXPECT_EQ(p.GetFloat("Music"), 0.75f);  // the running game keeps the new value
            EXPECT_EQ(read(file), before);
            EXPECT_EQ(names(), std::vector<std::string>{"prefs.json"});
        }
        // Checked again once the store is gone, since its closing flush may try the write once
        // more.
        EXPECT_EQ(read(file), before);
        EXPECT_EQ(names(), std::vector<std::string>{"prefs.json"});
    }
}

TEST_F(PrefsDir, AtomicWriteNeverFollowsALinkAtTheTemporaryName) {
    // The write refuses a temporary file that already exists rather than writing through it.
    eng::FileOps ops = eng::FileOps::posix();
    std::string seen;
    auto real = eng::FileOps::posix();
    ops.open = [&](const char* p, int fl, mode_t m) {
        if (fl & O_CREAT) {
            seen = p;
            // The link points at a file that does not exist. An open that followed it would create
            // victim, which is checked for below.
            fs::create_symlink(dir / "victim", p);
        }
        return real.open(p, fl, m);
    };
    std::string why;
    EXPECT_FALSE(eng::WriteFileAtomically(file, "{}", ops, &why));
    EXPECT_NE(why.find("create"), std::string::npos);
    EXPECT_FALSE(fs::exists(dir / "victim"));
    // The temporary file sits beside its target, so the rename stays within one file system.
    EXPECT_EQ(fs::path(seen).parent_path(), dir);
}

// The save's use of the same write: a step before the rename may refuse it, and a directory that cannot be
// flushed fails the write when asked to (the new content is in place then, but not vouched for).
TEST_F(PrefsDir, ReplaceRunsItsStepBeforeTheRenameAndCanRequireTheDirectoryFlush) {
    write(file, "old");
    eng::AtomicWriteOptions refuse;
    bool ran = false;
    refuse.beforeReplace = [&] {
        ran = true;
        // The step runs while the old content is still in place; returning false abandons the
        // replacement.
        EXPECT_EQ(read(file), "old");
        return false;
    };
    eng::FileWriteFailure why;
    EXPECT_FALSE(eng::ReplaceFileAtomically(file, "new", eng::FileOps::posix(), refuse, &why));
    EXPECT_TRUE(ran);
    EXPECT_EQ(read(file), "old");
    EXPECT_EQ(names(), std::vector<std::string>{"prefs.json"});

    eng::FileOps noDirectoryFlush = eng::FileOps::posix();
    auto real = eng::FileOps::posix();
    noDirectoryFlush.open = [&](const char* p, int fl, mode_t m) {
        // Only opening the directory fails, so writing and renaming the file itself work as usual.
        if (fl & O_DIRECTORY) return errno = EACCES, -1;
        return real.open(p, fl, m);
    };
    for (bool required : {false, true}) {
        eng::AtomicWriteOptions options;
        options.requireDirectorySync = required;
        // Not required: the call succeeds and the file holds "a". Required: it reports failure,
        // yet the file already holds "b".
        EXPECT_EQ(eng::ReplaceFileAtomically(file, required ? "b" : "a", noDirectoryFlush, options, &why),
                  !required);
        EXPECT_EQ(read(file), required ? "b" : "a");
    }
    // Left by the last pass, the one that required the directory flush.
    EXPECT_EQ(std::string(why.step), "open directory");
    EXPECT_EQ(names(), std::vector<std::string>{"prefs.json"});
}

TEST(PreferencesInEngine, TheStoreLivesInTheDataDirectory) {
    std::string dataDir;
    {
        test::EngineFixture f;
        dataDir = f.engine.config().dataDir;
        f.engine.prefs().SetInt("Shake", 0);
        // Puts the file on disk while the engine is still running, so the check need not wait for
        // shutdown.
        f.engine.prefs().Flush();
        EXPECT_TRUE(fs::exists(fs::path(dataDir) / "prefs.json"));
    }
}

}  // namespace
