#pragma once
// What the HUD asks of the rest of the game besides the game state: the analytics sender.
#include "analytics/StatisticalType.h"
#include "engine/Event.h"

namespace hud {

// Reports one analytics event through the scene's analytics sender (SLStatisticalManager::AddStatistical)
// when there is one, and raises `reported` either way.
void Report(StatisticalType type);

// Everything the HUD reported, in order; for diagnostics and tests.
inline eng::Event<StatisticalType> reported;

}  // namespace hud
