// The software renderer's draw calls give the same screen whether its own rasteriser or SDL's draws the
// triangles: the pairs SDL draws as rectangles, corners given with and without indices, clips, huge
// textured triangles that are cut up first, sprites and text.
#include "platform/sdl/SdlRenderer.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <memory>
#include <vector>

namespace {

using eng::Color;
using eng::Rect;
using eng::Vertex;

struct Screen {
    SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormat(0, 120, 100, 32, SDL_PIXELFORMAT_RGB888);
    std::unique_ptr<SDL_Surface, void (*)(SDL_Surface*)> owned{surface,
                                                               SDL_FreeSurface};  // outlives the renderer
    plat::SdlRenderer renderer{SDL_CreateSoftwareRenderer(surface), surface};
    std::vector<uint32_t> pixels() const {
        std::vector<uint32_t> px(size_t(surface->w) * size_t(surface->h));
        for (int y = 0; y < surface->h; ++y)
            std::memcpy(&px[size_t(y) * size_t(surface->w)],
                        static_cast<const uint8_t*>(surface->pixels) + y * surface->pitch,
                        size_t(surface->w) * 4);
        return px;
    }
};

std::vector<uint32_t> drawn(Screen& s, bool own, const std::function<void(plat::SdlRenderer&)>& calls) {
    s.renderer.setOwnRasteriser(own);
    s.renderer.SetClip(std::nullopt);
    s.renderer.Clear(Color::rgb(0x2b3a42));
    calls(s.renderer);
    s.renderer.SetClip(std::nullopt);
    SDL_RenderFlush(s.renderer.sdl());
    return s.pixels();
}

Vertex at(float x, float y, Color c, float u = 0, float v = 0) {
    return {{x, y}, c, {u, v}};
}

TEST(SdlRenderer, OwnRasteriserDrawsWhatSdlDraws) {
    Screen s;
    ASSERT_TRUE(s.renderer.ownRasteriser());
    const eng::TextureId sprite = s.renderer.LoadTexture(WW_SOURCE_DIR "/assets/Images/images/70.svg");
    eng::Vec2 textSize;
    const eng::TextureId text = s.renderer.CreateTextTexture(WW_SOURCE_DIR "/assets/fonts/Comfortaa-Bold.ttf",
                                                             18, "+ 1.5k", &textSize);
    ASSERT_NE(sprite, 0u);
    const Color glass{0.35f, 0.6f, 0.85f, 0.45f}, tint{1.0f, 0.8f, 0.3f, 1.0f}, white{1, 1, 1, 1};
    const int fan[6] = {0, 1, 2, 0, 2, 3};
    const int diagonal[6] = {0, 1, 3, 1, 2, 3};
    struct Case {
        const char* what;
        std::function<void(plat::SdlRenderer&)> calls;
    };
    const std::vector<Case> cases = {
        {"an upright rectangle, one colour (drawn by SDL as a rectangle)",
         [&](plat::SdlRenderer& r) {
             const Vertex q[4] = {at(10, 10, glass), at(60, 10, glass), at(60, 50, glass), at(10, 50, glass)};
             r.DrawTriangles(0, q, 4, fan, 6);
             const Vertex t[4] = {at(30, 20, tint, 0, 0), at(90, 20, tint, 1, 0), at(90, 80, tint, 1, 1),
                                  at(30, 80, tint, 0, 1)};
             r.DrawTriangles(sprite, t, 4, fan, 6);
         }},
        {"rectangles split the other way, corners of several colours, turned quads",
         [&](plat::SdlRenderer& r) {
             const Vertex q[4] = {at(5, 5, glass), at(70, 5, tint), at(70, 60, glass), at(5, 60, glass)};
             r.DrawTriangles(0, q, 4, diagonal, 6);
             const Vertex t[4] = {at(50, 10, white, 0, 0), at(110, 40, white, 1, 0), at(80, 95, glass, 1, 1),
                                  at(20, 60, white, 0, 1)};
             r.DrawTriangles(sprite, t, 4, fan, 6);
         }},
        {"clipped",
         [&](plat::SdlRenderer& r) {
             r.SetClip(Rect{20.4f, 15.0f, 50.2f, 40.0f});
             const Vertex t[4] = {at(0, 0, white, 0, 0), at(119, 3, white, 1, 0), at(110, 99, glass, 1, 1),
                                  at(2, 90, white, 0, 1)};
             r.DrawTriangles(sprite, t, 4, fan, 6);
             r.DrawTriangles(0, t, 4, diagonal, 6);
             r.SetClip(Rect{30, 30, 0, 10});  // an empty clip draws nothing
             r.DrawTriangles(0, t, 4, fan, 6);
         }},
        {"a huge textured triangle, cut up before drawing",
         [&](plat::SdlRenderer& r) {
             const Vertex t[3] = {at(-3000, -2000, tint, 0, 0), at(3000, -100, tint, 1, 0.2f),
                                  at(60, 3500, glass, 0.5f, 1)};
             const int idx[3] = {0, 1, 2};
             r.DrawTriangles(sprite, t, 3, idx, 3);
         }},
        {"text",
         [&](plat::SdlRenderer& r) {
             const Vertex t[4] = {at(12, 30, tint, 0, 0), at(12 + textSize.x, 30, tint, 1, 0),
                                  at(12 + textSize.x, 30 + textSize.y, tint, 1, 1),
                                  at(12, 30 + textSize.y, tint, 0, 1)};
             r.DrawTriangles(text, t, 4, diagonal, 6);
         }},
    };
    for (const Case& c : cases) {
        const std::vector<uint32_t> own = drawn(s, true, c.calls), sdl = drawn(s, false, c.calls);
        size_t differing = 0;
        for (size_t i = 0; i < own.size(); ++i) differing += own[i] != sdl[i];
        EXPECT_EQ(differing, 0u) << c.what;
        EXPECT_NE(own, drawn(s, true, [](plat::SdlRenderer&) {})) << c.what << " drew nothing";
    }
}

}  // namespace
