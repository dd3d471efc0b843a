// New cars as fast as the spawner may let them come, on the shipped floor: however short the time between
// spawn chances (down to one chance every fixed step), no queue ever holds more cars than the queue row
// and its lane allow, no two cars of one line come within a car's length of each other (so never two on
// one spawn point), and with quick chances every built line gets cars.
#include <gtest/gtest.h>

#include <map>
#include <memory>

#include "floor/SLMachineControll.h"
#include "tests/scenario/StationRig.h"

namespace {

struct Case {
    const char* what;
    station::Save (*save)();
    float chanceEvery;  // seconds between spawn chances
};

// A new game's one line with a quicker queue than it can serve, and a built-up station.
station::Save OneSlowLine() {
    station::Save s;
    s.queueLevel = 2;
    return s;
}

TEST(FastSpawning, NeverOverfillsAQueueNorStacksCarsOnASpawnPoint) {
    const Case cases[] = {
        {"one slow line, a chance every 0.2 s", OneSlowLine, 0.2f},
        {"one slow line, a chance every fixed step", OneSlowLine, 0.005f},
        {"built up, a chance every 0.2 s", station::BuiltUp, 0.2f},
        {"built up, a chance every 0.05 s", station::BuiltUp, 0.05f},
        {"built up, a chance every 0.02 s", station::BuiltUp, 0.02f},
        {"full floor, a chance every 0.02 s", station::FullFloor, 0.02f},
        {"full floor, a chance every fixed step", station::FullFloor, 0.005f},
    };
#if defined(__SANITIZE_ADDRESS__)
    constexpr int kFrames = 60 * 60;
#else
    constexpr int kFrames = 3 * 60 * 60;
#endif
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        station::Station st(3, c.save());
        SLLevelManager* tables = st.gm->LevelManager.get();
        for (int i = 0; i < 30 && !tables->tablesLoaded(); ++i) st.engine.Frame();
        ASSERT_TRUE(tables->tablesLoaded());
        auto row = std::make_shared<AddtionLevelInfoModel>(*tables->frequencyLevelModel);
        row->car_freq_time = c.chanceEvery;
        tables->frequencyLevelModel = row;

        SLMachineControll* control = SLMachineControll::Instance();
        const size_t capacity = size_t(SLMachineControll::QueueCapacity());
        station::Watch watch;
        std::map<int, int> cameTo;  // line -> new cars that joined its queue
        std::map<const SLCarAnimation*, bool> counted;
        for (int i = 1; i <= kFrames; ++i) {
            st.engine.Frame();
            watch.look(st.scene(), st.engine.time().time);
            ASSERT_GE(watch.closest, station::kCarLength) << "two cars met: " << watch.closestWhat;
            for (size_t line = 0; line < control->MachinesArr.size(); ++line) {
                const SLMachineScript* m = control->MachinesArr[line].get();
                const size_t places = std::min(capacity, m->WaithPathArr().size());
                ASSERT_LE(m->waitingArr.size(), places) << "line " << line << " at frame " << i;
                for (const auto& car : m->waitingArr)
                    if (!counted[car.get()]) {
                        counted[car.get()] = true;
                        ++cameTo[int(line)];
                    }
            }
        }
        // Quick chances reach every line; slower ones leave the last lines to the overflow of the first.
        for (size_t line = 0; line < control->MachinesArr.size(); ++line)
            if (c.chanceEvery <= 0.02f && control->MachinesArr[line]->isBuilt()) {
                EXPECT_GE(cameTo[int(line)], 5) << "line " << line << " got few cars";
            }
    }
}

}  // namespace
