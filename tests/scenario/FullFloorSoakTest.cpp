// A station with every stage built, played for half an hour of game time: the floor fills with cars, keeps
// earning, and no car is ever stuck in one journey state.
#include <gtest/gtest.h>

#include <filesystem>
#include <map>

#include "core/GameManager.h"
#include "core/ResourceManager.h"
#include "floor/CarTemplates.h"
#include "floor/FloorBuilder.h"
#include "floor/SLCarAnimation.h"
#include "tables/SLLevelManager.h"
#include "tests/engine/TestPlatform.h"

namespace {

#if defined(__SANITIZE_ADDRESS__)
constexpr double kPlaySeconds = 5 * 60;  // the sanitizer build plays a shorter shift of the same floor
#else
constexpr double kPlaySeconds = 30 * 60;
#endif
constexpr double kLongestStateSeconds = 60;

struct FullStation : test::EngineFixture {
    GameManager* gm = nullptr;

    static eng::EngineConfig config() {
        eng::EngineConfig c;
        c.seed = 7;
        c.assetRoots = {WW_SOURCE_DIR "/assets"};
        return c;
    }

    FullStation() : test::EngineFixture(config()) {
        engine.shouldDraw = [] { return false; };
        RegisterCarTemplates(engine.resources());
        eng::Scene& s = scene();
        eng::Scene::BuildScope scope(s);
        s.CreateObject("ResourceManager")->AddComponent<ResourceManager>();
        gm = s.CreateObject("GameManager")->AddComponent<GameManager>();
        auto* tables = s.CreateObject("SLLevelManager")->AddComponent<SLLevelManager>();
        gm->LevelManager = tables;
        gm->MachineLevels.assign(24, 3);
        gm->setEquipLevel(72);
        gm->setCar_frequencyLevel(20);
        BuildServiceFloor(s, nullptr);
    }
    ~FullStation() { scene().DestroyAll(); }
};

TEST(FullFloor, HalfAnHourOfPlayKeepsEveryCarMovingAndTheMoneyComing) {
    FullStation f;
    struct Seen {
        SLCarAnimationType state;
        double since;
    };
    std::map<const SLCarAnimation*, Seen> seen;
    size_t mostCars = 0;
    double longest = 0;
    std::string longestState;
    BigInt moneyAtTenMinutes;

    const int frames = int(kPlaySeconds * 60);
    for (int i = 0; i < frames; ++i) {
        f.engine.Frame();
        const double now = f.engine.time().time;
        auto cars = f.scene().FindComponents<SLCarAnimation>();
        std::map<const SLCarAnimation*, Seen> next;
        for (auto* car : cars) {
            auto it = seen.find(car);
            Seen s =
                it != seen.end() && it->second.state == car->type() ? it->second : Seen{car->type(), now};
            if (now - s.since > longest) {
                longest = now - s.since;
                longestState = SLCarAnimationTypeName(s.state);
            }
            next[car] = s;
        }
        seen = std::move(next);
        mostCars = std::max(mostCars, cars.size());
        if (i == frames / 3) moneyAtTenMinutes = f.gm->currentMoney;
        ASSERT_LE(longest, kLongestStateSeconds)
            << "a car stood in " << longestState << " at " << now << " s";
    }
    EXPECT_GE(mostCars, 24u) << "a fully built station should hold many cars at once";
    EXPECT_GT(f.gm->currentMoney, moneyAtTenMinutes) << "the station stopped earning";
    EXPECT_GT(moneyAtTenMinutes, BigInt(0));
}

}  // namespace
