// The software renderer's draw calls give the same screen whether its own rasteriser or SDL's draws the
// triangles: the pairs SDL draws as rectangles, corners given with and without indices, clips, huge
// textured triangles that are cut up first, sprites and text.
#include "platform/sdl/SdlRenderer.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <memory>
#include <vector>

namespace {

using eng::Color;
using eng::Rect;
using eng::Vertex;

// A 120 by 100 software screen whose pixels can be read straight from memory. Members are built in
// the order they stand and destroyed in reverse, so the renderer must stay last: it draws into the
// surface that owned frees.
struct Screen {
    SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormat(0, 120, 100, 32, SDL_PIXELFORMAT_RGB888);
    std::unique_ptr<SDL_Surface, void (*)(SDL_Surface*)> owned{surface,
                                                               SDL_FreeSurface};  // outlives the renderer
    plat::SdlRenderer renderer{SDL_CreateSoftwareRenderer(surface), surface};
    std::vector<uint32_t> pixels() const {
        std::vector<uint32_t> px(size_t(surface->w) * size_t(surface->h));
        // Rows are copied one at a time because the pitch, counted in bytes, may be larger than
        // the width times four.
        for (int y = 0; y < surface->h; ++y)
            std::memcpy(&px[size_t(y) * size_t(surface->w)],
                        static_cast<const uint8_t*>(surface->pixels) + y * surface->pitch,
                        size_t(surface->w) * 4);
        return px;
    }
};

// Runs the calls on a freshly cleared screen with the chosen rasteriser and returns the pixels.
// The clip is dropped before and after, since a case may leave one set, as the clipped case does
// with its empty one.
std::vector<uint32_t> drawn(Screen& s, bool own, const std::function<void(plat::SdlRenderer&)>& calls) {
    s.renderer.setOwnRasteriser(own);
    s.renderer.SetClip(std::nullopt);
    s.renderer.Clear(Color::rgb(0x2b3a42));
    calls(s.renderer);
    s.renderer.SetClip(std::nullopt);
    // SDL may queue draw calls, and the pixels are read from the surface behind its back, so the
    // queue must be emptied first.
    SDL_RenderFlush(s.renderer.sdl());
    return s.pixels();
}

Vertex at(float x, float y, Color c, float u = 0, float v = 0) {
    return {{x, y}, c, {u, v}};
}

TEST(SdlRenderer, OwnRasteriserDrawsWhatSdlDraws) {
    Screen s;
    // The renderer must start with its own rasteriser on; were it unavailable here, both runs
    // could go through SDL and agree without testing anything.
    ASSERT_TRUE(s.renderer.ownRasteriser());
    const eng::TextureId sprite = s.renderer.LoadTexture(WW_SOURCE_DIR "/assets/Images/images/70.svg");
    eng::Vec2 textSize;
    const eng::TextureId text = s.renderer.CreateTextTexture(WW_SOURCE_DIR "/assets/fonts/Comfortaa-Bold.ttf",
                                                             18, "+ 1.5k", &textSize);
    ASSERT_NE(sprite, 0u);
    const Color glass{0.35f, 0.6f, 0.85f, 0.45f}, tint{1.0f, 0.8f, 0.3f, 1.0f}, white{1, 1, 1, 1};
    // Both lists make two triangles of a four-corner quad: fan cuts it from corner 0 to 2,
    // diagonal from corner 1 to 3.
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
             // The corners lie far outside the surface, but the triangle's inside covers all 120
             // by 100 pixels.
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
        // Two blank screens would also agree, so the result must differ from a run that only
        // clears the screen.
        EXPECT_NE(own, drawn(s, true, [](plat::SdlRenderer&) {})) << c.what << " drew nothing";
    }
}

}  // namespace

// An outlined label made into one image (for the GPU renderers) blends onto a ground as its eight copies
// and the glyphs drawn one by one do, to the levels they round off, wherever the copies lie: lopsided
// offsets, an outline that lets the ground through, copies reaching past the glyphs' image on each side.
TEST(SdlRenderer, OutlinedTextInOneImageLooksAsItsNineDraws) {
    // Glyphs: white, with a coverage that has hard and soft edges and a hole.
    SDL_Surface* glyphs = SDL_CreateRGBSurfaceWithFormat(0, 40, 24, 32, SDL_PIXELFORMAT_ARGB8888);
    ASSERT_NE(glyphs, nullptr);
    for (int y = 0; y < glyphs->h; ++y)
        for (int x = 0; x < glyphs->w; ++x) {
            // d2 is the squared distance from the centre (20, 12). Below 16 is the hole, 16 to 99
            // is fully covered, and from 100 to 139 the coverage falls from 240 to 6, which makes
            // the soft edge.
            const int dx = x - 20, dy = y - 12, d2 = dx * dx + dy * dy;
            const int coverage = d2 < 16 ? 0 : d2 < 100 ? 255 : d2 < 140 ? (140 - d2) * 6 : 0;
            // The colour stays white even where coverage is 0, because glyphs of another colour
            // are refused, as the last check shows. The pitch is in bytes, hence the division by 4
            // to index whole pixels.
            static_cast<uint32_t*>(glyphs->pixels)[y * glyphs->pitch / 4 + x] =
                uint32_t(coverage) << 24 | 0xffffffu;
        }
    struct Case {
        const char* name;
        Color fill, outline;
        std::array<std::array<int, 2>, 8> offsets;
    };
    const Case cases[] = {
        {"even, opaque",
         Color::rgb(0xffd166),
         Color::rgb(0x1d3557),
         {{{-3, 0}, {3, 0}, {0, -3}, {0, 3}, {-3, -3}, {3, -3}, {-3, 3}, {3, 3}}}},
        {"lopsided, see-through",
         Color{0.9f, 0.95f, 1.0f, 1.0f},
         Color{0, 0, 0, 0.35f},
         {{{-2, 0}, {3, 0}, {0, -2}, {0, 3}, {-2, -2}, {3, -2}, {-2, 3}, {3, 3}}}},
        {"see-through fill",
         Color{1, 0.5f, 0.2f, 0.6f},
         Color::rgb(0xffffff, 0.6f),
         {{{-1, 0}, {1, 0}, {0, -1}, {0, 1}, {-1, -1}, {1, -1}, {-1, 1}, {1, 1}}}},
    };
    // Turns colour parts from 0..1 into SDL's 0..255, so an alpha of 0.35 becomes 89. The
    // modulation stays on the texture, and outline and fill share one, so it is set again before
    // each copy.
    const auto tinted = [](SDL_Texture* t, Color c) {
        SDL_SetTextureColorMod(t, Uint8(std::lround(c.r * 255)), Uint8(std::lround(c.g * 255)),
                               Uint8(std::lround(c.b * 255)));
        SDL_SetTextureAlphaMod(t, Uint8(std::lround(c.a * 255)));
        return t;
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const eng::IOutlinedText::Look look{c.fill, c.outline, c.offsets};
        SDL_Surface* whole = plat::ComposeOutlinedText(glyphs, look);
        ASSERT_NE(whole, nullptr);
        // The order is left, bottom, right, top. The lopsided offsets run from -2 to 3 both ways,
        // giving 2, 2, 3, 3: the 40 by 24 glyphs grow to 45 by 29, and the image goes to (38, 27)
        // to keep the glyphs at (40, 30).
        const std::array<int, 4> m = look.margins();
        EXPECT_EQ(whole->w, glyphs->w + m[0] + m[2]);
        EXPECT_EQ(whole->h, glyphs->h + m[1] + m[3]);
        // The glyphs' top-left at (40, 30) on both screens (rows run down, the offsets' y up).
        Screen nine, one;
        for (Screen* s : {&nine, &one}) {
            SDL_SetRenderDrawColor(s->renderer.sdl(), 0x2b, 0x3a, 0x42, 0xff);
            SDL_RenderClear(s->renderer.sdl());
        }
        // A texture works only with the renderer that made it, so the glyphs belong to nine and
        // the composed image to one.
        SDL_Texture* g = SDL_CreateTextureFromSurface(nine.renderer.sdl(), glyphs);
        SDL_SetTextureBlendMode(g, SDL_BLENDMODE_BLEND);
        // The outline copies go down before the fill, which has to lie on top. Subtracting o[1]
        // turns an upward offset into a smaller row.
        for (const auto& o : c.offsets) {
            const SDL_Rect at{40 + o[0], 30 - o[1], glyphs->w, glyphs->h};
            SDL_RenderCopy(nine.renderer.sdl(), tinted(g, c.outline), nullptr, &at);
        }
        const SDL_Rect glyphsAt{40, 30, glyphs->w, glyphs->h};
        SDL_RenderCopy(nine.renderer.sdl(), tinted(g, c.fill), nullptr, &glyphsAt);
        SDL_Texture* w = SDL_CreateTextureFromSurface(one.renderer.sdl(), whole);
        SDL_SetTextureBlendMode(w, SDL_BLENDMODE_BLEND);
        const SDL_Rect wholeAt{40 - m[0], 30 - m[3], whole->w, whole->h};
        SDL_RenderCopy(one.renderer.sdl(), w, nullptr, &wholeAt);
        SDL_RenderFlush(nine.renderer.sdl());
        SDL_RenderFlush(one.renderer.sdl());
        const std::vector<uint32_t> a = nine.pixels(), b = one.pixels();
        int worst = 0;
        // Compares blue, green and red at shifts 0, 8 and 16, and leaves out the top byte, which
        // this screen format does not use. The casts to int let a difference go below zero.
        for (size_t i = 0; i < a.size(); ++i)
            for (int shift : {0, 8, 16})
                worst = std::max(worst, std::abs(int((a[i] >> shift) & 0xff) - int((b[i] >> shift) & 0xff)));
        EXPECT_LE(worst, 3);  // the nine draws round at each
        // Textures must go while their renderers still exist, and both screens are destroyed at
        // the end of this round.
        SDL_DestroyTexture(g);
        SDL_DestroyTexture(w);
        SDL_FreeSurface(whole);
    }
    // Glyphs that are not white are not composed (their copies are drawn instead).
    static_cast<uint32_t*>(glyphs->pixels)[0] = 0xff102030u;
    // One opaque pixel of another colour is enough for a null result, even with all eight offsets
    // at zero.
    EXPECT_EQ(plat::ComposeOutlinedText(glyphs, {Color::rgb(0xffffff), Color::rgb(0), {}}), nullptr);
    SDL_FreeSurface(glyphs);
}
