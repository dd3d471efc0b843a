// The yardstick for the game's start-up: a bare SDL program that opens a window of the game's default size
// and a renderer the way the game does, clears it, presents once, prints what it cost so far in the form
// of the game's --first-floor-frame line, and ends. tools/startup_vs_bare.py runs the two side by side.
//
//   bare_window [--software]     (--software: SDL's software renderer, as the game under --screenshot)
#include <SDL.h>

#include <cstring>

#include "engine/ProcessClock.h"

int main(int argc, char** argv) {
    const bool software = argc > 1 && std::strcmp(argv[1], "--software") == 0;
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
    SDL_RenderPresent(renderer);
    eng::ProcessClock::Now().Print("first-frame");
    SDL_DestroyRenderer(renderer);
    SDL_DestroyWindow(window);
    SDL_Quit();
    return 0;
}
