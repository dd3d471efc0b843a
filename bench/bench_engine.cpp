// Headless frames per second of the engine: an empty scene, and 1,000 objects each with a component
// and a running routine.
#include <benchmark/benchmark.h>

#include "engine/Engine.h"
#include "engine/Scene.h"
#include "platform/headless/HeadlessPlatform.h"

namespace {

struct Spinner : eng::Component {
    float angle = 0;
    int ticks = 0;
    // Scaled by the frame's time step, so the angle grows by 90 a second whatever the frame rate:
    // a step of 1/60 s adds 1.5.
    void Update() override { angle += 90.0f * engine().time().deltaTime; }
    eng::Routine Tick() {
        // Never finishes; the co_await is what hands control back, and without it the first resume
        // would loop forever.
        for (;;) {
            ++ticks;
            co_await eng::NextFrame{};
        }
    }
    void Start() override { StartCoroutine(Tick(), "Tick"); }
};

void runFrames(benchmark::State& state, int objects) {
    // Declared before the engine, so it is destroyed after it.
    plat::HeadlessPlatform platform;
    eng::EngineConfig config;
    config.dataDir = "/tmp/ww-bench-engine";
    eng::Engine engine(platform, config);
    for (int i = 0; i < objects; ++i)
        engine.scene().CreateObject("o" + std::to_string(i))->AddComponent<Spinner>();
    // One untimed frame keeps first-frame work out of the measured loop.
    engine.Frame();
    for (auto _ : state) engine.Frame();
    state.SetItemsProcessed(state.iterations());
    // kIsRate divides the count by the measured seconds: 500 frames in 0.25 s read as 2,000.
    state.counters["fps"] = benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
}

void BM_EmptySceneFrame(benchmark::State& state) {
    runFrames(state, 0);
}
void BM_ThousandObjectsWithRoutinesFrame(benchmark::State& state) {
    runFrames(state, 1000);
}

BENCHMARK(BM_EmptySceneFrame);
BENCHMARK(BM_ThousandObjectsWithRoutinesFrame);

}  // namespace

BENCHMARK_MAIN();
