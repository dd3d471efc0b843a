// A window of another shape than the 720 x 1280 canvas, through the real program: the bands beside the
// canvas show the world, the bars' rounded ends reaching into them and the shades that cover the window;
// a panel parked off the canvas neither shows nor answers there.
#include <SDL.h>
#include <SDL_image.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <string>
#include <utility>
#include <vector>

#include "tests/e2e/Binary.h"

namespace {

using namespace e2e;

struct Rgb {
    int r = 0, g = 0, b = 0;
    int sum() const { return r + g + b; }
};

// Pixels of a screenshot the program wrote, at (x, y) from its top-left corner.
std::vector<Rgb> pixelsOf(const fs::path& png, const std::vector<std::pair<int, int>>& at) {
    std::vector<Rgb> out;
    SDL_Surface* loaded = IMG_Load(png.c_str());
    EXPECT_NE(loaded, nullptr) << png << ": " << SDL_GetError();
    if (!loaded) return std::vector<Rgb>(at.size());
    SDL_Surface* s = SDL_ConvertSurfaceFormat(loaded, SDL_PIXELFORMAT_RGB888, 0);
    SDL_FreeSurface(loaded);
    for (auto [x, y] : at) {
        const uint32_t p =
            *reinterpret_cast<const uint32_t*>(static_cast<const uint8_t*>(s->pixels) + y * s->pitch + x * 4);
        out.push_back({int((p >> 16) & 0xff), int((p >> 8) & 0xff), int(p & 0xff)});
    }
    SDL_FreeSurface(s);
    return out;
}

TEST(CanvasEdge, OnAWideWindowTheBarsEndsShowAndAWindowsShadeDimsTheWholeWindow) {
    TempDir d;
    startPastTheGuide(d / "data");
    writeFile(d / "s.txt", "wait 30f\nscreenshot " + d / "main.png" + "\ntap luckyWheelButton\nwait 60f\n" +
                               "screenshot " + d / "wheel.png" + "\nquit\n");
    RunResult r =
        run("--headless --seed 1 --window 1280x720 --data-dir " + d / "data" + " --script " + d / "s.txt");
    ASSERT_EQ(r.exitCode, 0) << r.output;
    // At 1280 x 720 the canvas spans x 437.5 to 842.5. The bars reach 11 px past it on each side; the
    // closed drawer waits at about (350, 176), left of it.
    const std::vector<std::pair<int, int>> barEnds{{432, 30}, {848, 30}, {432, 690}, {848, 690}};
    for (const Rgb& p : pixelsOf(d / "main.png", barEnds))
        EXPECT_GT(p.b, p.g) << "grass where a bar's end should be: " << p.r << "," << p.g << "," << p.b;
    const std::vector<std::pair<int, int>> beside{{2, 2}, {100, 360}, {350, 176}, {1180, 360}, {1277, 717}};
    const std::vector<Rgb> before = pixelsOf(d / "main.png", beside),
                           after = pixelsOf(d / "wheel.png", beside);
    for (size_t i = 0; i < beside.size(); ++i) {
        SCOPED_TRACE("at " + std::to_string(beside[i].first) + "," + std::to_string(beside[i].second));
        EXPECT_GT(before[i].g, before[i].b) << "the grass beside the canvas (not the closed drawer)";
        EXPECT_LT(after[i].sum() * 10, before[i].sum() * 6) << "not dimmed by the wheel's shade";
    }
}

TEST(CanvasEdge, OnAWideWindowTheGuideDimsTheWholeWindowAndATapBesideTheCanvasCountsAsAnywhere) {
    TempDir d;
    // At 2400 x 1080 the canvas spans x 896 to 1504; canvas point -940 lies at x 103, left of it.
    writeFile(d / "s.txt", "wait 1s\nscreenshot " + d / "gift.png" + "\ntap NextButton\nwait 2f\ntap mBtn\n" +
                               "wait 30f\nscreenshot " + d / "tap.png" + "\ntap-at -940 640\nwait 2f\n" +
                               "snapshot " + d / "after.json" + "\nquit\n");
    RunResult r =
        run("--headless --seed 1 --window 2400x1080 --data-dir " + d / "data" + " --script " + d / "s.txt");
    ASSERT_EQ(r.exitCode, 0) << r.output;
    const std::vector<std::pair<int, int>> beside{{103, 540}, {2300, 300}};
    // The gift is shown under the guide's mask; the step that asks for a tap anywhere shows no mask.
    const std::vector<Rgb> masked = pixelsOf(d / "gift.png", beside), clear = pixelsOf(d / "tap.png", beside);
    for (size_t i = 0; i < beside.size(); ++i)
        EXPECT_LT(masked[i].sum() * 10, clear[i].sum() * 6) << "beside the canvas at " << beside[i].first;
    // That tap, beside the canvas, ends the step as one on the canvas would.
    nlohmann::json g = readJson(d / "after.json")["game"];
    EXPECT_EQ(g["guildIndex"], 3);
    EXPECT_FALSE(g["isGuilding"].get<bool>());
}

TEST(CanvasEdge, TheClosedSettingsDrawerBesideTheCanvasNeitherShowsNorTogglesMusic) {
    TempDir d;
    // At 1280 x 720 the canvas is 405 wide in the middle. The closed drawer parks left of the canvas, its
    // music toggle at about (-228, 967) in canvas points; the click lands there, in the left band.
    std::ofstream(d / "s.txt") << "wait 30f\ntap-at -228 967\nwait 5f\ntap-at -228 967\nwait 5f\nquit\n";
    RunResult r =
        run("--headless --seed 1 --window 1280x720 --data-dir " + d / "data" + " --script " + d / "s.txt");
    ASSERT_EQ(r.exitCode, 0) << r.output;
    nlohmann::json prefs =
        fs::exists(d / "data/prefs.json") ? readJson(d / "data/prefs.json") : nlohmann::json();
    EXPECT_FALSE(prefs.contains("Music")) << prefs.dump();
    const std::string events = slurp(d / "data/analytics_general.jsonl");
    EXPECT_EQ(events.find("_music"), std::string::npos) << events;
}

// The splash's sky and road go on beside its 9:16 art to the window's edges: each row of the bands has the
// colour of the art's edge on that row, at the sky's top, low in the sky and on the road.
TEST(CanvasEdge, OnAWideWindowTheSplashsSkyAndRoadReachTheWindowsEdges) {
    TempDir d;
    for (const char* size : {"1920x1080", "2400x1080"}) {
        SCOPED_TRACE(size);
        RunResult r = run(std::string("--headless --frames 2 --window ") + size + " --data-dir " +
                          d / "data" + " --screenshot " + d / "splash.png");
        ASSERT_EQ(r.exitCode, 0) << r.output;
        const int width = std::stoi(size);
        const int artLeft = (width - 1080 * 9 / 16) / 2;
        for (int y : {4, 600, 960}) {
            SCOPED_TRACE(y);
            const std::vector<Rgb> p =
                pixelsOf(d / "splash.png", {{artLeft + 4, y}, {2, y}, {artLeft / 2, y}, {width - 3, y}});
            for (size_t i = 1; i < p.size(); ++i)
                EXPECT_LE(std::abs(p[i].r - p[0].r) + std::abs(p[i].g - p[0].g) + std::abs(p[i].b - p[0].b),
                          12)
                    << i << ": " << p[i].r << "," << p[i].g << "," << p[i].b << " beside " << p[0].r << ","
                    << p[0].g << "," << p[0].b;
        }
    }
}

// A wide window shows much of the grass round the station: it is one green, with no seams between parts of
// the ground (the textured grass and the plain grass beyond it).
TEST(CanvasEdge, OnAWideWindowTheGrassIsOneGreen) {
    TempDir d;
    startPastTheGuide(d / "data");
    writeFile(d / "s.txt", "wait 30f\nscreenshot " + d / "floor.png" + "\nquit\n");
    RunResult r =
        run("--headless --seed 1 --window 1920x1080 --data-dir " + d / "data" + " --script " + d / "s.txt");
    ASSERT_EQ(r.exitCode, 0) << r.output;
    // Grass in each quarter of the textured ground and beyond its edge, clear of trees and the station.
    const std::vector<std::pair<int, int>> grass{{100, 200},   {300, 500}, {1800, 500}, {1300, 900},
                                                 {1700, 1000}, {150, 900}, {1850, 100}};
    const std::vector<Rgb> p = pixelsOf(d / "floor.png", grass);
    for (size_t i = 1; i < p.size(); ++i)
        EXPECT_LE(std::abs(p[i].r - p[0].r) + std::abs(p[i].g - p[0].g) + std::abs(p[i].b - p[0].b), 3)
            << grass[i].first << "," << grass[i].second << ": " << p[i].r << "," << p[i].g << "," << p[i].b
            << " against " << p[0].r << "," << p[0].g << "," << p[0].b;
}

}  // namespace
