#pragma once
// Turning an SVG into pixels, the one place the renderer does it.
#include <string_view>

#include "engine/Math.h"

struct SDL_Surface;

namespace plat {

class SpriteCache;
class KeptPixels;

// The SVG's text rasterised at width x height when either is given (a side left 0 follows the picture's
// shape), else at its own size times scale (when scale is above 1), so it stays sharp on dense screens.
// *logicalSize gets the size the picture is drawn at: its own size, or the asked one. A new surface, the
// caller's; nullptr when the text is not a picture. With a cache, a sound entry stands in for the
// rasteriser and what the rasteriser makes is handed to the cache to keep; given `inPlace`, a kept
// entry's surface reads its pixels where they lie (SpriteCache::Find).
SDL_Surface* RasteriseSvg(std::string_view svg, int width, int height, float scale, eng::Vec2* logicalSize,
                          SpriteCache* cache = nullptr, KeptPixels* inPlace = nullptr);

}  // namespace plat
