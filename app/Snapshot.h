#pragma once
// State snapshots: the game's state as JSON, for tests, bug reports and balance work.
#include <functional>
#include <nlohmann/json.hpp>
#include <string>

namespace eng {
class Engine;
}

namespace app {

// Top-level keys: "frame", "time", "game", "machines", "cars", "windows", "objects".
nlohmann::json MakeSnapshot(eng::Engine& engine);
bool WriteSnapshot(eng::Engine& engine, const std::string& file);

// Sections filled by the game's own code ("game", "machines", "cars", "windows").
using SnapshotSection = std::function<nlohmann::json(eng::Engine&)>;
void SetSnapshotSection(const std::string& key, SnapshotSection section);

}  // namespace app
