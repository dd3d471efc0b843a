/*
 * Assembles one JSON document from the engine's clock, the registered sections and the scene's
 * object tree. SetSnapshotSection fills a table shared by the whole process, and MakeSnapshot
 * calls each entry with the engine.
 */
#include "app/Snapshot.h"

#include <fstream>
#include <map>

#include "engine/Engine.h"
#include "engine/Scene.h"

namespace app {

namespace {

std::map<std::string, SnapshotSection>& sections() {
    // Created on first use, so it exists even for a caller that runs during static initialisation.
    static std::map<std::string, SnapshotSection> s;
    return s;
}

nlohmann::json objectTree(const eng::GameObject& o) {
    nlohmann::json j;
    j["name"] = o.name();
    // The object's own switch: a child under a switched-off parent can still show true.
    j["active"] = o.activeSelf();
    if (o.childCount()) {
        auto& kids = j["children"] = nlohmann::json::array();
        for (auto& ch : o.children())
            if (!ch->isDestroyed()) kids.push_back(objectTree(*ch));
    }
    return j;
}

}  // namespace

void SetSnapshotSection(const std::string& key, SnapshotSection section) {
    sections()[key] = std::move(section);
}

nlohmann::json MakeSnapshot(eng::Engine& engine) {
    nlohmann::json j;
    j["frame"] = engine.time().frameCount;
    j["time"] = engine.time().time;
    // Defaults keep these keys present when no section is registered for them.
    j["game"] = nlohmann::json::object();
    j["machines"] = nlohmann::json::array();
    j["cars"] = nlohmann::json::array();
    j["windows"] = nlohmann::json::array();
    for (auto& [key, fn] : sections()) j[key] = fn(engine);
    auto& objs = j["objects"] = nlohmann::json::array();
    for (auto& root : engine.scene().roots())
        if (!root->isDestroyed()) objs.push_back(objectTree(*root));
    return j;
}

bool WriteSnapshot(eng::Engine& engine, const std::string& file) {
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    if (!out) return false;
    out << MakeSnapshot(engine).dump(2) << '\n';
    // Flushing first lets a late write error show in the result.
    return bool(out.flush());
}

}  // namespace app
