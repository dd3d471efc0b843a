#include "app/GameSnapshot.h"

#include "app/Snapshot.h"
#include "core/GameManager.h"
#include "core/SaveFile.h"
#include "engine/Engine.h"
#include "ui/WindowSnapshot.h"

namespace app {

namespace {

nlohmann::json gameSection(eng::Engine&) {
    GameManager* g = GameManager::_instance;
    if (!g) return nlohmann::json::object();
    // Everything the save holds, as it would be written now, plus the run-time flags.
    nlohmann::json j = nlohmann::json::parse(SerializeSave(g->toSaveData(g->lastQuitTime)), nullptr, false);
    if (j.is_discarded()) j = nlohmann::json::object();
    j["isStartDoubleIncome"] = g->isStartDoubleIncome;
    j["incomeType"] = static_cast<int>(g->incomeType);
    j["isGuilding"] = g->isGuilding;
    j["OriOfflineCoins"] = g->OriOfflineCoins.toString();
    j["TodayClickNumber"] = g->TodayClickNumber;
    return j;
}

}  // namespace

void RegisterGameSnapshotSections() {
    SetSnapshotSection("game", gameSection);
    SetSnapshotSection("windows", [](eng::Engine& engine) { return DescribeWindows(engine.scene()); });
}

}  // namespace app
