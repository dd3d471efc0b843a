#pragma once
// The game's scenes, registered with the engine by name.
#include "app/Options.h"

namespace eng {
class Engine;
}

namespace app {

inline constexpr const char* kFirstScene = "SLMainScene";

void RegisterScenes(eng::Engine& engine, const Options& options);

}  // namespace app
