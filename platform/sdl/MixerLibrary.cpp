#include "platform/sdl/MixerLibrary.h"

#include <SDL.h>
#include <SDL_mixer.h>

#include <type_traits>

#if defined(WW_MIXER_LIBRARY) && defined(__unix__)
#include <dlfcn.h>
#endif

#include "engine/Log.h"

namespace plat {

// Each entry: the table's field and the mixer's function.
#define WW_MIXER_ENTRIES(X)                   \
    X(Init, Mix_Init)                         \
    X(Quit, Mix_Quit)                         \
    X(OpenAudio, Mix_OpenAudio)               \
    X(CloseAudio, Mix_CloseAudio)             \
    X(QuerySpec, Mix_QuerySpec)               \
    X(AllocateChannels, Mix_AllocateChannels) \
    X(LoadWAV_RW, Mix_LoadWAV_RW)             \
    X(LoadMUS_RW, Mix_LoadMUS_RW)             \
    X(FreeChunk, Mix_FreeChunk)               \
    X(FreeMusic, Mix_FreeMusic)               \
    X(MusicDuration, Mix_MusicDuration)       \
    X(PlayChannelTimed, Mix_PlayChannelTimed) \
    X(PlayMusic, Mix_PlayMusic)               \
    X(HaltChannel, Mix_HaltChannel)           \
    X(HaltMusic, Mix_HaltMusic)               \
    X(Volume, Mix_Volume)                     \
    X(VolumeMusic, Mix_VolumeMusic)           \
    X(GroupAvailable, Mix_GroupAvailable)     \
    X(Playing, Mix_Playing)                   \
    X(PlayingMusic, Mix_PlayingMusic)         \
    X(Pause, Mix_Pause)                       \
    X(PauseMusic, Mix_PauseMusic)             \
    X(Resume, Mix_Resume)                     \
    X(ResumeMusic, Mix_ResumeMusic)

// The table's types are the header's, so a mixer whose functions changed shape does not build.
#define WW_MIXER_SAME_TYPE(field, function)                                           \
    static_assert(std::is_same_v<decltype(MixerLibrary::field), decltype(&function)>, \
                  #function " has another type than the table's " #field);
WW_MIXER_ENTRIES(WW_MIXER_SAME_TYPE)
#undef WW_MIXER_SAME_TYPE

#ifdef WW_MIXER_LIBRARY

namespace {

#if defined(__unix__)
// Bound as its functions are first called (SDL_LoadObject binds the whole chain of libraries at once, a
// few milliseconds more on the frame the sound opens in).
void* openLibrary() {
    return ::dlopen(WW_MIXER_LIBRARY, RTLD_LAZY | RTLD_LOCAL);
}
const char* openError() {
    const char* why = ::dlerror();
    return why ? why : "unknown";
}
void* entry(void* library, const char* name) {
    return ::dlsym(library, name);
}
void closeLibrary(void* library) {
    ::dlclose(library);
}
#else
void* openLibrary() {
    return SDL_LoadObject(WW_MIXER_LIBRARY);
}
const char* openError() {
    return SDL_GetError();
}
void* entry(void* library, const char* name) {
    return SDL_LoadFunction(library, name);
}
void closeLibrary(void* library) {
    SDL_UnloadObject(library);
}
#endif

const MixerLibrary* load() {
    void* library = openLibrary();
    if (!library) {
        eng::log::warnf("audio: cannot load the sound mixer ({}), playing muted", openError());
        return nullptr;
    }
    static MixerLibrary table{};
    const char* missing = nullptr;
#define WW_MIXER_RESOLVE(field, function)                                             \
    table.field = reinterpret_cast<decltype(table.field)>(entry(library, #function)); \
    if (!table.field && !missing) missing = #function;
    WW_MIXER_ENTRIES(WW_MIXER_RESOLVE)
#undef WW_MIXER_RESOLVE
    if (missing) {
        // An older mixer than the one built against: nothing of it is used.
        eng::log::warnf("audio: the sound mixer {} has no {}, playing muted", WW_MIXER_LIBRARY, missing);
        closeLibrary(library);
        return nullptr;
    }
    // Kept loaded to the end: its audio thread and atexit handlers may outlive the device.
    eng::log::infof("audio: sound mixer {} loaded", WW_MIXER_LIBRARY);
    return &table;
}

}  // namespace

const MixerLibrary* Mixer() {
    static const MixerLibrary* table = load();
    return table;
}

#else

const MixerLibrary* Mixer() {
    static const MixerLibrary table = [] {
        MixerLibrary t{};
#define WW_MIXER_LINKED(field, function) t.field = &function;
        WW_MIXER_ENTRIES(WW_MIXER_LINKED)
#undef WW_MIXER_LINKED
        return t;
    }();
    return &table;
}

#endif

#undef WW_MIXER_ENTRIES

}  // namespace plat
