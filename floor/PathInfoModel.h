#pragma once
// One point of a service line's route.
#include "engine/Math.h"

struct PathInfoModel {
    // The point, in the local space of the car controller's object (cars live under that object).
    eng::Vec3 location{};
    // Euler angles in degrees that a car takes while it drives towards this point.
    eng::Vec3 Rotaion{};
};
