#pragma once
// A whole service floor in a scene, for the floor's data tests, its look and its benchmark: built from the
// shipped data, every machine raised to a level, and cars put straight into the stages and queues through
// the car controller's own entry points.
#include <string>
#include <vector>

#include "engine/Engine.h"
#include "engine/Resources.h"
#include "engine/Scene.h"
#include "floor/CarTemplates.h"
#include "floor/FloorBuilder.h"
#include "floor/SLCarAnimation.h"
#include "floor/SLCarsControll.h"
#include "floor/SLMachineControll.h"
#include "floor/SLMachineScript.h"
#include "floor/SLPathManager.h"

namespace floortest {

inline eng::EngineConfig Config(uint64_t seed = 7) {
    eng::EngineConfig c;
    c.seed = seed;
    c.assetRoots = {WW_SOURCE_DIR "/assets"};
    c.fontFile = WW_SOURCE_DIR "/assets/fonts/Comfortaa-Bold.ttf";
    return c;
}

// Builds the floor and runs its first frame (the machines take their routes before the first frame).
inline void Build(eng::Engine& engine) {
    RegisterCarTemplates(engine.resources());
    BuildServiceFloor(engine.scene(), nullptr);
    engine.Frame();
}

inline void SetLevels(int fixing, int painting, int adding) {
    for (auto& ref : SLMachineControll::Instance()->MachinesArr) {
        ref->setFixingLevel(fixing);
        ref->setPaintingLevel(painting);
        ref->setAddingLevel(adding);
    }
}

inline eng::GameObject* NewCar(eng::Engine& engine, int kind) {
    auto asset = engine.resources().LoadNow(SLPathManager::CarTemplatePath(kind));
    return engine.scene().Instantiate(*asset->objectTemplate);
}

// One car in every built stage of every machine, held there (a long stage) so the picture stands still.
inline std::vector<SLCarAnimation*> FillStages(eng::Engine& engine, float holdSeconds = 1e6f) {
    std::vector<SLCarAnimation*> cars;
    int kind = 0;
    const SLCarAnimationType stages[3] = {SLCarAnimationType::Fixing, SLCarAnimationType::Painting,
                                          SLCarAnimationType::AddingParts};
    for (auto& ref : SLMachineControll::Instance()->MachinesArr)
        for (int stage = 0; stage < 3; ++stage) {
            if (ref->LevelOf(stage) <= 0) continue;
            eng::GameObject* obj = NewCar(engine, kind % kCarKinds);
            SLCarsControll::Instance()->SetDefaultCar(obj, ref.get(), kind % kCarKinds, stages[stage]);
            cars.push_back(obj->GetComponent<SLCarAnimation>());
            ++kind;
        }
    engine.Frame();  // their set-up
    for (SLCarAnimation* c : cars) c->realTime = holdSeconds;
    return cars;
}

// `perLine` new cars for every line, joining the queues as spawned cars do.
inline std::vector<SLCarAnimation*> FillQueues(eng::Engine& engine, int perLine, int firstKind = 3) {
    std::vector<SLCarAnimation*> cars;
    const int lines = int(SLMachineControll::Instance()->MachinesArr.size());
    for (int i = 0; i < perLine * lines; ++i) {
        const int kind = (firstKind + i) % kCarKinds;
        eng::GameObject* obj = NewCar(engine, kind);
        SLCarsControll::Instance()->LoadCarsCallBack(obj, kind);
        cars.push_back(obj->GetComponent<SLCarAnimation>());
    }
    return cars;
}

}  // namespace floortest
