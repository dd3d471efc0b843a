#pragma once
// Packaged files are read through SDL's file layer (SDL_RWops), so the same code reads a folder on the
// desktop and the asset store inside an Android package, where there are no files to stat or list. A
// packaged file is named by an asset root and a path relative to it; an empty root means the package's
// own assets (Android), which SDL opens by their relative path.
#include <cstdint>
#include <optional>
#include <string>

struct SDL_RWops;

namespace eng {

// root + "/" + relative, or relative alone when the root is empty.
std::string AssetPath(const std::string& root, const std::string& relative);

// Whether the file opens for reading (a folder, a device or a pipe does not count).
bool AssetExists(const std::string& file);

// The whole file; nullopt when it cannot be opened or read in full.
std::optional<std::string> ReadAsset(const std::string& file);

// The text after the last dot of the last path part, with the dot (".svg"); empty when there is none.
std::string FileExtension(const std::string& file);

// Opens a file for reading; nullptr (SDL_GetError says why) when it cannot. The caller closes it.
SDL_RWops* OpenAsset(const std::string& file);

}  // namespace eng
