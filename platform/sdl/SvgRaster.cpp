/*
 * Draws an SVG through SDL_image, asking the sprite cache first and handing it whatever had to be
 * drawn.
 */
#include "platform/sdl/SvgRaster.h"

#include <SDL.h>
#include <SDL_image.h>

#include <cmath>

#include "platform/sdl/LateLibraries.h"
#include "platform/sdl/SpriteCache.h"

namespace plat {

namespace {

SDL_Surface* raster(std::string_view svg, int width, int height) {
    const ImageLibrary* images = Image();
    if (!images) return nullptr;
    SDL_RWops* rw = SDL_RWFromConstMem(svg.data(), int(svg.size()));
    SDL_Surface* out = rw ? images->LoadSizedSVG_RW(rw, width, height) : nullptr;  // leaves the stream to us
    if (rw) SDL_RWclose(rw);
    return out;
}

}  // namespace

SDL_Surface* RasteriseSvg(std::string_view svg, int width, int height, float scale, eng::Vec2* logicalSize,
                          SpriteCache* cache, KeptPixels* inPlace) {
    // An asked size overrides scale. The key then holds 1.0, so a picture asked at 64 by 64 under
    // scale 2 or 3 shares one entry.
    const bool scaled = width <= 0 && height <= 0 && scale > 1.0f;
    SpriteCache::Key key;
    if (cache) {
        key = cache->KeyOf(svg, width, height, scaled ? scale : 1.0f);
        eng::Vec2 kept;
        if (SDL_Surface* s = cache->Find(key, &kept, inPlace)) {
            if (logicalSize) *logicalSize = kept;
            return s;
        }
    }
    SDL_Surface* s = raster(svg, width, height);
    if (!s) return nullptr;
    const eng::Vec2 logical{float(s->w), float(s->h)};
    if (scaled) {
        // The first pass gives the logical size; the second draws afresh from the SVG instead of
        // stretching pixels. Rounded up: 25 wide at scale 1.5 is 37.5, so 38.
        const int w = int(std::ceil(float(s->w) * scale));
        SDL_FreeSurface(s);
        s = raster(svg, w, 0);
        if (!s) return nullptr;
    }
    if (logicalSize) *logicalSize = logical;
    if (cache) cache->Store(key, s, logical);
    return s;
}

}  // namespace plat
