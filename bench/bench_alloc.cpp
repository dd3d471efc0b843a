// Heap allocations a frame in steady play: the whole game headless, as bench_gamehour runs it, with every
// operator new of the process counted. What remains on a full floor is the spawning of cars and their
// floating income labels (new objects); "allocs_per_frame" is the mean over the measured frames.
#include <benchmark/benchmark.h>

#include <atomic>
#include <cstdlib>
#include <new>

#include "bench/GameRig.h"

namespace {
std::atomic<uint64_t> gAllocations{0};
}

// The replacements below pair malloc with free on purpose; the compiler only sees the free side.
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"

void* operator new(std::size_t n) {
    gAllocations.fetch_add(1, std::memory_order_relaxed);
    if (void* p = std::malloc(n ? n : 1)) return p;
    throw std::bad_alloc();
}
void* operator new[](std::size_t n) {
    return ::operator new(n);
}
void operator delete(void* p) noexcept {
    std::free(p);
}
void operator delete[](void* p) noexcept {
    std::free(p);
}
void operator delete(void* p, std::size_t) noexcept {
    std::free(p);
}
void operator delete[](void* p, std::size_t) noexcept {
    std::free(p);
}

namespace {

void BM_AllocationsPerFrame(benchmark::State& state) {
    const bool fullFloor = state.range(0) != 0;
    constexpr int kFrames = 60 * 60;  // a game-minute per iteration
    benchrig::Game game(fullFloor);
    game.frames(60 * 60);  // the floor settles into steady play
    uint64_t allocations = 0, frames = 0;
    for (auto _ : state) {
        const uint64_t before = gAllocations.load();
        game.frames(kFrames);
        allocations += gAllocations.load() - before;
        frames += kFrames;
    }
    state.counters["allocs_per_frame"] = double(allocations) / double(frames);
    state.SetLabel(fullFloor ? "full floor" : "new game");
}
BENCHMARK(BM_AllocationsPerFrame)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(2);

}  // namespace

BENCHMARK_MAIN();
