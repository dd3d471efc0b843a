// The own rasteriser against SDL's software renderer, pixel for pixel (all four bytes), on a busy
// background: filled and textured triangles of every winding, edges on pixel boundaries and between them,
// slivers, corners off the surface, clips, alpha 0, 255 and between, colours differing per corner, and
// every 32-bit texture format SDL's software renderer can hold.
#include "platform/sdl/SoftTriangles.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

namespace {

using plat::soft::Box;
using plat::soft::Corner;
using plat::soft::Probe;
using plat::soft::Rgba;

constexpr Rgba kOpaque{255, 255, 255, 255}, kClear{30, 200, 90, 0}, kGlass{90, 160, 220, 110};
constexpr Rgba kRed{230, 20, 10, 255}, kFaint{255, 255, 255, 1}, kNearly{12, 34, 56, 254};

Probe triangle(float x0, float y0, float x1, float y1, float x2, float y2, Rgba c0, Rgba c1, Rgba c2,
               uint32_t format = 0, std::optional<Box> clip = std::nullopt) {
    Probe p;
    p.c[0] = {x0, y0, c0, 0.02f, 0.0f};
    p.c[1] = {x1, y1, c1, 1.0f, 0.35f};
    p.c[2] = {x2, y2, c2, 0.4f, 1.0f};
    p.textureFormat = format;
    p.clip = clip;
    return p;
}

// The shapes every case is drawn in, flat and textured.
std::vector<Probe> shapes(Rgba a, Rgba b, Rgba c, uint32_t format) {
    return {
        triangle(3.5f, 2.2f, 60.7f, 9.9f, 20.1f, 70.3f, a, b, c, format),      // clockwise on screen
        triangle(20.1f, 70.3f, 60.7f, 9.9f, 3.5f, 2.2f, a, b, c, format),      // the other way round
        triangle(10, 10, 50, 10, 10, 50, a, b, c, format),                     // edges on whole pixels
        triangle(10, 10, 10, 50, 50, 50, a, b, c, format),                     // flat bottom
        triangle(5, 40, 90, 41, 91, 43.9f, a, b, c, format),                   // a sliver along x
        triangle(44, 2, 45.5f, 79, 46, 3, a, b, c, format),                    // a sliver along y
        triangle(30, 30, 30.9f, 30.9f, 31.5f, 30.2f, a, b, c, format),         // less than a pixel
        triangle(-40.5f, -10, 120, 20, 30, 130, a, b, c, format),              // off every side
        triangle(-0.7f, 5, 40, -0.2f, 20, 30, a, b, c, format),                // corners in (-1, 0)
        triangle(10, 10, 40, 40, 70, 70, a, b, c, format),                     // no area
        triangle(2, 3, 93, 12, 30, 77, a, b, c, format, Box{20, 25, 50, 40}),  // clipped
        triangle(2, 3, 93, 12, 30, 77, a, b, c, format, Box{20, 25, 0, 40}),   // an empty clip
        triangle(2, 3, 93, 12, 30, 77, a, b, c, format, Box{60, 50, 90, 90}),  // a clip past the surface
    };
}

TEST(SoftTriangles, FillsAsSdlDoes) {
    std::vector<Probe> probes;
    const Rgba colours[][3] = {{kOpaque, kOpaque, kOpaque}, {kGlass, kGlass, kGlass},
                               {kClear, kClear, kClear},    {kFaint, kFaint, kFaint},
                               {kNearly, kNearly, kNearly}, {kGlass, kRed, kClear},
                               {kOpaque, kFaint, kNearly}};
    for (const auto& c : colours)
        for (const Probe& p : shapes(c[0], c[1], c[2], 0)) probes.push_back(p);
    for (uint32_t screen : {SDL_PIXELFORMAT_RGB888, SDL_PIXELFORMAT_ARGB8888}) {
        std::string why;
        EXPECT_TRUE(plat::soft::SameAsSdl(screen, probes, &why))
            << SDL_GetPixelFormatName(screen) << ": " << why;
    }
}

TEST(SoftTriangles, CopiesTexturesAsSdlDoes) {
    const uint32_t formats[] = {SDL_PIXELFORMAT_ABGR8888, SDL_PIXELFORMAT_ARGB8888, SDL_PIXELFORMAT_RGBA8888,
                                SDL_PIXELFORMAT_BGRA8888, SDL_PIXELFORMAT_RGB888,   SDL_PIXELFORMAT_BGR888};
    const Rgba tints[][3] = {{kOpaque, kOpaque, kOpaque}, {kRed, kRed, kRed},
                             {kGlass, kGlass, kGlass},    {kClear, kClear, kClear},
                             {kGlass, kRed, kOpaque},     {kFaint, kNearly, kOpaque}};
    std::vector<Probe> probes;
    for (uint32_t f : formats)
        for (const auto& t : tints)
            for (const Probe& p : shapes(t[0], t[1], t[2], f)) probes.push_back(p);
    for (uint32_t screen : {SDL_PIXELFORMAT_RGB888, SDL_PIXELFORMAT_ARGB8888}) {
        std::string why;
        EXPECT_TRUE(plat::soft::SameAsSdl(screen, probes, &why))
            << SDL_GetPixelFormatName(screen) << ": " << why;
    }
}

TEST(SoftTriangles, ManyRandomTrianglesAsSdlDoes) {
    std::mt19937 rng(17);
    std::uniform_real_distribution<float> pos(-30.0f, 126.0f), uv(0.0f, 1.0f);
    std::uniform_int_distribution<int> byte(0, 255), pick(0, 3);
    std::vector<Probe> probes;
    for (int i = 0; i < 600; ++i) {
        Probe p;
        // Corners on whole and half pixels too, where the rounding rules show.
        auto coordinate = [&] {
            const float v = pos(rng);
            const int how = pick(rng);
            return how == 0 ? float(int(v)) : how == 1 ? float(int(v)) + 0.5f : v;
        };
        const Rgba shared{uint8_t(byte(rng)), uint8_t(byte(rng)), uint8_t(byte(rng)),
                          uint8_t(pick(rng) == 0 ? 255 : byte(rng))};
        const bool uniform = pick(rng) != 0;
        for (Corner& c : p.c) {
            c = {coordinate(), coordinate(), shared, uv(rng), uv(rng)};
            if (!uniform)
                c.color = {uint8_t(byte(rng)), uint8_t(byte(rng)), uint8_t(byte(rng)), uint8_t(byte(rng))};
        }
        p.textureFormat = i % 2 ? SDL_PIXELFORMAT_ABGR8888 : i % 4 == 0 ? SDL_PIXELFORMAT_ARGB8888 : 0;
        if (pick(rng) == 0) p.clip = Box{byte(rng) % 60, byte(rng) % 50, byte(rng) % 70, byte(rng) % 60};
        probes.push_back(p);
    }
    std::string why;
    EXPECT_TRUE(plat::soft::SameAsSdl(SDL_PIXELFORMAT_RGB888, probes, &why)) << why;
}

}  // namespace
