// The software renderer's own triangle rasteriser alone, on a 540x960 screen in memory, with triangles
// shaped like those of a played frame: the world's many small flat-coloured faces (a few pixels across,
// one in five see-through), the booths' large see-through panes, and the interface's upright textured
// quads (sprites with soft edges, white or tinted). Counter: "ns_per_triangle", CPU nanoseconds for each
// triangle drawn.
#include <benchmark/benchmark.h>

#include <SDL.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <ctime>
#include <random>
#include <vector>

#include "platform/sdl/SoftTriangles.h"

namespace {

using plat::soft::Box;
using plat::soft::Corner;
using plat::soft::Pixels;
using plat::soft::Rgba;

constexpr int kW = 540, kH = 960;

double cpuSeconds() {
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return double(t.tv_sec) + double(t.tv_nsec) * 1e-9;
}

struct Surface {
    SDL_Surface* s = nullptr;
    Pixels px;
    Surface(int w, int h, uint32_t format) {
        s = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, format);
        plat::soft::Describe(s, px);
        auto* p = static_cast<uint32_t*>(s->pixels);
        for (int i = 0; i < w * h; ++i) p[i] = 0xff2b3a42u ^ uint32_t(i * 2654435761u >> 8 & 0x0f0f0f);
    }
    ~Surface() { SDL_FreeSurface(s); }
    Surface(const Surface&) = delete;
    Surface& operator=(const Surface&) = delete;
};

// A sprite with an opaque middle, a soft rim and clear corners, like the interface's pictures.
void paintSprite(Surface& t) {
    const int w = t.s->w, h = t.s->h;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const float dx = (float(x) + 0.5f) / float(w) * 2 - 1, dy = (float(y) + 0.5f) / float(h) * 2 - 1;
            const float r = std::sqrt(dx * dx + dy * dy);
            const int a = std::clamp(int((1.0f - r) * 8 * 255), 0, 255);
            const uint32_t v = SDL_MapRGBA(t.s->format, Uint8(x * 7), Uint8(y * 5), Uint8(x + y), Uint8(a));
            std::memcpy(static_cast<uint8_t*>(t.s->pixels) + y * t.s->pitch + x * 4, &v, 4);
        }
}

struct Triangle {
    Corner c[3];
};

template <class Draw>
void run(benchmark::State& state, const std::vector<Triangle>& tris, Draw&& draw) {
    double cpu = 0;
    for (auto _ : state) {
        const double t0 = cpuSeconds();
        for (const Triangle& t : tris) draw(t);
        cpu += cpuSeconds() - t0;
    }
    const double n = double(std::max<benchmark::IterationCount>(1, state.iterations()));
    state.counters["ns_per_triangle"] = cpu * 1e9 / (n * double(tris.size()));
}

// The world's faces: quads of two triangles a few pixels across at any angle, most opaque, in clusters
// as a car's parts are; some thinner than a pixel, as faces seen edge-on are.
void BM_SmallFaces(benchmark::State& state) {
    Surface screen(kW, kH, SDL_PIXELFORMAT_RGB888);
    std::mt19937 rng(5);
    std::uniform_real_distribution<float> x(20, kW - 20), y(20, kH - 20), near(-18, 18), size(0.3f, 7.0f),
        turn(0, 6.2832f);
    std::uniform_int_distribution<int> byte(0, 255), pick(0, 4);
    std::vector<Triangle> tris;
    for (int car = 0; car < 100; ++car) {
        const float carX = x(rng), carY = y(rng);
        for (int i = 0; i < 80; ++i) {
            const float cx = carX + near(rng), cy = carY + near(rng), a = size(rng), b = size(rng),
                        t = turn(rng);
            const float ux = std::cos(t) * a, uy = std::sin(t) * a, vx = -std::sin(t) * b,
                        vy = std::cos(t) * b;
            const Rgba c{uint8_t(byte(rng)), uint8_t(byte(rng)), uint8_t(byte(rng)),
                         uint8_t(pick(rng) == 0 ? 110 : 255)};
            const Corner p[4] = {
                {cx, cy, c}, {cx + ux, cy + uy, c}, {cx + ux + vx, cy + uy + vy, c}, {cx + vx, cy + vy, c}};
            tris.push_back({{p[0], p[1], p[2]}});
            tris.push_back({{p[0], p[2], p[3]}});
        }
    }
    const Box clip{0, 0, kW, kH};
    run(state, tris, [&](const Triangle& t) { plat::soft::DrawTriangle(screen.px, clip, nullptr, t.c); });
}
BENCHMARK(BM_SmallFaces)->Unit(benchmark::kMicrosecond);

// See-through panes and opaque slabs over a large part of the screen, flat-coloured.
void BM_LargeFills(benchmark::State& state) {
    Surface screen(kW, kH, SDL_PIXELFORMAT_RGB888);
    const bool glass = state.range(0) != 0;
    const Rgba c = glass ? Rgba{90, 160, 220, 110} : Rgba{200, 120, 40, 255};
    std::vector<Triangle> tris;
    for (int i = 0; i < 16; ++i) {
        const float x0 = float(i % 4) * 130 + 3.3f, y0 = float(i / 4) * 230 + 5.7f;
        const Corner p[4] = {
            {x0, y0, c}, {x0 + 120, y0 + 8, c}, {x0 + 118, y0 + 215, c}, {x0 - 2, y0 + 210, c}};
        tris.push_back({{p[0], p[1], p[2]}});
        tris.push_back({{p[0], p[2], p[3]}});
    }
    const Box clip{0, 0, kW, kH};
    run(state, tris, [&](const Triangle& t) { plat::soft::DrawTriangle(screen.px, clip, nullptr, t.c); });
    state.SetLabel(glass ? "see-through" : "opaque");
}
BENCHMARK(BM_LargeFills)->Arg(1)->Arg(0)->Unit(benchmark::kMicrosecond);

// Upright textured quads, as the interface draws its pictures: untinted (range 0) or tinted (range 1).
void BM_SpriteQuads(benchmark::State& state) {
    Surface screen(kW, kH, SDL_PIXELFORMAT_RGB888);
    Surface sprite(160, 120, SDL_PIXELFORMAT_ABGR8888);
    paintSprite(sprite);
    const Rgba c = state.range(0) ? Rgba{250, 200, 90, 255} : Rgba{255, 255, 255, 255};
    std::vector<Triangle> tris;
    for (int i = 0; i < 24; ++i) {
        const float x0 = float(i % 4) * 130 + 1.5f, y0 = float(i / 4) * 155 + 2.25f, x1 = x0 + 150,
                    y1 = y0 + 110;
        const Corner p[4] = {{x0, y0, c, 0, 0}, {x1, y0, c, 1, 0}, {x1, y1, c, 1, 1}, {x0, y1, c, 0, 1}};
        tris.push_back({{p[0], p[1], p[2]}});
        tris.push_back({{p[0], p[2], p[3]}});
    }
    const Box clip{0, 0, kW, kH};
    run(state, tris, [&](const Triangle& t) { plat::soft::DrawTriangle(screen.px, clip, &sprite.px, t.c); });
    state.SetLabel(state.range(0) ? "tinted" : "untinted");
}
BENCHMARK(BM_SpriteQuads)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
