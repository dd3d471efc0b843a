// How much faster than real time the whole game plays headless: the real scenes as the program builds
// them, no input, nothing drawn, 1/60 s of game time a frame. A new game, and a fully built station (every
// stage at level 3, the top car frequency) from a save. The time after the start-up is measured; the
// counter "x_realtime" is game seconds per second of the machine (3,600 = a game-hour in a second), and
// "game_hour_s" the seconds a game-hour takes, both by the wall clock; "game_hour_cpu_s" is the same by the
// process's CPU time, the figure to quote on a shared machine (the wall clock counts the waits for a core),
// and "game_hour_main_cpu_s" the game's own thread alone (without the save writer's). Filter with
// "HeadlessGameTime/1/" for the frame-exact full floor ("/1/" alone also runs its fast-forward figure).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <ctime>
#include <string>

#include "bench/GameRig.h"

namespace {

using benchrig::Game;

double cpuSeconds(clockid_t clock) {
    timespec t{};
    clock_gettime(clock, &t);
    return double(t.tv_sec) + double(t.tv_nsec) * 1e-9;
}

// Each iteration plays six game-minutes; with fast-forward steps (the second argument) after the
// frame-exact start-up.
void playGameTime(benchmark::State& state, bool fullFloor, int fastForward) {
    const int kFrames = fastForward > 0 ? 6 * 60 * 50 / fastForward : 6 * 60 * 60;
    Game game(fullFloor);
    game.engine->setFastForward(fastForward);
    double wall = 0, cpu = 0, mainCpu = 0, played = 0;
    int64_t frames = 0;
    const uint64_t passes0 = game.engine->ui().pointerPasses();
    for (auto _ : state) {
        const double before = game.engine->time().time;
        const double cpu0 = cpuSeconds(CLOCK_PROCESS_CPUTIME_ID);
        const double main0 = cpuSeconds(CLOCK_THREAD_CPUTIME_ID);
        auto t0 = std::chrono::steady_clock::now();
        game.frames(kFrames);
        frames += kFrames;
        const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
        cpu += cpuSeconds(CLOCK_PROCESS_CPUTIME_ID) - cpu0;
        mainCpu += cpuSeconds(CLOCK_THREAD_CPUTIME_ID) - main0;
        state.SetIterationTime(seconds);
        wall += seconds;
        played += game.engine->time().time - before;
    }
    state.counters["x_realtime"] = played / wall;
    state.counters["game_hour_s"] = 3600.0 / (played / wall);
    state.counters["game_hour_cpu_s"] = 3600.0 * cpu / played;
    state.counters["game_hour_main_cpu_s"] = 3600.0 * mainCpu / played;
    // Frames whose pointer pass had to collect the interface again (no input here: only its changes).
    state.counters["ui_pass_share"] = double(game.engine->ui().pointerPasses() - passes0) / double(frames);
    state.counters["objects"] = double(game.engine->scene().objectCount());
    state.SetLabel(std::string(fullFloor ? "full floor" : "new game") +
                   (fastForward ? ", fast-forward" : ""));
}

void BM_HeadlessGameTime(benchmark::State& state) {
    playGameTime(state, state.range(0) != 0, 0);
}
BENCHMARK(BM_HeadlessGameTime)->Arg(0)->Arg(1)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);

// The tools' fast-forward mode (several fixed steps a frame; see Engine::setFastForward): not frame for
// frame the game of the runs above, so its figures stand beside theirs rather than for them.
void BM_FastForwardGameTime(benchmark::State& state) {
    playGameTime(state, state.range(0) != 0, int(state.range(1)));
}
BENCHMARK(BM_FastForwardGameTime)
    ->Args({0, 5})
    ->Args({1, 5})
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(5);

}  // namespace

BENCHMARK_MAIN();
