#pragma once
// What the interface shows, for state snapshots: every open window and every always-visible bar, with the
// texts on screen and the state of the buttons.
#include <nlohmann/json.hpp>

#include "engine/Object.h"

namespace eng {
class Scene;
}

// Marks an always-visible bar (top bar, upgrade bar) as a panel of its own in the snapshot.
class SnapshotPanel : public eng::Component {};

// A list of panels, open windows (and overlays on the window base that are not the window manager's, such
// as the first-run guide) first, in drawing order, then active bars in scene order:
//   {"panel": "window" | "overlay" | "notice" | "bar", "kind": <window kind> (windows only), "name": <object
//   name>,
//    "path": <object path>, "texts": {<object name>: <text>, ...},
//    "buttons": [{"name", "path", "active", "interactable"}, ...]}
// Texts are those active now; a name that repeats inside a panel is keyed by its path below the panel.
// Buttons are all of the panel's, hidden ones too, "active" telling whether they show.
nlohmann::json DescribeWindows(eng::Scene& scene);
