// What a frame of a fully built station costs on SDL's software renderer at 540x960 (the renderer drawing
// into memory that the windowless platform uses, the same rasteriser a window gets with
// SDL_RENDER_DRIVER=software): the whole frame, the frame without its drawing, the drawing alone, and the
// frame while the player drags the floor (the camera moves every frame, so nothing drawn before can be
// kept). The counters: "frame_ms", CPU milliseconds a frame, "of_budget", the frame's share of the 16.7 ms
// a frame has at 60 frames a second, and "screen_drawn", the share of the screen drawn again a frame (the
// rest still shows the pixels of the frame before).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <ctime>

#include "bench/GameRig.h"
#include "engine/Engine.h"
#include "engine/Graphics.h"
#include "engine/Input.h"
#include "engine/Scene.h"
#include "engine/ui/UISystem.h"

namespace {

constexpr double kBudgetMs = 1000.0 / 60.0;

// The full station of the game-hour benchmark, with the first-run guide already behind the player, drawn.
struct Station : benchrig::Game {
    Station() : Game(/*fullFloor=*/true, /*guideDone=*/true) {
        // Drawn once for a second first: sprites are rasterised and labels made on their first draw.
        engine->shouldDraw = nullptr;
        frames(60);
    }
};

// CPU time of the whole process, so the figures hold on a shared machine.
double cpuSeconds() {
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return double(t.tv_sec) + double(t.tv_nsec) * 1e-9;
}

// Runs one frame per iteration and reports its CPU milliseconds and their share of the budget.
template <class Step>
void measure(benchmark::State& state, Step&& step) {
    double cpu = 0;
    for (auto _ : state) {
        const double t0 = cpuSeconds();
        step();
        cpu += cpuSeconds() - t0;
    }
    const double ms = cpu * 1000.0 / double(std::max<benchmark::IterationCount>(1, state.iterations()));
    state.counters["frame_ms"] = ms;
    state.counters["of_budget"] = ms / kBudgetMs;
}

// A whole frame, drawn (range 1) or not (range 0).
void BM_SoftwareFrame(benchmark::State& state) {
    Station s;
    const bool drawn = state.range(0) != 0;
    s.engine->shouldDraw = [drawn] { return drawn; };
    double share = 0;
    measure(state, [&] {
        s.engine->Frame();
        share += double(s.engine->graphics().drawnShare());
    });
    if (drawn)
        state.counters["screen_drawn"] =
            share / double(std::max<benchmark::IterationCount>(1, state.iterations()));
    state.SetLabel(drawn ? "drawn" : "not drawn");
}
BENCHMARK(BM_SoftwareFrame)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond)->MinTime(1.0);
// The played frame over a fixed number of frames, so that two builds run the very same frames (instruction
// counts under callgrind: --benchmark_filter=Frame/1/iterations).
BENCHMARK(BM_SoftwareFrame)->Arg(1)->Iterations(100)->Unit(benchmark::kMillisecond);

// The drawing of one frame alone, the game standing still between draws: only what changed (range 1, as
// the frame loop draws) or the whole screen every time (range 0).
void BM_SoftwareDraw(benchmark::State& state) {
    Station s;
    eng::Engine& e = *s.engine;
    const bool kept = state.range(0) != 0;
    e.graphics().setKeepScreen(kept);
    double share = 0;
    measure(state, [&] {
        e.graphics().BeginFrame(eng::Color::rgb(0x2b3a42), true);
        e.graphics().RenderWorld(e.scene());
        e.ui().Draw(e.scene(), e.graphics());
        e.graphics().EndFrame();
        share += double(e.graphics().drawnShare());
    });
    state.counters["screen_drawn"] =
        share / double(std::max<benchmark::IterationCount>(1, state.iterations()));
    state.SetLabel(kept ? "what changed" : "whole screen");
}
BENCHMARK(BM_SoftwareDraw)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond)->MinTime(1.0);

// The drawing of the world alone (range 0) or the interface alone (range 1), the game standing still, the
// whole screen every time.
void BM_SoftwareDrawPart(benchmark::State& state) {
    Station s;
    eng::Engine& e = *s.engine;
    const bool world = state.range(0) == 0;
    measure(state, [&] {
        e.graphics().BeginFrame(eng::Color::rgb(0x2b3a42));
        if (world)
            e.graphics().RenderWorld(e.scene());
        else
            e.ui().Draw(e.scene(), e.graphics());
        e.graphics().EndFrame();
    });
    state.SetLabel(world ? "world" : "interface");
}
BENCHMARK(BM_SoftwareDrawPart)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->MinTime(1.0);

// A frame while a finger drags the floor to and fro: the camera moves every frame.
void BM_SoftwareFramePanning(benchmark::State& state) {
    Station s;
    eng::Engine& e = *s.engine;
    int step = -1;
    auto token = e.afterInput.add([&step](eng::Input& input) {
        // Down 240 px and back up over a second, 8 px a frame.
        const eng::Vec2 from{270, 560};
        if (step < 0) {
            input.FeedTouch(0, from, eng::TouchPhase::Began);
        } else {
            const float dy = float(step < 30 ? step : 60 - step) * 8.0f;
            input.FeedTouch(0, {from.x, from.y - dy}, eng::TouchPhase::Moved);
        }
        step = (step + 1) % 60;
    });
    e.Frame();
    measure(state, [&] { e.Frame(); });
    e.afterInput.remove(token);
}
BENCHMARK(BM_SoftwareFramePanning)->Unit(benchmark::kMillisecond)->MinTime(1.0);
BENCHMARK(BM_SoftwareFramePanning)->Iterations(60)->Unit(benchmark::kMillisecond);  // for callgrind, as above

}  // namespace

BENCHMARK_MAIN();
