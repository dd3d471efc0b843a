#pragma once
// Triangles drawn straight into a 32-bit surface in memory, giving exactly the pixels SDL's software
// renderer gives for the same triangles (its rasteriser's integer corners, top-left rule, per-pixel
// texture lookup and /255 blending; for untextured blending, the rounding of the blitter it composites
// with), only faster: each row is filled over the span the triangle covers instead of testing every pixel
// of its bounding box, texture coordinates step along the row without a division per pixel, and no
// temporary surface is made per triangle.
//
// Only the one blend mode the game draws with (alpha blending) and 32-bit formats of 8 bits a channel
// are done here; SdlRenderer checks at start that these give SDL's pixels on this machine, and uses SDL
// itself for everything else.
#include <cstdint>
#include <optional>
#include <span>
#include <string>

struct SDL_Surface;

namespace plat::soft {

// A 32-bit surface of 8 bits a channel: where its pixels are and where each channel sits.
struct Pixels {
    uint8_t* data = nullptr;
    int pitch = 0, w = 0, h = 0;
    int rShift = 0, gShift = 0, bShift = 0, aShift = 0;
    uint32_t aMask = 0;  // 0: no alpha channel (the fourth byte is unused)
};

// False when the surface is not of a kind drawn here (not 32 bits, channels not whole bytes, needs locking).
bool Describe(SDL_Surface* surface, Pixels& out);
// The same for a pixel format alone (data left empty).
bool DescribeFormat(uint32_t sdlFormat, Pixels& out);

// SDL's triangle corners: a pixel position times two (so that a pixel's middle is a whole number).
struct Point {
    int x = 0, y = 0;
};
struct Rgba {
    uint8_t r = 0, g = 0, b = 0, a = 0;
    bool operator==(const Rgba&) const = default;
};
// A clip in pixels.
struct Box {
    int x = 0, y = 0, w = 0, h = 0;
};

// Corners this far from the origin (in pixels) and further keep SDL's own drawing, whose integer
// arithmetic would overflow.
constexpr int kMaxCoordinate = 4096;

// The untextured blended fill of SDL_SW_FillTriangle: the triangle is painted into a transparent
// intermediate image in the blitter's format and that image blended onto dst. For a dst whose colour
// channels sit as in that intermediate image (see CanFill).
void FillTriangle(Pixels& dst, Box clip, Point d0, Point d1, Point d2, Rgba c0, Rgba c1, Rgba c2);
bool CanFill(const Pixels& dst);

// The textured blended copy of SDL_SW_BlitTriangle: texel corners s0..s2 (in texture pixels, as SDL
// takes them from the uv), vertex colours modulating the texture.
void BlitTriangle(const Pixels& src, Point s0, Point s1, Point s2, Pixels& dst, Box clip, Point d0, Point d1,
                  Point d2, Rgba c0, Rgba c1, Rgba c2);

// A triangle's corner as SDL_RenderGeometry takes it: screen position, colour, texture coordinate in 0..1.
struct Corner {
    float x = 0, y = 0;
    Rgba color;
    float u = 0, v = 0;
};
// SDL's corners: positions cut toward zero to whole pixels, texture coordinates to whole texels.
inline Point pixelCorner(const Corner& c) {
    return {int(c.x) * 2, int(c.y) * 2};
}
inline Point texelCorner(const Corner& c, int textureW, int textureH) {
    return {int(c.u * float(textureW)), int(c.v * float(textureH))};
}
// One triangle, filled (texture null) or textured, as SDL's software renderer draws it.
void DrawTriangle(Pixels& dst, Box clip, const Pixels* texture, const Corner c[3]);

// A triangle drawn both by SDL and here, to see that the two agree on this machine.
struct Probe {
    Corner c[3];
    uint32_t textureFormat = 0;  // an SDL pixel format for a textured triangle (a fixed test image), 0 filled
    std::optional<Box> clip;
};
// Draws every probe with SDL's software renderer on a surface of the given format and here on a copy
// (both starting from the same busy pixels) and compares all four bytes of every pixel. False, with
// the first difference told, when they differ or SDL could not draw.
bool SameAsSdl(uint32_t screenFormat, std::span<const Probe> probes, std::string* difference = nullptr);
// The probes a renderer checks before drawing with this: a few of each kind it draws.
std::span<const Probe> StartupProbes();

}  // namespace plat::soft
