#pragma once
// The program: finds its assets, opens the platform, builds the engine and runs the frame loop.
#include <optional>
#include <string>

#include "app/Options.h"

namespace app {

// The one folder every packaged file is read from, relative to it. --assets when given; otherwise beside
// the installed program (<prefix>/bin/../share/wrenchworks); otherwise, in a developer build only, the
// source tree's assets. On Android the package's own assets (an empty root). nullopt when none is there.
std::optional<std::string> FindAssetRoot(const std::string& explicitDir);

// The interface font, relative to the asset root.
inline constexpr const char* kFontFile = "fonts/Comfortaa-Bold.ttf";
// The game's icon (the window's, and the installed one), relative to the asset root.
inline constexpr const char* kIconFile = "Icon/wrenchworks.svg";

// Where a window keeps its rasterised pictures, inside the data folder.
inline constexpr const char* kSpriteCacheFolder = "sprite-cache";

int Run(const Options& options);

}  // namespace app
