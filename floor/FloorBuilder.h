#pragma once
// Builds the whole service floor into a scene from the floor data: the station's ground, roads and bays,
// the routes (SLPathControl), the machines with their three visual levels, lights, lever, placeholders and
// empty lots (SLMachineControll), the car controller and path manager, the main camera with CameraMove,
// and the screen-touch interface object with its income-label template.
#include "engine/Object.h"
#include "engine/Scene.h"
#include "floor/FloorData.h"

// Builds the floor under `parent` (nullptr: the scene root) from "Scenes/floor"; logs and builds nothing
// when the data cannot be read. Open a Scene::BuildScope around it so the components wake once wired.
void BuildServiceFloor(eng::Scene& scene, eng::GameObject* parent);
// The same from data already read.
void BuildServiceFloor(eng::Scene& scene, eng::GameObject* parent, const FloorData& data);

class SLPathCompoent;
// A route takes its points and its stops' markers from the data (the car spacing is the floor's).
void FillRoute(SLPathCompoent& route, const FloorRouteData& r);

// Names of the objects the builder makes, for tools and tests.
namespace floornames {
inline constexpr const char* kRoot = "ServiceFloor";
inline constexpr const char* kCars = "SLCarsControll";
inline constexpr const char* kPaths = "SLPathControl";
inline constexpr const char* kMachines = "SLMachineControll";
inline constexpr const char* kCamera = "Main Camera";
inline constexpr const char* kTouchCanvas = "FloorTouchCanvas";
inline constexpr const char* kTouch = "ScreenTouch";
}  // namespace floornames
