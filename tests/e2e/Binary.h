#pragma once
// Running the game binary from end-to-end tests: a run with its exit code and output, files read back, and
// a temporary folder per test.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>

namespace e2e {

namespace fs = std::filesystem;

struct RunResult {
    int exitCode = -1;
    std::string output;
};

// Runs build/wrenchworks with the arguments, headless-friendly drivers and the zone fixed to UTC; env
// ("NAME=value ...") comes after those, so it can replace them.
inline RunResult run(const std::string& args, const std::string& env = "") {
    std::string cmd = "TZ=UTC SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy " + env + " " +
                      std::string(WW_BINARY_DIR) + "/wrenchworks " + args + " 2>&1";
    RunResult r;
    FILE* p = popen(cmd.c_str(), "r");
    if (!p) return r;
    char buf[4096];
    while (size_t n = fread(buf, 1, sizeof buf, p)) r.output.append(buf, n);
    int status = pclose(p);
    r.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return r;
}

// The saved guide step of a player who has been through the first-run guide. Saves made up for other
// tests carry it, so the guide does not cover what they tap.
inline constexpr int kGuideFinished = 8;

inline std::string slurp(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

inline nlohmann::json readJson(const fs::path& p) {
    nlohmann::json j = nlohmann::json::parse(slurp(p), nullptr, false);
    EXPECT_FALSE(j.is_discarded()) << p;
    return j;
}

inline void writeFile(const std::string& file, const std::string& text) {
    std::ofstream(file) << text;
}

// Starts a data folder with the save of a new player who has been through the first-run guide (a game run
// for ten frames, its guide step set to finished), for tests that tap the main screen of a new game.
inline void startPastTheGuide(const std::string& dataDir) {
    RunResult first = run("--headless --frames 10 --seed 1 --data-dir " + dataDir);
    ASSERT_EQ(first.exitCode, 0) << first.output;
    nlohmann::json save = readJson(fs::path(dataDir) / "info");
    save["guildIndex"] = kGuideFinished;
    fs::remove(fs::path(dataDir) / "info.bak");
    std::ofstream(fs::path(dataDir) / "info", std::ios::trunc) << save.dump() << '\n';
}

// A fresh folder named after the running test, removed afterwards.
struct TempDir {
    fs::path path;
    TempDir() {
        auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        path = fs::temp_directory_path() /
               ("ww-e2e-" + std::to_string(::getpid()) + "-" + info->test_suite_name() + "-" + info->name());
        fs::remove_all(path);
        fs::create_directories(path);
    }
    ~TempDir() { fs::remove_all(path); }
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;
    std::string operator/(const std::string& f) const { return (path / f).string(); }
};

}  // namespace e2e
