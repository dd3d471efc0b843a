// A station with every stage built and every level at its top, played for half an hour of game time (an
// hour with WW_SOAK_MINUTES=60, as tools/flow_sweep.sh --soak does): the floor fills with cars, keeps
// earning, no car is ever stuck in one state at one place, and no two cars of one line come closer than a
// car's length, in any state.
#include <gtest/gtest.h>

#include <cstdlib>

#include "tests/scenario/StationRig.h"

namespace {

double playSeconds() {
#if defined(__SANITIZE_ADDRESS__)
    double minutes = 5;  // the sanitizer build plays a shorter shift of the same floor
#else
    double minutes = 30;
#endif
    if (const char* v = std::getenv("WW_SOAK_MINUTES")) {
        const double m = std::atof(v);
        if (m > 0 && m <= 24 * 60) minutes = m;
    }
    return minutes * 60;
}
constexpr double kLongestStandSeconds = 60;

TEST(FullFloor, PlayKeepsEveryCarMovingApartAndTheMoneyComing) {
    station::Station st(7, station::FullFloor());
    station::Watch watch;
    BigInt atAThird;
    const int frames = int(playSeconds() * 60);
    for (int i = 1; i <= frames; ++i) {
        st.engine.Frame();
        if (i % 2 == 0) watch.look(st.scene(), st.engine.time().time);
        if (i == frames / 3) atAThird = st.gm->currentMoney;
        ASSERT_LE(watch.longest, kLongestStandSeconds) << "a car stood in " << watch.longestWhat;
        ASSERT_GE(watch.closest, station::kCarLength) << "two cars met: " << watch.closestWhat;
    }
    EXPECT_GE(watch.mostCars, 24u) << "a fully built station should hold many cars at once";
    EXPECT_GT(st.gm->currentMoney, atAThird) << "the station stopped earning";
    EXPECT_GT(atAThird, BigInt(0));
    std::printf("full floor: %zu cars at most, %zu waiting at one line at most, closest pair %.1f units\n",
                watch.mostCars, watch.mostWaiting, double(watch.closest));
}

}  // namespace
