/*
 * Builds the game's parts of the JSON snapshot from live objects. Each section function takes the
 * engine and returns one JSON value, and RegisterGameSnapshotSections stores these functions by
 * key in the table that MakeSnapshot walks. Registering therefore reads no game state; a section
 * looks at the game anew for every snapshot. Where the manager or controller it needs is absent, a
 * section returns an empty object or array.
 */
#include "app/GameSnapshot.h"

#include <cmath>
#include "app/BonusSnapshot.h"
#include "app/Snapshot.h"
#include "app/WebRecorder.h"
#include "core/GameManager.h"
#include "core/SaveFile.h"

#include "engine/Engine.h"
#include "engine/Scene.h"
#include "floor/SLCarAnimation.h"
#include "floor/SLMachineControll.h"
#include "floor/SLMachineScript.h"
#include "ui/WindowSnapshot.h"

namespace app {

namespace {

nlohmann::json gameSection(eng::Engine&) {
    GameManager* g = GameManager::_instance;
    if (!g) return nlohmann::json::object();
    // Everything the save holds, as it would be written now, plus the run-time flags.
    nlohmann::json j = nlohmann::json::parse(SerializeSave(g->toSaveData(g->lastQuitTime)), nullptr, false);
    // With exceptions turned off in the parse, text that is not JSON comes back as a discarded
    // value. It becomes an empty object so that the run-time flags below can still be added.
    if (j.is_discarded()) j = nlohmann::json::object();
    j["isStartDoubleIncome"] = g->isStartDoubleIncome;
    j["incomeType"] = static_cast<int>(g->incomeType);
    j["isGuilding"] = g->isGuilding;
    j["OriOfflineCoins"] = g->OriOfflineCoins.toString();
    j["TodayClickNumber"] = g->TodayClickNumber;
    return j;
}

nlohmann::json machinesSection(eng::Engine& engine) {
    auto out = nlohmann::json::array();
    auto* control = engine.scene().FindComponent<SLMachineControll>();
    if (!control) return out;
    for (size_t i = 0; i < control->MachinesArr.size(); ++i) {
        SLMachineScript* m = control->MachinesArr[i].get();
        if (!m) continue;
        // Empty slots are skipped, so readers must go by "index" and not by the place in this
        // array: with slot 1 of three empty, the entries carry 0 and 2. The queues are given as
        // lengths only.
        out.push_back({{"index", i},
                       {"FixingLevel", m->FixingLevel()},
                       {"PaintingLevel", m->PaintingLevel()},
                       {"AddingLevel", m->AddingLevel()},
                       {"waitingArr", m->waitingArr.size()},
                       {"CurrentFixingArr", m->CurrentFixingArr.size()},
                       {"CurrentPaintingArr", m->CurrentPaintingArr.size()},
                       {"CurrentAddingParts", m->CurrentAddingParts.size()}});
    }
    return out;
}

nlohmann::json carsSection(eng::Engine& engine) {
    auto out = nlohmann::json::array();
    for (SLCarAnimation* car : engine.scene().FindComponents<SLCarAnimation>()) {
        if (!car->gameObject().activeInHierarchy()) continue;
        eng::Vec3 p = car->transform().position();
        // Widened to double before rounding, so the JSON shows the short number: 1.23456 becomes
        // 1234.56, then 1235, then 1.235.
        auto round3 = [](float v) { return std::round(double(v) * 1000.0) / 1000.0; };
        out.push_back({{"name", car->gameObject().name()},
                       {"line", car->CurrentLine},
                       {"kind", car->CurrentType},
                       {"state", SLCarAnimationTypeName(car->type())},
                       {"stageSeconds", round3(car->realTime)},
                       {"normalStageSeconds", round3(car->normalStageSeconds())},
                       {"position", {round3(p.x), round3(p.y), round3(p.z)}}});
    }
    return out;
}

}  // namespace

void RegisterGameSnapshotSections() {
    // These keys replace the empty defaults of MakeSnapshot, while "bonuses" and "webAddresses"
    // have no default and appear only once registered here.
    SetSnapshotSection("machines", machinesSection);
    SetSnapshotSection("cars", carsSection);
    SetSnapshotSection("game", gameSection);
    SetSnapshotSection("bonuses", BonusSnapshot);
    SetSnapshotSection("windows", [](eng::Engine& engine) { return DescribeWindows(engine.scene()); });
    SetSnapshotSection("webAddresses", [](eng::Engine&) { return nlohmann::json(RecordedWebAddresses()); });
}

}  // namespace app
