// What a save costs the frame that asks for it, on this machine's disk with real flushes.
//
//   WrittenOnTheFrame   the frame builds the text and writes it crash-safely itself (two flushes), as the
//                       game did before saves had a thread of their own
//   HandedToTheWriter   the frame builds the text and hands it to the writer thread (the game now); the
//                       writer is idle when the save comes, as it is 30 s after the last one
//   HandedToABusyWriter the same while the writer is still flushing the save before (it is replaced)
//
// The time is the calling thread's, start to return (the disk's waits included), in milliseconds a save;
// "frame_ms" repeats it, "cpu_ms" is the calling thread's processor time, and "x_target" is frame_ms over
// the 1 ms a save may cost a frame.
#include <benchmark/benchmark.h>

#include <time.h>

#include <chrono>
#include <filesystem>
#include <memory>
#include <string>

#include <spdlog/spdlog.h>

#include "core/GameManager.h"
#include "core/LocalFileTool.h"
#include "core/SaveFile.h"
#include "engine/Engine.h"
#include "engine/Scene.h"
#include "numbers/BigInt.h"
#include "platform/headless/HeadlessPlatform.h"

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

constexpr double kTargetMs = 1.0;

double threadCpuSeconds() {
    timespec ts{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
    return double(ts.tv_sec) + double(ts.tv_nsec) * 1e-9;
}

// A game state of a station played for a while, saving into a folder on the disk (not a memory file
// system: the flushes are the point).
struct SaveRig {
    fs::path dir;
    plat::HeadlessPlatform platform{540, 960};
    std::unique_ptr<eng::Engine> engine;
    GameManager* gm = nullptr;

    SaveRig() {
        spdlog::set_level(spdlog::level::err);
        dir = fs::temp_directory_path() / "ww-bench-save";
        fs::remove_all(dir);
        fs::create_directories(dir);
        eng::EngineConfig config;
        config.dataDir = dir.string();
        engine = std::make_unique<eng::Engine>(platform, config);
        GameManager::SetLocalClock([] { return int64_t{1797933600}; });
        {
            eng::Scene::BuildScope scope(engine->scene());
            gm = engine->scene().CreateObject("GameManager")->AddComponent<GameManager>();
        }
        gm->currentMoney = *BigInt::parse("98765432109876543210987654321098765432109876543210");
        gm->currentExp = *BigInt::parse("1234567890123456789012345");
        gm->MachineLevels.assign(kMachineStageCount, 3);
        for (auto& [type, level] : gm->defaletCarLevel) level = 5;
        gm->TodayIsRolling = "2026-12-24 18:30:00";
        gm->saveInfo();  // a file and its backup are there from now on, as in a running game
    }
    ~SaveRig() {
        engine.reset();
        GameManager::SetLocalClock(nullptr);
        std::error_code ec;
        fs::remove_all(dir, ec);
    }
};

void report(benchmark::State& state, double wallSeconds, double cpuSeconds) {
    const double n = double(state.iterations());
    const double ms = wallSeconds * 1e3 / n;
    state.counters["frame_ms"] = ms;
    state.counters["cpu_ms"] = cpuSeconds * 1e3 / n;
    state.counters["x_target"] = ms / kTargetMs;
}

// Times what the frame does for one save (f, which says whether the save was taken) and adds it up.
template <class F>
void timeOneSave(benchmark::State& state, double& wall, double& cpu, const char* failure, F&& f) {
    const auto t0 = Clock::now();
    const double c0 = threadCpuSeconds();
    const bool ok = f();
    const double c1 = threadCpuSeconds();
    const double seconds = std::chrono::duration<double>(Clock::now() - t0).count();
    if (!ok) state.SkipWithError(failure);
    state.SetIterationTime(seconds);
    wall += seconds;
    cpu += c1 - c0;
}

void BM_Save_WrittenOnTheFrame(benchmark::State& state) {
    SaveRig rig;
    const std::string dir = rig.dir.string();
    double wall = 0, cpu = 0;
    for (auto _ : state) {
        timeOneSave(state, wall, cpu, "the save failed", [&] {
            SaveData data = rig.gm->toSaveData(GameManager::LocalEpochSeconds());
            RepairSaveRanges(data);
            return LocalFileTool::instance()->CoverWriteCache(dir, kSaveFileName, SerializeSave(data), true);
        });
    }
    report(state, wall, cpu);
}

void BM_Save_HandedToTheWriter(benchmark::State& state) {
    SaveRig rig;
    double wall = 0, cpu = 0;
    for (auto _ : state) {
        timeOneSave(state, wall, cpu, "saving is off", [&] { return rig.gm->queueSave(true); });
        rig.gm->settleSaves(true);  // the frames after: the writer finishes before the next save comes
    }
    report(state, wall, cpu);
}

void BM_Save_HandedToABusyWriter(benchmark::State& state) {
    SaveRig rig;
    double wall = 0, cpu = 0;
    for (auto _ : state) {
        timeOneSave(state, wall, cpu, "saving is off", [&] { return rig.gm->queueSave(true); });
    }
    rig.gm->settleSaves(true);
    report(state, wall, cpu);
}

BENCHMARK(BM_Save_WrittenOnTheFrame)->UseManualTime()->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(BM_Save_HandedToTheWriter)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(200);
BENCHMARK(BM_Save_HandedToABusyWriter)->UseManualTime()->Unit(benchmark::kMillisecond)->MinTime(0.5);

}  // namespace

BENCHMARK_MAIN();
