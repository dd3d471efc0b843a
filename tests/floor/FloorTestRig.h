#pragma once
// A small hand-made service floor for the journey, payment, route, machine and spawn tests: the game state
// with hand-set table rows, N straight routes, N machines and the car controller, plus what a test asks for
// in its options: the machines' three visual levels (stage machines, lights, animators, the lever and the
// views), the resource loader with the path manager, and a world camera with the screen-touch layer and its
// income-label template. Cars come from a test template with the named look objects and are put into a
// queue or a stage through the controller, as the spawner does.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "core/GameManager.h"
#include "core/ResourceManager.h"
#include "engine/Animator.h"
#include "engine/Camera.h"
#include "engine/Engine.h"
#include "engine/Resources.h"
#include "engine/Scene.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/RectTransform.h"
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
#include "floor/SLShowCoineView.h"
#include "floor/ScreenTouchEventScript.h"
#include "tables/SLLevelManager.h"
#include "tests/engine/TestPlatform.h"

namespace floortest {

// The two turns the tests' route points are written with: the journey and payment tests turn them about z,
// the machine, route and spawn tests about y.
inline constexpr eng::Vec3 kTurnedAboutZ{0, 0, 90};
inline constexpr eng::Vec3 kTurnedAboutY{0, 90, 0};

// Along x at height y: queue slots 1, 2, 3, the head marker at 4, the fixing marker at 6, painting at 8,
// adding parts at 10, the speed-up point 12 and the end 14; every point turned by `angles`.
inline void FillStraightRoute(SLPathCompoent& r, float y, eng::Vec3 angles = kTurnedAboutY) {
    auto at = [y](float x) { return eng::Vec3{x, y, 0}; };
    const float xs[] = {1, 2, 3, 4, 4, 6, 6, 8, 8, 10, 10, 12, 14};
    r.PathInfo.clear();
    for (float x : xs) r.PathInfo.push_back({at(x), angles});
    r.StartLoacation = at(0.5f);
    r.WaitingEndedLocation = at(4);
    r.FixLocation = at(6);
    r.SprayPaintingLoacation = at(8);
    r.AccessoryLocation = at(10);
    r.SpeedUpLocation = at(12);
}

// One journey report as the car gave it, with the frame it came in.
struct Report {
    SLCarAnimationType type;
    int64_t frame;
};

struct RigOptions {
    int lines = 1;
    eng::EngineConfig config;
    eng::Vec3 routeAngles = kTurnedAboutY;
    // Each machine with its three visual levels, lights, animators, lever and views; else levels only.
    bool machineLooks = false;
    // The resource loader and the path manager, for the spawner's requests.
    bool loader = false;
    // The world camera and the screen-touch layer with its income-label template.
    bool cameraAndTouch = false;
    float speedTime = 3.0f;
    std::optional<float> carFrequencySeconds;
    // The price row at this price, no washroom speed-up and no drinks bonus.
    std::optional<BigInt> price;
    // Saved stage levels applied before the first frame, which the rig then runs; else the test sets the
    // levels and runs the frames itself.
    std::optional<std::vector<int32_t>> startLevels;
};

// The journey and payment tests' floor: a line per three levels, bare machines, the camera and touch
// layer, the price at 10, and the first frame run (the machines take the levels before it).
inline RigOptions JourneyFloor(std::vector<int32_t> levels = {1, 0, 0}, float speedTime = 3.01f,
                               uint64_t seed = 7) {
    RigOptions o;
    o.lines = int(levels.size() / 3);
    o.config.seed = seed;
    o.routeAngles = kTurnedAboutZ;
    o.cameraAndTouch = true;
    o.speedTime = speedTime;
    o.price = BigInt(10);
    o.startLevels = std::move(levels);
    return o;
}

// The machine, route and spawn tests' floor: `lines` machines with their looks, the loader and the path
// manager, a car every 2 s, and no frame run yet.
inline RigOptions MachineFloor(int lines = 2) {
    RigOptions o;
    o.lines = lines;
    o.machineLooks = true;
    o.loader = true;
    o.carFrequencySeconds = 2.0f;
    return o;
}

struct Rig : test::EngineFixture {
    GameManager* gm = nullptr;
    SLLevelManager* tables = nullptr;
    ResourceManager* loader = nullptr;
    SLPathControl* paths = nullptr;
    SLMachineControll* machines = nullptr;
    SLCarsControll* cars = nullptr;
    SLPathManager* pathManager = nullptr;
    ScreenTouchEventScript* touch = nullptr;
    eng::Camera* camera = nullptr;
    std::vector<SLPathCompoent*> routes;
    std::vector<SLMachineScript*> lines;
    std::vector<std::vector<SLMachineLevel1*>> looks;  // per machine, its three versions (with machineLooks)

    explicit Rig(RigOptions options) : test::EngineFixture(std::move(options.config)) {
        std::filesystem::create_directories(engine.config().dataDir);
        build(options);
        if (options.startLevels) {
            // The save file is applied at creation; the machines take these levels before their first frame.
            setLevels(*options.startLevels);
            engine.Frame();
        }
    }

    // The game state saves as it goes; let it do so while its data directory still exists.
    ~Rig() { scene().DestroyAll(); }

    void build(const RigOptions& o) {
        eng::Scene& s = scene();
        eng::Scene::BuildScope scope(s);
        gm = s.CreateObject("GameManager")->AddComponent<GameManager>();
        // Inactive, so that the rows set here are never replaced by a table load.
        eng::GameObject* tablesObj = s.CreateObject("SLLevelManager");
        tablesObj->SetActive(false);
        tables = tablesObj->AddComponent<SLLevelManager>();
        gm->LevelManager = tables;
        if (o.carFrequencySeconds) setFrequency(*o.carFrequencySeconds);
        setSpeedTime(o.speedTime);
        if (o.price) setPrice(*o.price, 0, 0);
        if (o.loader) loader = s.CreateObject("ResourceManager")->AddComponent<ResourceManager>();

        paths = s.CreateObject("SLPathControl")->AddComponent<SLPathControl>();
        machines = s.CreateObject("SLMachineControll")->AddComponent<SLMachineControll>();
        for (int i = 0; i < o.lines; ++i) {
            auto* r = s.CreateObject("path_" + std::to_string(i), &paths->gameObject())
                          ->AddComponent<SLPathCompoent>();
            FillStraightRoute(*r, 5.0f + 10.0f * float(i), o.routeAngles);
            paths->AllPathArr.push_back(r);
            routes.push_back(r);
            SLMachineScript* m =
                o.machineLooks
                    ? buildMachineWithLooks(s, i)
                    : s.CreateObject("machine_" + std::to_string(i))->AddComponent<SLMachineScript>();
            machines->MachinesArr.push_back(m);
            lines.push_back(m);
        }
        cars = s.CreateObject("SLCarsControll")->AddComponent<SLCarsControll>();
        if (o.loader) pathManager = s.CreateObject("SLPathManager")->AddComponent<SLPathManager>();
        if (o.cameraAndTouch) buildCameraAndTouch(s);
    }

    SLMachineScript* buildMachineWithLooks(eng::Scene& s, int index) {
        eng::GameObject* root = s.CreateObject("machine_" + std::to_string(index));
        auto* machine = root->AddComponent<SLMachineScript>();
        std::vector<SLMachineLevel1*>& versions = looks.emplace_back();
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
            machine->Machines.push_back(level);
            versions.push_back(level);
        }
        machine->PaintingDefaultView = s.CreateObject("PaintingDefaultView", root);
        machine->AddingDefaultView = s.CreateObject("AddingDefaultView", root);
        machine->emputyView = s.CreateObject("emputyView", root);
        machine->stageView = s.CreateObject("stageView", root);
        eng::GameObject* lever = s.CreateObject("LiftingLever", root);
        auto* leverAnim = lever->AddComponent<eng::Animator>();
        SetUpLiftingLeverAnimator(*leverAnim, 0.5f);
        machine->LiftingLever = leverAnim;
        return machine;
    }

    void buildCameraAndTouch(eng::Scene& s) {
        eng::GameObject* camObj = s.CreateObject("Main Camera");
        camObj->tag = eng::Camera::kMainTag;
        camObj->transform().setLocalPosition({7, 10, -20});
        camObj->transform().setLocalEulerAngles({20, 0, 0});
        camera = camObj->AddComponent<eng::Camera>();

        eng::GameObject* canvasObj = s.CreateObject("FloorTouchCanvas");
        canvasObj->AddComponent<eng::Canvas>();
        eng::RectTransform::Of(*canvasObj);
        eng::GameObject* touchObj = s.CreateObject("ScreenTouch", canvasObj);
        eng::RectTransform::Of(*touchObj).FillParent();
        touch = touchObj->AddComponent<ScreenTouchEventScript>();
        touch->conieView = {"conieView", [](eng::GameObject& root) {
                                eng::RectTransform::Of(root).sizeDelta = {160, 40};
                                auto* view = root.AddComponent<SLShowCoineView>();
                                eng::GameObject* textObj = root.scene().CreateObject("money", &root);
                                eng::RectTransform::Of(*textObj).FillParent();
                                view->money = textObj->AddComponent<eng::Text>();
                            }};
    }

    // Saved stage levels, three per machine; the save file keeps eight machines' worth, the rest stay 0.
    void setLevels(std::vector<int32_t> levels) {
        levels.resize(std::max<size_t>(levels.size(), 24), 0);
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
    void setPrice(BigInt price, int32_t wcPercent, int32_t drinks) {
        auto row = std::make_shared<LevelInfoModel>();
        row->price = std::move(price);
        tables->currentPriceModel = row;
        auto wc = std::make_shared<AddtionLevelInfoModel>();
        wc->wc_speed_extra_add = wcPercent;
        tables->wcLevelModel = wc;
        auto dr = std::make_shared<AddtionLevelInfoModel>();
        dr->floating_gifts_extra_price = drinks;
        tables->drinksLevelModel = dr;
    }

    SLMachineScript& machine(int i) { return *lines[size_t(i)]; }
    SLMachineLevel1& level(int machineIndex, int levelIndex) {
        return *looks[size_t(machineIndex)][size_t(levelIndex)];
    }

    // A car object as the car templates lay it out: the journey on the root, the body first, below it the
    // damaged and repaired looks, four paint variants and three parts.
    static eng::Template CarTemplate(int32_t carLevel = 1) {
        return {"SLCar_test", [carLevel](eng::GameObject& root) {
                    eng::Scene& s = root.scene();
                    auto* car = root.AddComponent<SLCarAnimation>();
                    car->carLevel = carLevel;
                    eng::GameObject* body = s.CreateObject("body", &root);
                    car->badCar = s.CreateObject("badCar", body);
                    eng::GameObject* good = s.CreateObject("goodCar", body);
                    car->goodCar = good;
                    for (int i = 0; i < 4; ++i)
                        car->Painting.push_back(s.CreateObject("Painting_" + std::to_string(i), good));
                    for (int i = 0; i < 3; ++i)
                        car->parts.push_back(s.CreateObject("part_" + std::to_string(i), good));
                }};
    }

    // A new car, in the queue of the line the controller picks, with its reports recorded from the start.
    SLCarAnimation* spawn(int carType = 0, std::vector<Report>* log = nullptr, int32_t carLevel = 1) {
        eng::GameObject* obj = scene().Instantiate(CarTemplate(carLevel));
        auto* car = obj->GetComponent<SLCarAnimation>();
        if (log) record(*car, *log);
        cars->LoadCarsCallBack(obj, carType);
        return car;
    }
    // A default car placed straight into a stage of machine `line`.
    SLCarAnimation* placeInto(int line, SLCarAnimationType stage, std::vector<Report>* log = nullptr,
                              int carType = 0) {
        eng::GameObject* obj = scene().Instantiate(CarTemplate());
        auto* car = obj->GetComponent<SLCarAnimation>();
        if (log) record(*car, *log);
        cars->SetDefaultCar(obj, lines[size_t(line)], carType, stage);
        return car;
    }
    void record(SLCarAnimation& car, std::vector<Report>& log) {
        car.CarAniamtionCallBack.add([&log, this](SLCarAnimationType t, int32_t, SLCarAnimation*) {
            log.push_back({t, engine.time().frameCount});
        });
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

    // Runs frames until pred holds (true) or `limit` frames have passed (false).
    template <class Pred>
    bool runUntil(Pred pred, int limit = 3000) {
        for (int i = 0; i < limit; ++i) {
            if (pred()) return true;
            engine.Frame();
        }
        return pred();
    }
    int64_t frame() { return engine.time().frameCount; }
};

// The reports with runs of the same state folded into one.
inline std::vector<SLCarAnimationType> Folded(const std::vector<Report>& log) {
    std::vector<SLCarAnimationType> out;
    for (const Report& r : log)
        if (out.empty() || out.back() != r.type) out.push_back(r.type);
    return out;
}
inline int64_t FirstFrameOf(const std::vector<Report>& log, SLCarAnimationType t, int64_t from = 0) {
    for (const Report& r : log)
        if (r.type == t && r.frame >= from) return r.frame;
    return -1;
}
inline int CountOf(const std::vector<Report>& log, SLCarAnimationType t) {
    int n = 0;
    for (const Report& r : log) n += r.type == t;
    return n;
}
inline bool Contains(const std::vector<eng::Ref<SLCarAnimation>>& list, const SLCarAnimation* car) {
    for (auto& c : list)
        if (c.get() == car) return true;
    return false;
}

}  // namespace floortest
