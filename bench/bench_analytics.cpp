// What reporting costs the frame: one event with seven parameters through the sender into all four
// file sinks (formatting on the caller's thread, the write on each file's own thread), and a button
// click's effect play.
#include <benchmark/benchmark.h>

#include <filesystem>

#include "analytics/SLStatisticalManager.h"
#include "audio/SoundsManger.h"
#include "core/GameManager.h"
#include "engine/Scene.h"
#include "tests/engine/TestPlatform.h"

namespace {

void BM_AddStatisticalToFileSinks(benchmark::State& state) {
    test::EngineFixture f;
    auto* gm = f.scene().CreateObject("GameManager")->AddComponent<GameManager>();
    gm->currentMoney = *BigInt::parse("12345678901234567890");
    auto* sm = f.scene().CreateObject("SLStatisticalManager")->AddComponent<SLStatisticalManager>();
    sm->isStatsServiceAvailable = true;
    sm->isSocialServiceAvailable = true;
    for (auto _ : state) sm->AddStatistical(StatisticalType::upgrade_Car_1);
    svc::FlushFileAnalytics(sm->Services());
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_AddStatisticalToFileSinks);

void BM_PlainClickSound(benchmark::State& state) {
    eng::EngineConfig c;
    c.assetRoots = {(std::filesystem::path(__FILE__).parent_path().parent_path() / "assets").string()};
    test::EngineFixture f(c);
    SoundsManger* sm = nullptr;
    {
        eng::Scene::BuildScope scope(f.scene());
        sm = f.scene().CreateObject("SoundsManger")->AddComponent<SoundsManger>();
        sm->mSource = SoundsManger::LoadGameClips(f.engine.audio());
    }
    for (auto _ : state) sm->PlaySound(AudioSourceType::Clicked_Sound, false);
}
BENCHMARK(BM_PlainClickSound);

}  // namespace

BENCHMARK_MAIN();
