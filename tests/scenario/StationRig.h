#pragma once
// The shipped service floor with the game state and the real tables, no interface and no drawing: a
// station as a save leaves it, played by the frame with no input. And a watch over its cars that finds the
// faults a player would see: a car that stands in one state and place too long, and two cars of one line
// closer than a car's length.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "core/GameManager.h"
#include "core/ResourceManager.h"
#include "floor/CarTemplates.h"
#include "floor/FloorBuilder.h"
#include "floor/SLCarAnimation.h"
#include "floor/SLCarsControll.h"
#include "floor/SLMachineControll.h"
#include "floor/SLMachineScript.h"
#include "tables/SLLevelManager.h"
#include "tests/engine/TestPlatform.h"

namespace station {

// What the game state holds when the station starts; the defaults are a new game.
struct Save {
    std::vector<int32_t> machineLevels;  // empty: the new game's (machine 0 fixing at level 1)
    int32_t equipLevel = 1;
    int32_t speedLevel = 1;
    int32_t frequencyLevel = 1;
    int32_t queueLevel = 1;
    int32_t priceLevel = 1;
};

// Half of the floor built up to level 3, the rest part-built; speed, frequency and queue well raised.
inline Save BuiltUp() {
    Save s;
    s.machineLevels = {3, 3, 3, 3, 2, 3, 2, 3, 1, 3, 3, 3, 2, 1, 0, 1, 0, 0, 2, 2, 2, 1, 1, 1};
    s.equipLevel = 40;
    s.speedLevel = 60;
    s.frequencyLevel = 15;
    s.queueLevel = 20;
    s.priceLevel = 40;
    return s;
}

// These stage levels (three per machine, the rest of the 24 at 0) and this equipment level, with the busiest
// frequency row a level selects: a spawn chance every fixed step (0.02 s).
inline Save Busy(std::vector<int32_t> machineLevels, int32_t equipLevel) {
    Save s;
    machineLevels.resize(24, 0);
    s.machineLevels = std::move(machineLevels);
    s.equipLevel = equipLevel;
    s.frequencyLevel = 20;
    return s;
}

// Every machine at level 3 in every stage and every level at its top: the fullest floor.
inline Save FullFloor() {
    Save s;
    s.machineLevels.assign(24, 3);
    s.equipLevel = 72;
    s.speedLevel = 72;
    s.frequencyLevel = 20;
    s.queueLevel = 20;
    s.priceLevel = 72;
    return s;
}

struct Station : test::EngineFixture {
    GameManager* gm = nullptr;
    SLLevelManager* tables = nullptr;

    static eng::EngineConfig config(uint64_t seed) {
        eng::EngineConfig c;
        c.seed = seed;
        c.assetRoots = {WW_SOURCE_DIR "/assets"};
        return c;
    }

    Station(uint64_t seed, const Save& save) : test::EngineFixture(config(seed)) {
        std::filesystem::create_directories(engine.config().dataDir);
        engine.shouldDraw = [] { return false; };
        RegisterCarTemplates(engine.resources());
        eng::Scene& s = scene();
        eng::Scene::BuildScope scope(s);
        s.CreateObject("ResourceManager")->AddComponent<ResourceManager>();
        gm = s.CreateObject("GameManager")->AddComponent<GameManager>();
        tables = s.CreateObject("SLLevelManager")->AddComponent<SLLevelManager>();
        gm->LevelManager = tables;
        // Before loading ends the level writes set only the fields, as a loaded save does.
        if (!save.machineLevels.empty()) gm->MachineLevels = save.machineLevels;
        gm->setEquipLevel(save.equipLevel);
        gm->setSpeedLevel(save.speedLevel);
        gm->setCar_frequencyLevel(save.frequencyLevel);
        gm->setQueueUpLevel(save.queueLevel);
        gm->setCurrenPriceLevel(save.priceLevel);
        BuildServiceFloor(s, nullptr);
    }
    // The game state saves when it goes; let it while its data directory is still there.
    ~Station() { scene().DestroyAll(); }

    std::vector<SLMachineScript*> machines() const {
        std::vector<SLMachineScript*> out;
        if (auto* c = SLMachineControll::Instance())
            for (auto& m : c->MachinesArr) out.push_back(m.get());
        return out;
    }
    // Every car the controller holds at this moment.
    std::vector<SLCarAnimation*> liveCars() const {
        std::vector<SLCarAnimation*> out;
        if (auto* cars = SLCarsControll::Instance())
            for (auto& child : cars->gameObject().children())
                if (!child->isDestroyed())
                    if (auto* c = child->GetComponent<SLCarAnimation>()) out.push_back(c);
        return out;
    }
};

// A car's length in the car controller's local units (the longest car is 2.4 world units, the controller's
// space is 20 units to the world unit).
inline constexpr float kCarLength = 48.0f;

// Watches every car each time it is called: how long each has stood in one state at one place, and the
// closest two cars of one line have come.
struct Watch {
    struct Seen {
        SLCarAnimationType state;
        eng::Vec3 at;
        double since;
    };
    std::map<const SLCarAnimation*, Seen> seen;
    double longest = 0;
    std::string longestWhat;
    float closest = 1e9f;
    std::string closestWhat;
    size_t mostCars = 0;
    size_t mostWaiting = 0;

    void look(eng::Scene& scene, double now) {
        auto cars = scene.FindComponents<SLCarAnimation>();
        std::erase_if(cars, [](const SLCarAnimation* c) { return !c->onFloor(); });
        mostCars = std::max(mostCars, cars.size());
        std::map<const SLCarAnimation*, Seen> next;
        std::map<int, size_t> waiting;
        for (SLCarAnimation* car : cars) {
            const eng::Vec3 p = car->transform().localPosition();
            auto it = seen.find(car);
            Seen s{car->type(), p, now};
            if (it != seen.end() && it->second.state == car->type() && dist(it->second.at, p) <= 0.1f)
                s = it->second;
            if (now - s.since > longest) {
                longest = now - s.since;
                longestWhat = std::string(SLCarAnimationTypeName(s.state)) + " on line " +
                              std::to_string(car->CurrentLine) + " until " + std::to_string(now) + " s";
            }
            next[car] = s;
            if (car->type() == SLCarAnimationType::waiting) ++waiting[car->CurrentLine];
        }
        seen = std::move(next);
        for (auto& [line, n] : waiting) mostWaiting = std::max(mostWaiting, n);
        for (size_t i = 0; i < cars.size(); ++i)
            for (size_t j = i + 1; j < cars.size(); ++j) {
                if (cars[i]->CurrentLine != cars[j]->CurrentLine) continue;
                const float d =
                    dist(cars[i]->transform().localPosition(), cars[j]->transform().localPosition());
                if (d < closest) {
                    closest = d;
                    closestWhat = std::string(SLCarAnimationTypeName(cars[i]->type())) + " and " +
                                  SLCarAnimationTypeName(cars[j]->type()) + " on line " +
                                  std::to_string(cars[i]->CurrentLine) + " at " + std::to_string(now) + " s";
                }
            }
    }
    static float dist(eng::Vec3 a, eng::Vec3 b) {
        const float dx = a.x - b.x, dy = a.y - b.y, dz = a.z - b.z;
        return std::sqrt(dx * dx + dy * dy + dz * dz);
    }
};

}  // namespace station
