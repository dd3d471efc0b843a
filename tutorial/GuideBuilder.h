#pragma once
// Builds the first-run guide on a canvas of its own, above the main interface and below every window, and
// points it at the interface's controls (found by their names). Call it inside a Scene::BuildScope, after
// the main interface has been built.
#include "engine/Object.h"
#include "engine/Scene.h"

namespace guidenames {
inline constexpr const char* kRoot = "GuildUI";
inline constexpr const char* kMask = "mask";
inline constexpr const char* kButton = "mBtn";
inline constexpr const char* kNextButton = "NextButton";
}  // namespace guidenames

// Drawing order of the guide's canvas: above the interface (100), below the windows (200000 and up).
inline constexpr int kGuideSortingOrder = 1000;

eng::GameObject* BuildGuide(eng::Scene& scene);
