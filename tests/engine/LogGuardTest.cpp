// The guard every test program carries: an error line a test did not expect fails that test.
#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

#include "engine/Log.h"
#include "tests/support/LogGuard.h"

namespace {

TEST(LogGuard, AnUnexpectedErrorLineFailsTheTestAndAnExpectedOneDoesNot) {
    EXPECT_NONFATAL_FAILURE(eng::log::error("the disk caught fire"),
                            "unexpected error-level log line: the disk caught fire");
    eng::log::warn("a warning is not an error");
    testlog::ExpectError("caught fire");
    eng::log::errorf("the {} caught fire", "printer");
}

}  // namespace
