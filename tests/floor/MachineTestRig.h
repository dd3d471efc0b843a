#pragma once
// A small hand-made service floor for the route, machine and spawn tests: the game state, hand-set table
// rows, the resource loader, N straight routes, N machines with three visual levels each (stage machines,
// lights, animators), the lever, the views, the car controller and the path manager.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "core/GameManager.h"
#include "core/ResourceManager.h"
#include "engine/Animator.h"
#include "engine/Resources.h"
#include "floor/CarTemplates.h"
#include "floor/SLCarAnimation.h"
#include "floor/SLCarsControll.h"
#include "floor/SLMachineAnimators.h"
#include "floor/SLMachineControll.h"
#include "floor/SLMachineLevel1.h"
#include "floor/SLMachineScript.h"
#include "floor/SLPathCompoent.h"
#include "floor/SLPathControl.h"
#include "floor/SLPathManager.h"
#include "tables/SLLevelManager.h"
#include "tests/engine/TestPlatform.h"

namespace rig {

// A straight route along x at height y: three queue points, the head, fixing, painting and adding-parts
// markers, the speed-up point and the end.
inline void FillStraightRoute(SLPathCompoent& r, float y) {
    auto at = [y](float x) { return eng::Vec3{x, y, 0}; };
    const float xs[] = {1, 2, 3, 4, 4, 6, 6, 8, 8, 10, 10, 12, 14};
    r.PathInfo.clear();
    for (float x : xs) r.PathInfo.push_back({at(x), {0, 90, 0}});
    r.StartLoacation = at(0.5f);
    r.WaitingEndedLocation = at(4);
    r.FixLocation = at(6);
    r.SprayPaintingLoacation = at(8);
    r.AccessoryLocation = at(10);
    r.SpeedUpLocation = at(12);
}

struct MachineParts {
    SLMachineScript* machine = nullptr;
    std::vector<SLMachineLevel1*> levels;
};

struct Floor : test::EngineFixture {
    GameManager* gm = nullptr;
    SLLevelManager* tables = nullptr;
    ResourceManager* loader = nullptr;
    SLPathControl* paths = nullptr;
    SLMachineControll* machines = nullptr;
    SLCarsControll* cars = nullptr;
    SLPathManager* pathManager = nullptr;
    std::vector<SLPathCompoent*> routes;
    std::vector<MachineParts> parts;

    explicit Floor(int lines = 2, eng::EngineConfig config = {}) : test::EngineFixture(std::move(config)) {
        eng::Scene& s = scene();
        eng::Scene::BuildScope scope(s);
        gm = s.CreateObject("GameManager")->AddComponent<GameManager>();
        // The tables' object stays inactive so the rows set here are never replaced by a load.
        eng::GameObject* tablesObj = s.CreateObject("SLLevelManager");
        tablesObj->SetActive(false);
        tables = tablesObj->AddComponent<SLLevelManager>();
        gm->LevelManager = tables;
        setFrequency(2.0f);
        setSpeedTime(3.0f);
        loader = s.CreateObject("ResourceManager")->AddComponent<ResourceManager>();
        paths = s.CreateObject("SLPathControl")->AddComponent<SLPathControl>();
        machines = s.CreateObject("SLMachineControll")->AddComponent<SLMachineControll>();
        for (int i = 0; i < lines; ++i) {
            auto* r = s.CreateObject("path_" + std::to_string(i), &paths->gameObject())
                          ->AddComponent<SLPathCompoent>();
            FillStraightRoute(*r, 5.0f + 10.0f * float(i));
            paths->AllPathArr.push_back(r);
            routes.push_back(r);
            parts.push_back(buildMachine(s, i));
            machines->MachinesArr.push_back(parts.back().machine);
        }
        cars = s.CreateObject("SLCarsControll")->AddComponent<SLCarsControll>();
        pathManager = s.CreateObject("SLPathManager")->AddComponent<SLPathManager>();
    }

    // The game state saves when it goes; let it go while its data folder is still there.
    ~Floor() { scene().DestroyAll(); }

    static MachineParts buildMachine(eng::Scene& s, int index) {
        MachineParts out;
        eng::GameObject* root = s.CreateObject("machine_" + std::to_string(index));
        out.machine = root->AddComponent<SLMachineScript>();
        for (int lv = 0; lv < 3; ++lv) {
            eng::GameObject* levelObj = s.CreateObject("level_" + std::to_string(lv + 1), root);
            auto* level = levelObj->AddComponent<SLMachineLevel1>();
            const char* stageNames[] = {"Fixing", "Painting", "Adding"};
            for (int stage = 0; stage < 3; ++stage) {
                eng::GameObject* m = s.CreateObject(std::string(stageNames[stage]) + "Machine", levelObj);
                auto* anim = m->AddComponent<eng::Animator>();
                SetUpStageAnimator(*anim, stage);
                eng::GameObject* busy = s.CreateObject("busy", m);
                eng::GameObject* free = s.CreateObject("free", m);
                switch (stage) {
                    case 0:
                        level->FixingMachine = m;
                        level->FixingAnimation = anim;
                        level->FixingBusyModel = busy;
                        level->FixingFreeModel = free;
                        break;
                    case 1:
                        level->PaintingMachine = m;
                        level->PaintingAnimation = anim;
                        level->PaintingBusyModel = busy;
                        level->PaintingFreeModel = free;
                        break;
                    default:
                        level->AddingMachine = m;
                        level->AddingAnimation = anim;
                        level->AddingBusyModel = busy;
                        level->AddingFreeModel = free;
                        break;
                }
            }
            out.machine->Machines.push_back(level);
            out.levels.push_back(level);
        }
        out.machine->PaintingDefaultView = s.CreateObject("PaintingDefaultView", root);
        out.machine->AddingDefaultView = s.CreateObject("AddingDefaultView", root);
        out.machine->emputyView = s.CreateObject("emputyView", root);
        out.machine->stageView = s.CreateObject("stageView", root);
        eng::GameObject* lever = s.CreateObject("LiftingLever", root);
        auto* leverAnim = lever->AddComponent<eng::Animator>();
        SetUpLiftingLeverAnimator(*leverAnim, 0.5f);
        out.machine->LiftingLever = leverAnim;
        return out;
    }

    // Saved stage levels, three per machine, the rest of the 24 entries 0.
    void setLevels(std::vector<int32_t> levels) {
        levels.resize(24, 0);
        gm->MachineLevels = std::move(levels);
    }
    void setFrequency(float seconds) {
        auto row = std::make_shared<AddtionLevelInfoModel>();
        row->car_freq_time = seconds;
        tables->frequencyLevelModel = row;
    }
    void setSpeedTime(float seconds) {
        auto row = std::make_shared<LevelInfoModel>();
        row->speedTime = seconds;
        tables->currentSpeedModel = row;
    }
    void setEquipLocation(int32_t slot) {
        auto row = std::make_shared<LevelInfoModel>();
        row->equipLocation = slot;
        tables->currentEquipModel = row;
    }

    SLMachineScript& machine(int i) { return *parts[size_t(i)].machine; }
    SLMachineLevel1& level(int machineIndex, int levelIndex) {
        return *parts[size_t(machineIndex)].levels[size_t(levelIndex)];
    }

    // Car templates "CarPathPrefeb/SLCar_type_0".."_8" whose copies never run their journey (the root stays
    // inactive); `built` counts the copies made.
    void registerIdleCars() {
        for (int kind = 0; kind <= kCarKinds; ++kind)  // one beyond the last kind as well
            engine.resources().RegisterTemplate(SLPathManager::CarTemplatePath(kind),
                                                eng::Template{"car", [this](eng::GameObject& root) {
                                                                  root.SetActive(false);
                                                                  root.AddComponent<SLCarAnimation>();
                                                                  ++built;
                                                              }});
    }
    int built = 0;

    // A car that never runs its journey (its object stays inactive), for driving the controller by hand.
    SLCarAnimation* idleCar(const std::string& name = "car") {
        eng::GameObject* obj = scene().CreateObject(name);
        obj->SetActive(false);
        return obj->AddComponent<SLCarAnimation>();
    }
};

}  // namespace rig
