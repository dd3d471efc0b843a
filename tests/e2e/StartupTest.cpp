// Start-up in a window (SDL's dummy video driver): the splash, the main scene built behind it, and the
// probe the start-up measurement reads.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "tests/e2e/Binary.h"

namespace {

using namespace e2e;
namespace fs = std::filesystem;

double field(const std::string& output, const std::string& line, const std::string& key) {
    size_t at = output.find(line + " ");
    if (at == std::string::npos) return -1;
    size_t k = output.find(key + "=", at);
    if (k == std::string::npos) return -1;
    return std::stod(output.substr(k + key.size() + 1));
}

TEST(StartUp, TheProbeReportsTheSplashAndTheFloorsFirstFramesAndQuits) {
    TempDir d;
    RunResult r = run("--window 540x960 --startup-probe --data-dir " + d / "data");
    ASSERT_EQ(r.exitCode, 0) << r.output;
    const double splash = field(r.output, "first-splash-frame", "monotonic_s");
    const double floor = field(r.output, "first-floor-frame", "monotonic_s");
    ASSERT_GT(splash, 0) << r.output;
    ASSERT_GT(floor, splash) << r.output;
    EXPECT_GT(floor - splash, 0.9);  // the splash's second, in real time
    EXPECT_GT(field(r.output, "first-floor-frame", "cpu_s"), field(r.output, "first-splash-frame", "cpu_s"));
    EXPECT_GT(field(r.output, "first-floor-frame", "rss_kib"), 0);
    EXPECT_TRUE(fs::exists(d / "data/info"));  // a normal quit, with its save
    // Once the floor is ready behind it, the still splash waits out its second instead of counting it
    // down sixty frames a second (which would take at least 54 frames over the 0.9 s above). The
    // pictures load in slices of a frame's time, so a busy machine takes more frames to get ready: the
    // bound leaves room for that.
    const double frames = field(r.output, "startup-frames", "frames");
    EXPECT_GT(frames, 1) << r.output;
    EXPECT_LT(frames, 48) << r.output;

    // The pictures were kept: the next start reads every one of them back.
    fs::remove(d / "data/info");
    EXPECT_GT(std::distance(fs::directory_iterator(d / "data/sprite-cache"), fs::directory_iterator()), 10);
    RunResult again = run("--window 540x960 --startup-probe --data-dir " + d / "data");
    ASSERT_EQ(again.exitCode, 0) << again.output;
    // "picture cache: N read back, M drawn"
    const std::string tag = "picture cache: ";
    const size_t at = again.output.find(tag);
    ASSERT_NE(at, std::string::npos) << again.output;
    size_t used = 0;
    const std::string counts = again.output.substr(at + tag.size());
    const int readBack = std::stoi(counts, &used);
    ASSERT_EQ(counts.compare(used, 12, " read back, "), 0) << again.output;
    const int drawn = std::stoi(counts.substr(used + 12));
    EXPECT_GT(readBack, 10);
    EXPECT_EQ(drawn, 0);
}

TEST(StartUp, TheSplashHeldStillIsStillTheSplashWhenLookedAtAndTheFloorFollows) {
    TempDir d;
    writeFile(d / "s.txt", "wait 0.5s\nscreenshot " + d / "splash.png" + "\nwait 1s\nscreenshot " +
                               d / "floor.png" + "\nsnapshot " + d / "floor.json" + "\nquit\n");
    RunResult r = run("--window 540x960 --data-dir " + d / "data" + " --script " + d / "s.txt");
    ASSERT_EQ(r.exitCode, 0) << r.output;
    const std::string splash = slurp(d / "splash.png"), floor = slurp(d / "floor.png");
    EXPECT_GT(splash.size(), 10000u);  // a picture, not an empty frame
    EXPECT_GT(floor.size(), 10000u);
    EXPECT_NE(splash, floor);
    EXPECT_TRUE(readJson(d / "floor.json").contains("machines"));
}

// Quitting while the splash shows throws the main scene built behind it away unwoken: nothing of the game
// ran, so nothing is saved.
TEST(StartUp, QuittingDuringTheSplashRunsNothingOfTheMainScene) {
    TempDir d;
    RunResult r = run("--window 540x960 --frames 5 --data-dir " + d / "data");
    ASSERT_EQ(r.exitCode, 0) << r.output;
    EXPECT_FALSE(fs::exists(d / "data/info"));
    EXPECT_EQ(r.output.find("start-up: the outside services"), std::string::npos) << r.output;
    EXPECT_EQ(r.output.find(" Hz, "), std::string::npos) << "the sound opens with the floor: " << r.output;
}

// The sound device opens once the floor is on screen, not before.
TEST(StartUp, TheSoundOpensWithTheFloor) {
    TempDir d;
    RunResult r = run("--window 540x960 --frames 100 --data-dir " + d / "data");
    ASSERT_EQ(r.exitCode, 0) << r.output;
    const size_t floor = r.output.find("start-up: the outside services");
    const size_t sound = r.output.find(" Hz, ");
    ASSERT_NE(sound, std::string::npos) << r.output;
    EXPECT_GT(sound, floor) << r.output;
}

#ifdef WW_LIBRARIES_LOADED_LATE
// The mixer, the picture loader and the text renderer, with the libraries they bring, are loaded by the
// game when first used, not with the program: pictures and text once the renderer is made, the mixer once
// the sound opens (a run that quits during the splash never loads it).
TEST(StartUp, TheLateLibrariesLoadWhenFirstUsed) {
    TempDir d;
    auto loadLine = [](const std::string& out, const std::string& library) -> std::string {
        const size_t at = out.find("file=" + library);
        return at == std::string::npos ? std::string() : out.substr(at, out.find('\n', at) - at);
    };
    RunResult splashOnly = run("--window 540x960 --frames 5 --data-dir " + d / "a", "LD_DEBUG=files");
    ASSERT_EQ(splashOnly.exitCode, 0) << splashOnly.output;
    EXPECT_NE(loadLine(splashOnly.output, "libSDL2-2.0"), "") << "LD_DEBUG is not reported";
    EXPECT_EQ(loadLine(splashOnly.output, "libSDL2_mixer"), "") << splashOnly.output;
    for (const char* library : {"libSDL2_image", "libSDL2_ttf"}) {
        SCOPED_TRACE(library);
        const std::string line = loadLine(splashOnly.output, library);
        EXPECT_NE(line.find("dynamically loaded"), std::string::npos) << line;
    }

    RunResult r = run("--window 540x960 --frames 100 --data-dir " + d / "b", "LD_DEBUG=files");
    ASSERT_EQ(r.exitCode, 0) << r.output;
    const size_t floor = r.output.find("start-up: the outside services");
    const size_t loaded = r.output.find("file=libSDL2_mixer");
    ASSERT_NE(floor, std::string::npos) << r.output;
    ASSERT_NE(loaded, std::string::npos) << r.output;
    EXPECT_GT(loaded, floor) << r.output;
    EXPECT_NE(loadLine(r.output, "libSDL2_mixer").find("dynamically loaded"), std::string::npos);
    EXPECT_NE(r.output.find(" Hz, ", loaded), std::string::npos) << r.output;
}
#endif

}  // namespace
