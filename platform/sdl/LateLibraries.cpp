/*
 * Hands out one table of function pointers each for SDL_mixer, SDL_image and SDL_ttf. One macro
 * list per library drives a compile-time type check and then the filling of its table, either by
 * looking names up in a library opened at run time or, without WW_LATE_LIBRARIES, from the linked
 * functions. In the late build the first call of an accessor opens the library, resolves the whole
 * list and keeps the outcome, a failed one included. The file queries go through the same
 * accessors, so asking for a path can itself load a library; on Unix they trace resolved addresses
 * back to the files holding them.
 */
#include "platform/sdl/LateLibraries.h"

#include <SDL.h>
#include <SDL_image.h>
#include <SDL_mixer.h>
#include <SDL_ttf.h>

#include <algorithm>
#include <initializer_list>
#include <type_traits>

#if defined(WW_LATE_LIBRARIES) && defined(__unix__)
#include <dlfcn.h>
#endif

#include "engine/Log.h"

namespace plat {

// Each entry: the table's field and the library's function.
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

// A field added to a table needs a row in its list as well: the type check and the filling walk
// the rows, not the fields, so a field without a row stays null with nothing reported.
#define WW_IMAGE_ENTRIES(X)                 \
    X(Init, IMG_Init)                       \
    X(Linked_Version, IMG_Linked_Version)   \
    X(Load_RW, IMG_Load_RW)                 \
    X(LoadSizedSVG_RW, IMG_LoadSizedSVG_RW) \
    X(SavePNG, IMG_SavePNG)

#define WW_TEXT_ENTRIES(X)                                        \
    X(Init, TTF_Init)                                             \
    X(Quit, TTF_Quit)                                             \
    X(OpenFontRW, TTF_OpenFontRW)                                 \
    X(CloseFont, TTF_CloseFont)                                   \
    X(RenderUTF8_Blended, TTF_RenderUTF8_Blended)                 \
    X(RenderUTF8_Blended_Wrapped, TTF_RenderUTF8_Blended_Wrapped) \
    X(Linked_Version, TTF_Linked_Version)                         \
    X(GetFreeTypeVersion, TTF_GetFreeTypeVersion)                 \
    X(GetHarfBuzzVersion, TTF_GetHarfBuzzVersion)

// The tables' types are the headers', so a library whose functions changed shape does not build.
#define WW_SAME_TYPE(Table, field, function)                                   \
    static_assert(std::is_same_v<decltype(Table::field), decltype(&function)>, \
                  #function " has another type than the table's " #field);
// The lists pass only a field and a function, so each of these adapters supplies the table type
// the shared check needs.
#define WW_MIXER_SAME_TYPE(field, function) WW_SAME_TYPE(MixerLibrary, field, function)
#define WW_IMAGE_SAME_TYPE(field, function) WW_SAME_TYPE(ImageLibrary, field, function)
#define WW_TEXT_SAME_TYPE(field, function) WW_SAME_TYPE(TextLibrary, field, function)
// decltype does not evaluate its operand, so these checks name every function without making the
// program need the library at link time.
WW_MIXER_ENTRIES(WW_MIXER_SAME_TYPE)
WW_IMAGE_ENTRIES(WW_IMAGE_SAME_TYPE)
WW_TEXT_ENTRIES(WW_TEXT_SAME_TYPE)
#undef WW_MIXER_SAME_TYPE
#undef WW_IMAGE_SAME_TYPE
#undef WW_TEXT_SAME_TYPE
#undef WW_SAME_TYPE

#ifdef WW_LATE_LIBRARIES

namespace {

#if defined(__unix__)
// Bound as its functions are first called (SDL_LoadObject binds the whole chain of libraries at once, a
// few milliseconds more on the frame that loads it).
void* openLibrary(const char* file) {
    // RTLD_LOCAL keeps the library's symbols from resolving references of libraries loaded later;
    // they are reached through the returned handle.
    return ::dlopen(file, RTLD_LAZY | RTLD_LOCAL);
}
// dlerror reports the latest failure and clears it, so this has to run straight after the failed
// call; a second call would give "unknown".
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
// Without dlopen the same four helpers go through SDL's loader, so the code below is the same on
// both kinds of system.
void* openLibrary(const char* file) {
    return SDL_LoadObject(file);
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

// Opens `file`; what it is for and what its absence means go in the log lines. Kept loaded to the end:
// threads and exit handlers of the library may outlive its last use.
void* open(const char* file, const char* what, const char* without) {
    void* library = openLibrary(file);
    if (!library) eng::log::warnf("cannot load the {} ({}), {}", what, openError(), without);
    return library;
}

// Whether every entry point was found; a library that lacks one (older than the one built against) is
// not used at all.
bool complete(void* library, const char* missing, const char* file, const char* without) {
    // On failure the handle is closed here, so the caller must drop both it and the table, whose
    // filled pointers lead into the closed library.
    if (!missing) return true;
    eng::log::warnf("{} has no {}, {}", file, missing, without);
    closeLibrary(library);
    return false;
}

// Expects `library`, `table` and `missing` in the calling function. The function's name is turned
// into the string to look up, and only the first one not found is kept for the log.
#define WW_RESOLVE(field, function)                                                   \
    table.field = reinterpret_cast<decltype(table.field)>(entry(library, #function)); \
    if (!table.field && !missing) missing = #function;

const MixerLibrary* loadMixer() {
    constexpr const char* without = "playing muted";
    void* library = open(WW_MIXER_LIBRARY, "sound mixer", without);
    if (!library) return nullptr;
    // Static because the returned pointer outlives this call. A partly filled table is never
    // handed out, since a missing entry makes the result null.
    static MixerLibrary table{};
    const char* missing = nullptr;
    WW_MIXER_ENTRIES(WW_RESOLVE)
    if (!complete(library, missing, WW_MIXER_LIBRARY, without)) return nullptr;
    eng::log::infof("audio: sound mixer {} loaded", WW_MIXER_LIBRARY);
    return &table;
}

const ImageLibrary* loadImage() {
    constexpr const char* without = "no pictures";
    void* library = open(WW_IMAGE_LIBRARY, "picture loader", without);
    if (!library) return nullptr;
    static ImageLibrary table{};
    const char* missing = nullptr;
    WW_IMAGE_ENTRIES(WW_RESOLVE)
    return complete(library, missing, WW_IMAGE_LIBRARY, without) ? &table : nullptr;
}

// Kept beside the table because TextFiles looks up functions that are not in the table, in
// libraries SDL_ttf brings in.
void* gTextLibrary = nullptr;

const TextLibrary* loadText() {
    constexpr const char* without = "no text";
    void* library = open(WW_TEXT_LIBRARY, "text renderer", without);
    // Set before the entries are checked, so it stays non-null even if an incomplete library is
    // then closed. A non-null table from Text() is what shows the handle is still open.
    gTextLibrary = library;
    if (!library) return nullptr;
    static TextLibrary table{};
    const char* missing = nullptr;
    WW_TEXT_ENTRIES(WW_RESOLVE)
    return complete(library, missing, WW_TEXT_LIBRARY, without) ? &table : nullptr;
}

#undef WW_RESOLVE

}  // namespace

const MixerLibrary* Mixer() {
    // A local static is initialised once, even with several threads calling. A null result is kept
    // too, so a failed load is neither retried nor logged again.
    static const MixerLibrary* table = loadMixer();
    return table;
}

const ImageLibrary* Image() {
    static const ImageLibrary* table = loadImage();
    return table;
}

const TextLibrary* Text() {
    static const TextLibrary* table = loadText();
    return table;
}

#if defined(__unix__)
namespace {
// The files that hold the given entry points, each as the loader found it; empty if one cannot be told.
std::vector<std::string> filesOf(std::initializer_list<const void*> entries) {
    std::vector<std::string> files;
    for (const void* e : entries) {
        Dl_info info{};
        // One unknown entry empties the whole answer, so a caller never takes a partial list for a
        // full one. That covers a null address from a failed lookup, an address in no loaded
        // object and a name that is not an absolute path.
        if (!e || ::dladdr(e, &info) == 0 || !info.dli_fname || info.dli_fname[0] != '/') return {};
        // Several entries may live in one file: if FreeType were built into SDL_ttf, both
        // addresses would give the same path, listed once.
        if (std::find(files.begin(), files.end(), info.dli_fname) == files.end())
            files.push_back(info.dli_fname);
    }
    return files;
}
}  // namespace

std::vector<std::string> ImageFiles() {
    const ImageLibrary* t = Image();
    if (!t) return {};
    return filesOf({reinterpret_cast<const void*>(t->Linked_Version)});
}

std::vector<std::string> TextFiles() {
    const TextLibrary* t = Text();
    // The table is tested first, as the handle alone does not prove the library is open. dlsym on
    // a handle also searches the libraries it depends on, which is how the two foreign names are
    // found.
    if (!t || !gTextLibrary) return {};
    // FreeType and HarfBuzz come in with SDL_ttf: their entry points are found through it.
    return filesOf({reinterpret_cast<const void*>(t->Linked_Version),
                    ::dlsym(gTextLibrary, "FT_Library_Version"), ::dlsym(gTextLibrary, "hb_version")});
}
#else
std::vector<std::string> ImageFiles() {
    return {};
}
std::vector<std::string> TextFiles() {
    return {};
}
#endif

#else

// Taking the address is what ties the program to the library at link time; nothing can be missing
// at run time, so these accessors never return null.
#define WW_LINKED(field, function) t.field = &function;

const MixerLibrary* Mixer() {
    static const MixerLibrary table = [] {
        MixerLibrary t{};
        WW_MIXER_ENTRIES(WW_LINKED)
        return t;
    }();
    return &table;
}

const ImageLibrary* Image() {
    static const ImageLibrary table = [] {
        ImageLibrary t{};
        WW_IMAGE_ENTRIES(WW_LINKED)
        return t;
    }();
    return &table;
}

const TextLibrary* Text() {
    static const TextLibrary table = [] {
        TextLibrary t{};
        WW_TEXT_ENTRIES(WW_LINKED)
        return t;
    }();
    return &table;
}

#undef WW_LINKED

std::vector<std::string> ImageFiles() {
    return {};
}
std::vector<std::string> TextFiles() {
    return {};
}

#endif

#undef WW_MIXER_ENTRIES
#undef WW_IMAGE_ENTRIES
#undef WW_TEXT_ENTRIES

}  // namespace plat
