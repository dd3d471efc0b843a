// How much faster than real time the whole game plays headless: the real scenes as the program builds
// them, no input, nothing drawn, 1/60 s of game time a frame. A new game, and a fully built station (every
// stage at level 3, the top car frequency) from a save. The time after the start-up is measured; the
// counter "x_realtime" is game seconds per second of the machine (3,600 = a game-hour in a second).
#include <benchmark/benchmark.h>

#include <chrono>

#include "bench/GameRig.h"

namespace {

using benchrig::Game;

// Each iteration plays six game-minutes.
void BM_HeadlessGameTime(benchmark::State& state) {
    const bool fullFloor = state.range(0) != 0;
    constexpr int kFrames = 6 * 60 * 60;
    Game game(fullFloor);
    double wall = 0, played = 0;
    for (auto _ : state) {
        const double before = game.engine->time().time;
        auto t0 = std::chrono::steady_clock::now();
        game.frames(kFrames);
        const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
        state.SetIterationTime(seconds);
        wall += seconds;
        played += game.engine->time().time - before;
    }
    state.counters["x_realtime"] = played / wall;
    state.counters["game_hour_s"] = 3600.0 / (played / wall);
    state.counters["objects"] = double(game.engine->scene().objectCount());
    state.SetLabel(fullFloor ? "full floor" : "new game");
}
BENCHMARK(BM_HeadlessGameTime)->Arg(0)->Arg(1)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace

BENCHMARK_MAIN();
