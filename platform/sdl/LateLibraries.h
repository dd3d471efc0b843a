#pragma once
// The entry points of SDL_mixer, SDL_image and SDL_ttf the game uses, a table per library. On the desktop
// these libraries are not linked into the program. Linked, they and what they pull in (codecs, MIDI
// synthesis, sound servers, FreeType, HarfBuzz, GLib and more: over thirty libraries) are loaded at every
// start before main(), and every one of them sits in the scope the system searches for each symbol of the
// graphics driver as the window's renderer loads it (the software GL driver brings all of LLVM). Loaded
// later, by name, they stay out of it: pictures and text load once the renderer is made, the mixer once the
// sound opens after the floor's first frame. Where they are linked (Android, or a build with
// WW_LATE_LIBRARIES off) the tables hold the linked functions.
#include <SDL_stdinc.h>

#include <string>
#include <vector>

struct Mix_Chunk;
typedef struct _Mix_Music Mix_Music;
typedef struct _TTF_Font TTF_Font;
struct SDL_RWops;
struct SDL_Surface;
struct SDL_Color;
struct SDL_version;

namespace plat {

struct MixerLibrary {
    int (*Init)(int flags);
    void (*Quit)();
    int (*OpenAudio)(int frequency, Uint16 format, int channels, int chunkSize);
    void (*CloseAudio)();
    int (*QuerySpec)(int* frequency, Uint16* format, int* channels);
    int (*AllocateChannels)(int channels);
    Mix_Chunk* (*LoadWAV_RW)(SDL_RWops* in, int freeSource);
    Mix_Music* (*LoadMUS_RW)(SDL_RWops* in, int freeSource);
    void (*FreeChunk)(Mix_Chunk* chunk);
    void (*FreeMusic)(Mix_Music* music);
    double (*MusicDuration)(Mix_Music* music);
    int (*PlayChannelTimed)(int channel, Mix_Chunk* chunk, int loops, int ticks);
    int (*PlayMusic)(Mix_Music* music, int loops);
    int (*HaltChannel)(int channel);
    int (*HaltMusic)();
    int (*Volume)(int channel, int volume);
    int (*VolumeMusic)(int volume);
    int (*GroupAvailable)(int tag);
    int (*Playing)(int channel);
    int (*PlayingMusic)();
    void (*Pause)(int channel);
    void (*PauseMusic)();
    void (*Resume)(int channel);
    void (*ResumeMusic)();
};

struct ImageLibrary {
    int (*Init)(int flags);
    const SDL_version* (*Linked_Version)();
    SDL_Surface* (*Load_RW)(SDL_RWops* in, int freeSource);
    SDL_Surface* (*LoadSizedSVG_RW)(SDL_RWops* in, int width, int height);
    int (*SavePNG)(SDL_Surface* surface, const char* file);
};

struct TextLibrary {
    int (*Init)();
    void (*Quit)();
    TTF_Font* (*OpenFontRW)(SDL_RWops* in, int freeSource, int pointSize);
    void (*CloseFont)(TTF_Font* font);
    SDL_Surface* (*RenderUTF8_Blended)(TTF_Font* font, const char* text, SDL_Color colour);
    SDL_Surface* (*RenderUTF8_Blended_Wrapped)(TTF_Font* font, const char* text, SDL_Color colour,
                                               Uint32 wrapLength);
    const SDL_version* (*Linked_Version)();
    void (*GetFreeTypeVersion)(int* major, int* minor, int* patch);
    void (*GetHarfBuzzVersion)(int* major, int* minor, int* patch);
};

// Each library's table, loaded at its first call and kept for the rest of the run; nullptr when the library
// cannot be loaded or lacks an entry point (said once in the log: the game then plays muted, or without
// pictures or text).
const MixerLibrary* Mixer();
const ImageLibrary* Image();
const TextLibrary* Text();

// The files the version of each rasteriser is read from, as loaded: SDL_image's for pictures; SDL_ttf's,
// FreeType's and HarfBuzz's for texts. Loads the library. Empty where the libraries are linked into the
// program, or where a file cannot be told.
std::vector<std::string> ImageFiles();
std::vector<std::string> TextFiles();

}  // namespace plat
