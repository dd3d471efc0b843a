// The waiting-queue upgrade: a one-line station whose cars come faster than it serves them fills its queue
// to exactly the current row's capacity, every waiting car in a place of its own.
#include <gtest/gtest.h>

#include "floor/SLMachineControll.h"
#include "tests/scenario/StationRig.h"

namespace {

TEST(QueueCapacity, AFastStationQueuesUpToTheRowsCapacityAndNoFurther) {
    for (int level : {1, 2}) {
        station::Save save;  // a new game's single fixing line, slow at speed level 1
        save.frequencyLevel = 20;
        save.queueLevel = level;
        station::Station st(5, save);
        station::Watch watch;
        size_t most = 0;
        for (int i = 1; i <= 6 * 60 * 60; ++i) {
            st.engine.Frame();
            const SLMachineScript* m = SLMachineControll::Instance()->MachineAt(0);
            most = std::max(most, m->waitingArr.size());
            if (i % 6 == 0) watch.look(st.scene(), st.engine.time().time);
        }
        const size_t capacity = size_t(SLMachineControll::QueueCapacity());
        EXPECT_EQ(capacity, level == 1 ? 4u : 5u);
        EXPECT_EQ(most, capacity) << "queue level " << level;
        EXPECT_GE(watch.closest, station::kCarLength) << watch.closestWhat;
    }
}

}  // namespace
