#include "engine/AssetFile.h"

#include <SDL_rwops.h>

#if defined(__unix__) && !defined(__ANDROID__)
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace eng {

std::string AssetPath(const std::string& root, const std::string& relative) {
    if (root.empty()) return relative;
    if (root.back() == '/') return root + relative;
    return root + "/" + relative;
}

SDL_RWops* OpenAsset(const std::string& file) {
    if (file.empty()) return nullptr;
    return SDL_RWFromFile(file.c_str(), "rb");
}

bool AssetExists(const std::string& file) {
#if defined(__unix__) && !defined(__ANDROID__)
    // On the desktop assets are files: opened and looked at, without SDL's buffered stream, its seeks and
    // a first read (every sprite is looked for this way at start).
    if (file.empty()) return false;
    const int fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) return false;
    struct stat st {};
    const bool regular = ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode);
    ::close(fd);
    return regular;
#else
    SDL_RWops* rw = OpenAsset(file);
    if (!rw) return false;
    // A folder opens on some systems, but it has no bytes to read.
    char byte = 0;
    const Sint64 size = SDL_RWsize(rw);
    const bool readable = size == 0 || (size > 0 && SDL_RWread(rw, &byte, 1, 1) == 1);
    SDL_RWclose(rw);
    return readable;
#endif
}

std::optional<std::string> ReadAsset(const std::string& file) {
    SDL_RWops* rw = OpenAsset(file);
    if (!rw) return std::nullopt;
    // Read until the end rather than trusting the size: a folder reports a size it has no bytes for.
    const Sint64 size = SDL_RWsize(rw);
    std::string text;
    char chunk[1 << 16];
    while (size_t got = SDL_RWread(rw, chunk, 1, sizeof chunk)) text.append(chunk, got);
    SDL_RWclose(rw);
    if (size < 0 || Sint64(text.size()) != size) return std::nullopt;
    return text;
}

std::string FileExtension(const std::string& file) {
    const size_t slash = file.find_last_of('/');
    const size_t dot = file.find_last_of('.');
    if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) return {};
    return file.substr(dot);
}

}  // namespace eng
