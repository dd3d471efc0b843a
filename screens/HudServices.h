#pragma once
// What the HUD asks of the rest of the game besides the game state: the analytics sender.
#include "analytics/StatisticalType.h"
#include "engine/Event.h"

namespace eng {
class GameObject;
}

namespace hud {

// Reports one analytics event through the scene's analytics sender (SLStatisticalManager::AddStatistical)
// when there is one, and raises `reported` either way.
void Report(StatisticalType type);

// A coin purchase on `element` (a card, a facility button): it pops and a few coins fly to it from the coin
// counter, with the coin sound.
void PurchaseFeedback(eng::GameObject& element);

// A window is open or on its way: the HUD's buttons that open windows do nothing then. The shade of an open
// window keeps taps off them anyway; this covers the frames before a window first shows (its template
// loading) and two fingers pressing two buttons at once, which would stack one window over another.
bool WindowInTheWay();

// Everything the HUD reported, in order; for diagnostics and tests.
inline eng::Event<StatisticalType> reported;

}  // namespace hud
