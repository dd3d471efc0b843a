#pragma once
// The program: finds its assets, opens the platform, builds the engine and runs the frame loop.
#include <string>
#include <vector>

#include "app/Options.h"

namespace app {

// The folders searched for assets: --assets, then beside the program, then the source tree.
std::vector<std::string> FindAssetRoots(const std::string& explicitDir);
std::string FindFont(const std::vector<std::string>& assetRoots);

int Run(const Options& options);

}  // namespace app
