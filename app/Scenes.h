#pragma once
// The game's scenes, registered with the engine by name.
#include "app/Options.h"

namespace eng {
class Engine;
}

namespace app {

inline constexpr const char* kFirstScene = "Launch";
// The splash, which moves on to "SLMainScene" after a tenth of a second.
inline constexpr const char* kLaunchScene = "Launch";

void RegisterScenes(eng::Engine& engine, const Options& options);

}  // namespace app
