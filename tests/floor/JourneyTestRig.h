#pragma once
// A small hand-made floor for the journey and payment tests: the game state with hand-set table rows, one
// or more straight routes, bare machines (levels only, no visuals), the car controller, a world camera and
// the screen-touch layer with its income-label template. Cars come from a test template with the named
// look objects and are put into a queue through the controller, as the spawner does.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "core/GameManager.h"
#include "engine/Camera.h"
#include "engine/Engine.h"
#include "engine/Scene.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/RectTransform.h"
#include "floor/SLCarAnimation.h"
#include "floor/SLCarsControll.h"
#include "floor/SLMachineControll.h"
#include "floor/SLMachineScript.h"
#include "floor/SLPathCompoent.h"
#include "floor/SLPathControl.h"
#include "floor/SLShowCoineView.h"
#include "floor/ScreenTouchEventScript.h"
#include "tables/SLLevelManager.h"
#include "tests/engine/TestPlatform.h"

namespace journey {

// Along x at height y: queue slots 1, 2, 3, the head marker at 4, the fixing marker at 6, painting at 8,
// adding parts at 10, the speed-up point 12 and the end 14.
inline void FillStraightRoute(SLPathCompoent& r, float y) {
    auto at = [y](float x) { return eng::Vec3{x, y, 0}; };
    const float xs[] = {1, 2, 3, 4, 4, 6, 6, 8, 8, 10, 10, 12, 14};
    r.PathInfo.clear();
    for (float x : xs) r.PathInfo.push_back({at(x), {0, 0, 90}});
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

struct Rig : test::EngineFixture {
    GameManager* gm = nullptr;
    SLLevelManager* tables = nullptr;
    SLPathControl* paths = nullptr;
    SLMachineControll* machines = nullptr;
    SLCarsControll* cars = nullptr;
    ScreenTouchEventScript* touch = nullptr;
    eng::Camera* camera = nullptr;
    std::vector<SLPathCompoent*> routes;
    std::vector<SLMachineScript*> lines;

    // levels: three per machine (fixing, painting, adding parts), as the save file lists them.
    explicit Rig(std::vector<int32_t> levels = {1, 0, 0}, float speedTime = 3.01f, uint64_t seed = 7)
        : test::EngineFixture(withSeed(seed)) {
        std::filesystem::create_directories(engine.config().dataDir);
        build(levels, speedTime);
        // The save file is applied at creation; the machines take these levels before their first frame.
        // The save file keeps eight machines' worth; the machines not built here stay empty.
        gm->MachineLevels = levels;
        gm->MachineLevels.resize(std::max<size_t>(levels.size(), 24), 0);
        engine.Frame();
    }

    // The game state saves as it goes; let it do so while its data directory still exists.
    ~Rig() { scene().DestroyAll(); }

    void build(const std::vector<int32_t>& levels, float speedTime) {
        eng::Scene& s = scene();
        eng::Scene::BuildScope scope(s);
        gm = s.CreateObject("GameManager")->AddComponent<GameManager>();
        // Inactive, so that the rows set here are never replaced by a table load.
        eng::GameObject* tablesObj = s.CreateObject("SLLevelManager");
        tablesObj->SetActive(false);
        tables = tablesObj->AddComponent<SLLevelManager>();
        gm->LevelManager = tables;
        setSpeedTime(speedTime);
        setPrice(BigInt(10), 0, 0);

        paths = s.CreateObject("SLPathControl")->AddComponent<SLPathControl>();
        machines = s.CreateObject("SLMachineControll")->AddComponent<SLMachineControll>();
        for (size_t i = 0; i < levels.size() / 3; ++i) {
            auto* r = s.CreateObject("path_" + std::to_string(i), &paths->gameObject())
                          ->AddComponent<SLPathCompoent>();
            FillStraightRoute(*r, 5.0f + 10.0f * float(i));
            paths->AllPathArr.push_back(r);
            routes.push_back(r);
            auto* m = s.CreateObject("machine_" + std::to_string(i))->AddComponent<SLMachineScript>();
            machines->MachinesArr.push_back(m);
            lines.push_back(m);
        }
        cars = s.CreateObject("SLCarsControll")->AddComponent<SLCarsControll>();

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

    static eng::EngineConfig withSeed(uint64_t seed) {
        eng::EngineConfig c;
        c.seed = seed;
        return c;
    }

    void setSpeedTime(float seconds) {
        auto row = std::make_shared<LevelInfoModel>();
        row->speedTime = seconds;
        tables->currentSpeedModel = row;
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

}  // namespace journey
