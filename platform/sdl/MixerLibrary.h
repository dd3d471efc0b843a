#pragma once
// The entry points of SDL_mixer the sound device uses, in one table. On the desktop the mixer is not linked
// into the program: it and its codecs' libraries (MIDI synthesis, sound servers and what they pull in, some
// thirty libraries) would be loaded and bound at every start, though the sound opens only once the floor is
// on screen. The table is filled when the sound opens instead. Where the mixer is linked (Android, or a
// build with WW_MIXER_DLOPEN off) the table holds the linked functions.
#include <SDL_stdinc.h>

struct Mix_Chunk;
typedef struct _Mix_Music Mix_Music;
struct SDL_RWops;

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

// The mixer's table, loaded at the first call and kept for the rest of the run; nullptr when the mixer's
// library cannot be loaded or lacks an entry point (said once in the log: the game then plays muted).
const MixerLibrary* Mixer();

}  // namespace plat
