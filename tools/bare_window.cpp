// The yardstick for the game's start-up: a bare SDL program that opens a window of the game's default size
// and a renderer the way the game does, clears it, presents once, prints what it cost so far in the form
// of the game's --first-floor-frame line, and ends. tools/startup_vs_bare.py runs the two side by side.
//
//   bare_window [--software] [--picture]
//     --software: SDL's software renderer, as the game under --screenshot
//     --picture:  also draws one picture over the whole window (as the splash is drawn), to tell what a
//                 first textured frame costs on this machine's renderer by itself
#include <SDL.h>

#include <cstdint>
#include <cstring>

#include "engine/ProcessClock.h"

int main(int argc, char** argv) {
    bool software = false, picture = false;
    for (int i = 1; i < argc; ++i) {
        software = software || std::strcmp(argv[i], "--software") == 0;
        picture = picture || std::strcmp(argv[i], "--picture") == 0;
    }
    SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "1");
    if (SDL_InitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) {
        SDL_Log("cannot start video: %s", SDL_GetError());
        return 1;
    }
    SDL_Window* window = SDL_CreateWindow("bare", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, 540, 960,
                                          SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI);
    if (!window) {
        SDL_Log("cannot open the window: %s", SDL_GetError());
        return 1;
    }
    SDL_Renderer* renderer = software ? nullptr : SDL_CreateRenderer(window, -1, SDL_RENDERER_ACCELERATED);
    if (!renderer) renderer = SDL_CreateRenderer(window, -1, SDL_RENDERER_SOFTWARE);
    if (!renderer) {
        SDL_Log("cannot create a renderer: %s", SDL_GetError());
        return 1;
    }
    SDL_Event e;
    while (SDL_PollEvent(&e)) {
    }
    SDL_SetRenderDrawColor(renderer, 0x2b, 0x3a, 0x42, 0xff);
    SDL_RenderClear(renderer);
    if (picture) {
        constexpr int w = 540, h = 960;
        SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_RGBA32);
        if (s) {
            for (int y = 0; y < h; ++y)
                for (int x = 0; x < w; ++x)
                    static_cast<Uint32*>(s->pixels)[y * (s->pitch / 4) + x] =
                        0xff000000u | Uint32(y * 255 / h) << 16 | Uint32(x * 255 / w) << 8 | 0x60u;
            SDL_Texture* t = SDL_CreateTextureFromSurface(renderer, s);
            SDL_FreeSurface(s);
            if (t) {
                SDL_SetTextureBlendMode(t, SDL_BLENDMODE_BLEND);
                SDL_SetTextureScaleMode(t, SDL_ScaleModeLinear);
                SDL_RenderCopy(renderer, t, nullptr, nullptr);
            }
        }
    }
    SDL_RenderPresent(renderer);
    eng::ProcessClock::Now().Print("first-frame");
    SDL_DestroyRenderer(renderer);
    SDL_DestroyWindow(window);
    SDL_Quit();
    return 0;
}
