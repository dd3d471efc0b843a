#pragma once
// The "bonuses" section of a state snapshot: the floating bottle, the offer icon, the running buff and what
// a stage pays under it.
#include <nlohmann/json.hpp>

namespace eng {
class Engine;
}

namespace app {

//   {"bottle": {"flying", "shown", "distanceTravelled"},
//    "offer": {"shown", "btnType", "starTime", "isRand"},
//    "buff": {"running", "incomeType", "secondsLeft"},
//    "stagePay": {"coins", "exp"}}   a fixing stage of line 0 for a car of kind 0, as it would pay now
nlohmann::json BonusSnapshot(eng::Engine& engine);

}  // namespace app
