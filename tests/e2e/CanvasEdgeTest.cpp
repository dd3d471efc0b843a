// A window of another shape than the 720 x 1280 canvas, through the real program: the interface shows and
// answers only on the canvas; the bands beside it are the world's.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <string>

#include "tests/e2e/Binary.h"

namespace {

using namespace e2e;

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

}  // namespace
