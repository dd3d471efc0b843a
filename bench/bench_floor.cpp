// The headless cost of one frame of a full service floor: all 24 stages built (level 3), a car in every
// stage and the queues filled, with and without drawing the world; and how a frame grows with the cars.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <memory>

#include <spdlog/spdlog.h>

#include "engine/Camera.h"
#include "engine/Engine.h"
#include "platform/headless/HeadlessPlatform.h"

#define WW_SOURCE_DIR_FROM_HERE std::filesystem::path(__FILE__).parent_path().parent_path()
#ifndef WW_SOURCE_DIR
#define WW_SOURCE_DIR ""
#endif
#ifndef WW_BINARY_DIR
#define WW_BINARY_DIR ""
#endif
#include "tests/floor/FloorRig.h"

namespace {

struct Floor {
    plat::HeadlessPlatform platform{540, 960};
    std::unique_ptr<eng::Engine> engine;
    eng::Camera* camera = nullptr;

    // queuedPerLine cars wait in every line behind the stage cars (0 to 4); withStageCars fills the stops.
    Floor(int queuedPerLine, bool withStageCars) {
        spdlog::set_level(spdlog::level::warn);
        eng::EngineConfig c = floortest::Config();
        c.assetRoots = {(WW_SOURCE_DIR_FROM_HERE / "assets").string()};
        c.fontFile.clear();
        c.dataDir = (std::filesystem::temp_directory_path() / "ww-bench-floor").string();
        engine = std::make_unique<eng::Engine>(platform, c);
        floortest::Build(*engine);
        floortest::SetLevels(3, 3, 3);
        if (withStageCars) floortest::FillStages(*engine);
        floortest::FillQueues(*engine, queuedPerLine);
        camera = eng::Camera::main(engine->scene());
        camera->setEnabled(false);
        for (int i = 0; i < 1500; ++i) engine->Frame();  // every queued car reaches its slot
        camera->setEnabled(true);
    }
};

void BM_FullFloorFrame(benchmark::State& state) {
    Floor floor(4, true);
    floor.camera->setEnabled(state.range(0) != 0);
    for (auto _ : state) floor.engine->Frame();
    state.counters["cars"] = double(floor.engine->scene().FindComponents<SLCarAnimation>().size());
    state.counters["objects"] = double(floor.engine->scene().objectCount());
    state.SetLabel(state.range(0) ? "drawn" : "not drawn");
}
BENCHMARK(BM_FullFloorFrame)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond);

// Cars: 0, then 24 in the stages, then 8 more per queue place.
void BM_FrameByCars(benchmark::State& state) {
    const int step = int(state.range(0));
    Floor floor(step > 0 ? step - 1 : 0, step > 0);
    floor.camera->setEnabled(state.range(1) != 0);
    for (auto _ : state) floor.engine->Frame();
    state.counters["cars"] = double(floor.engine->scene().FindComponents<SLCarAnimation>().size());
    state.SetLabel(state.range(1) ? "drawn" : "not drawn");
}
BENCHMARK(BM_FrameByCars)->ArgsProduct({{0, 1, 2, 3, 4, 5}, {0, 1}})->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
