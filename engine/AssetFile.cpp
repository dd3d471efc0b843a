#include "engine/AssetFile.h"

#include <SDL_rwops.h>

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
    SDL_RWops* rw = OpenAsset(file);
    if (!rw) return false;
    // A folder opens on some systems, but it has no bytes to read.
    char byte = 0;
    const Sint64 size = SDL_RWsize(rw);
    const bool readable = size == 0 || (size > 0 && SDL_RWread(rw, &byte, 1, 1) == 1);
    SDL_RWclose(rw);
    return readable;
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
