// Many seeds of a new game and of a built-up station, a quarter of an hour each with no input: every line
// keeps earning, no car stands in one state at one place for a minute, and no two cars of one line come
// closer than a car's length. A line that stops for good shows
// up here in a few seeds out of thirty.
//
// WW_FLOW_SEEDS sets how many seeds run (tools/flow_sweep.sh runs 200).
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "tests/scenario/StationRig.h"

namespace {

int seedCount() {
    if (const char* v = std::getenv("WW_FLOW_SEEDS")) {
        const int n = std::atoi(v);
        if (n > 0 && n <= 100000) return n;
    }
    return 30;
}

#if defined(__SANITIZE_ADDRESS__)
constexpr double kPlaySeconds = 3 * 60;  // the sanitizer build plays a shorter shift
constexpr double kWindowSeconds = 60;
#else
constexpr double kPlaySeconds = 15 * 60;
constexpr double kWindowSeconds = 5 * 60;
#endif
constexpr double kLongestStandSeconds = 60;

struct Case {
    const char* name;
    station::Save (*save)();
};
const Case kCases[] = {{"NewGame", [] { return station::Save{}; }}, {"BuiltUp", station::BuiltUp}};

class FlowSweep : public testing::TestWithParam<std::tuple<int, int>> {};

TEST_P(FlowSweep, EveryLineKeepsEarningAndNoCarStandsStill) {
    const auto [caseIndex, seed] = GetParam();
    station::Station st(uint64_t(seed), kCases[caseIndex].save());
    station::Watch watch;
    BigInt lastWindow = st.gm->currentMoney;
    const int frames = int(kPlaySeconds * 60);
    const int windowFrames = int(kWindowSeconds * 60);
    for (int i = 1; i <= frames; ++i) {
        st.engine.Frame();
        if (i % 6 == 0) watch.look(st.scene(), st.engine.time().time);
        ASSERT_LE(watch.longest, kLongestStandSeconds) << "a car stood in " << watch.longestWhat;
        ASSERT_GE(watch.closest, station::kCarLength) << "two cars met: " << watch.closestWhat;
        if (i % windowFrames == 0) {
            ASSERT_GT(st.gm->currentMoney, lastWindow)
                << "no money came in the window ending at " << i / 60 << " s";
            lastWindow = st.gm->currentMoney;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Seeds, FlowSweep,
                         testing::Combine(testing::Range(0, 2), testing::Range(1, seedCount() + 1)),
                         [](const testing::TestParamInfo<FlowSweep::ParamType>& p) {
                             return std::string(kCases[std::get<0>(p.param)].name) + "_seed" +
                                    std::to_string(std::get<1>(p.param));
                         });

}  // namespace
