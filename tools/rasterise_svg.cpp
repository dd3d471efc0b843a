// Draws an SVG of ours as a square PNG with the same rasteriser the game uses (SDL_image's), so the
// installed icons look exactly like the window's.
//
//     rasterise_svg IN.svg OUT.png SIZE
#include <SDL.h>
#include <SDL_image.h>

#include <cstdio>
#include <cstdlib>

int main(int argc, char** argv) {
    if (argc != 4) {
        std::fprintf(stderr, "usage: rasterise_svg IN.svg OUT.png SIZE\n");
        return 2;
    }
    const int size = std::atoi(argv[3]);
    if (size < 1 || size > 4096) {
        std::fprintf(stderr, "rasterise_svg: SIZE must be 1 to 4096\n");
        return 2;
    }
    SDL_RWops* in = SDL_RWFromFile(argv[1], "rb");
    SDL_Surface* s = in ? IMG_LoadSizedSVG_RW(in, size, size) : nullptr;
    if (in) SDL_RWclose(in);
    if (!s || IMG_SavePNG(s, argv[2]) != 0) {
        std::fprintf(stderr, "rasterise_svg: %s: %s\n", argv[1], SDL_GetError());
        if (s) SDL_FreeSurface(s);
        return 1;
    }
    SDL_FreeSurface(s);
    return 0;
}
