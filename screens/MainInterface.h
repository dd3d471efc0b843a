#pragma once
// The always-visible interface of the main scene: the top bar (counters, experience bar, level button), the
// side panel with the settings drawer, and the upgrade bar, on one interface canvas.
//
// The interface canvas also carries the window manager (UIManager) and the notice layer, unless the scene
// already has a window manager, in which case that one is used and nothing is added for it. Objects are
// named as the fields of the components that hold them (priceButton, levelBtn, moneyText, settingPop, ...),
// so scripts and tests find them by name.
//
// Call it inside a Scene::BuildScope, after the game state and the level tables exist.
#include "engine/Object.h"
#include "engine/Scene.h"

// Names of the objects the builder makes, for tools, scripts and tests.
namespace hudnames {
inline constexpr const char* kCanvas = "HUDCanvas";
inline constexpr const char* kTopBar = "TopBar";
inline constexpr const char* kSidePanel = "SidePanel";
inline constexpr const char* kUpgradeBar = "UpgradeBar";
inline constexpr const char* kGearButton = "settingButton";
inline constexpr const char* kSignInButton = "signInButton";
inline constexpr const char* kLuckyWheelButton = "luckyWheelButton";
inline constexpr const char* kManagerButton = "manButton";
}  // namespace hudnames

// Drawing order of the interface canvas: above the floor's screen-touch canvas, below every window.
inline constexpr int kHudSortingOrder = 100;

// Builds the interface canvas with everything on it and returns its root object.
eng::GameObject* BuildMainInterface(eng::Scene& scene);
