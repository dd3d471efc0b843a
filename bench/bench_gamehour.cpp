// How much faster than real time the whole game plays headless: the real scenes as the program builds
// them, no input, nothing drawn, 1/60 s of game time a frame. A new game, and a fully built station (every
// stage at level 3, the top car frequency) from a save. The time after the start-up is measured; the
// counter "x_realtime" is game seconds per second of the machine (3,600 = a game-hour in a second), and
// "game_hour_s" the seconds a game-hour takes, both by the wall clock; "game_hour_cpu_s" is the same by the
// process's CPU time, the figure to quote on a shared machine (the wall clock counts the waits for a core).
#include <benchmark/benchmark.h>

#include <chrono>
#include <ctime>

#include "bench/GameRig.h"

namespace {

using benchrig::Game;

double cpuSeconds() {
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return double(t.tv_sec) + double(t.tv_nsec) * 1e-9;
}

// Each iteration plays six game-minutes.
void BM_HeadlessGameTime(benchmark::State& state) {
    const bool fullFloor = state.range(0) != 0;
    constexpr int kFrames = 6 * 60 * 60;
    Game game(fullFloor);
    double wall = 0, cpu = 0, played = 0;
    for (auto _ : state) {
        const double before = game.engine->time().time;
        const double cpu0 = cpuSeconds();
        auto t0 = std::chrono::steady_clock::now();
        game.frames(kFrames);
        const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
        cpu += cpuSeconds() - cpu0;
        state.SetIterationTime(seconds);
        wall += seconds;
        played += game.engine->time().time - before;
    }
    state.counters["x_realtime"] = played / wall;
    state.counters["game_hour_s"] = 3600.0 / (played / wall);
    state.counters["game_hour_cpu_s"] = 3600.0 * cpu / played;
    state.counters["objects"] = double(game.engine->scene().objectCount());
    state.SetLabel(fullFloor ? "full floor" : "new game");
}
BENCHMARK(BM_HeadlessGameTime)->Arg(0)->Arg(1)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);

}  // namespace

BENCHMARK_MAIN();
