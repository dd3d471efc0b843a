#pragma once
// The twelve car kinds, "CarPathPrefeb/SLCar_type_0" .. "_11", each with its own body shape and colours:
// 0 to 3 drive from the start, 4 to 11 are unlocked on the facility panel's car list.
//
// A car's tree: the root carries SLCarAnimation; its first child "body" is the part the journey turns a
// half turn about its own y axis at set-up; below it the damaged look "badCar", the repaired look
// "goodCar" with its paint variants "Painting_0.." (0 the plain repaired colour) and the add-on "parts".
// Cars stand in the car controller's local space, whose z points up from the floor; the body's own y is
// that up axis.
#include <string>

namespace eng {
class GameObject;
class Resources;
}  // namespace eng

// The grade of each kind (SLCarAnimation::carLevel), as the templates set it.
int CarLevelOfKind(int kind);
// "hatchback", "sedan", ... for logs and tools.
const char* CarKindName(int kind);
inline constexpr int kCarKinds = 12;
// Car-controller units per world unit: the car bodies are modelled in world units and scaled up by this.
inline constexpr float kCarUnitsPerWorldUnit = 20.0f;

void RegisterCarTemplates(eng::Resources& resources);

// At the end of a car's journey its body (the first child, with every look below it) is kept for the next
// car of its kind, which then takes it instead of building its own; the car's root and journey are always
// new. False when it was not kept (not a body of these templates, or enough of its kind are kept).
bool KeepCarBody(eng::GameObject& car);
