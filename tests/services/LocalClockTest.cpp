/*
 * Checks how svc::LocalClock turns a local start time into UTC, moves on by Advance, reports
 * malformed starts and reads the system clock when given none. The time zone belongs to the whole
 * process, so each test sets one through a Zone guard declared before its clocks, which convert
 * their start under it. Tests that need a named zone are skipped where its data is not installed.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>

#include "services/LocalClock.h"

namespace {

// Runs a test in a time zone and puts the process's zone back afterwards.
struct Zone {
    // Stays empty when TZ was not set at all. The value is copied because the pointer from getenv
    // may go stale once the environment changes.
    std::optional<std::string> saved;
    explicit Zone(const std::string& tz) {
        if (const char* old = std::getenv("TZ")) saved = old;
        svc::LocalClock::SetTimeZone(tz);
    }
    ~Zone() {
        if (saved) {
            svc::LocalClock::SetTimeZone(*saved);
        } else {
            unsetenv("TZ");
            // Makes the C library notice that TZ is gone; localtime_r, for one, need not look
            // again by itself.
            tzset();
        }
    }
};

// A zone name without data is commonly taken as UTC, so its absence would show as wrong hours, not
// as an error.
bool haveZone(const char* name) {
    return std::filesystem::exists(std::string("/usr/share/zoneinfo/") + name);
}

TEST(LocalClock, StartsAtTheGivenLocalTimeAndRunsWithGameTime) {
    struct Case {
        const char* zone;
        int64_t utc;  // of 2024-03-01T12:00:00 local
    };
    // Shanghai is eight hours ahead of UTC, so its noon comes 8 * 3600 s earlier on the UTC scale.
    const Case cases[] = {{"UTC", 1709294400}, {"Asia/Shanghai", 1709294400 - 8 * 3600}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.zone);
        if (std::string(c.zone) != "UTC" && !haveZone(c.zone)) GTEST_SKIP() << "no tzdata";
        Zone zone(c.zone);
        svc::LocalClock clock(std::string("2024-03-01T12:00:00"));
        ASSERT_TRUE(clock.ok()) << clock.error();
        EXPECT_EQ(clock.nowUtc(), c.utc);
        EXPECT_EQ(clock.localEpochSeconds(), 1709294400);  // the local wall time read as if it were UTC
        clock.Advance(90.5);
        clock.Advance(-5);  // time never runs backwards
        // Noon plus 90.5 s reads 12:01:30. tm_year counts from 1900 and tm_mon from 0, hence 124
        // and 2 for March 2024.
        std::tm tm = clock.nowLocal();
        EXPECT_EQ(tm.tm_year, 124);
        EXPECT_EQ(tm.tm_mon, 2);
        EXPECT_EQ(tm.tm_mday, 1);
        EXPECT_EQ(tm.tm_hour, 12);
        EXPECT_EQ(tm.tm_min, 1);
        EXPECT_EQ(tm.tm_sec, 30);
        EXPECT_EQ(clock.localEpochSeconds(), 1709294400 + 90);
        clock.Advance(12 * 3600.0);  // past midnight local
        EXPECT_EQ(clock.nowLocal().tm_mday, 2);
        clock.Resync();  // a fixed start stays fixed
        EXPECT_EQ(clock.localEpochSeconds(), 1709294400 + 90 + 12 * 3600);
    }
}

TEST(LocalClock, LocalEpochSecondsFollowTheZoneOffsetOfTheMoment) {
    if (!haveZone("America/New_York")) GTEST_SKIP() << "no tzdata";
    Zone zone("America/New_York");
    svc::LocalClock winter(std::string("2024-01-15T08:00:00"));
    // January is five hours behind UTC here: 1705323600 - 1705305600 = 18000 s. July is four.
    EXPECT_EQ(winter.nowUtc(), 1705323600);  // 13:00 UTC
    EXPECT_EQ(winter.localEpochSeconds(), 1705305600);
    svc::LocalClock summer(std::string("2024-07-15T08:00:00"));
    EXPECT_EQ(summer.nowUtc() - summer.localEpochSeconds(), 4 * 3600);

    // The skipped hour of the spring clock change is no local time at all.
    svc::LocalClock gap(std::string("2024-03-10T02:30:00"));
    EXPECT_FALSE(gap.ok());
    EXPECT_NE(gap.error().find("does not exist"), std::string::npos);
}

TEST(LocalClock, MalformedStartTimesAreReported) {
    Zone zone("UTC");
    // Wrong shapes, signs in digit places and fields out of range. The century rule counts too:
    // 1900 has no 29 February, while 2000 below has one.
    const char* bad[] = {
        "",
        "2024-03-01",
        "2024-03-01 12:00:00",
        "2024-03-01T12:00",
        "2024-03-01T12:00:00Z",
        "2024-3-01T12:00:00",
        "2024-03-01T1:00:000",
        "+024-03-01T12:00:00",
        "2024-03-01T12:00:-1",
        "2024-00-01T12:00:00",
        "2024-13-01T12:00:00",
        "2024-01-00T12:00:00",
        "2024-04-31T12:00:00",
        "2023-02-29T12:00:00",
        "1900-02-29T12:00:00",
        "2024-03-01T24:00:00",
        "2024-03-01T12:60:00",
        "2024-03-01T12:00:60",
        "1899-12-31T23:59:59",
    };
    for (const char* text : bad) {
        svc::LocalClock clock{std::string(text)};
        EXPECT_FALSE(clock.ok()) << text;
        EXPECT_NE(clock.error().find(text), std::string::npos) << clock.error();
        std::string why;
        EXPECT_FALSE(svc::LocalClock::ParseLocalTime(text, &why)) << text;
        EXPECT_FALSE(why.empty());
    }
    EXPECT_EQ(svc::LocalClock::ParseLocalTime("2024-02-29T00:00:00"), 1709164800);
    EXPECT_EQ(svc::LocalClock::ParseLocalTime("2000-02-29T23:59:59"), 951868799);
    EXPECT_EQ(svc::LocalClock::ParseLocalTime("1970-01-01T00:00:00"), 0);
}

TEST(LocalClock, WithoutAStartItReadsTheRealClockOnce) {
    Zone zone("UTC");
    using namespace std::chrono;
    const double before = duration<double>(system_clock::now().time_since_epoch()).count();
    svc::LocalClock clock;
    EXPECT_TRUE(clock.ok());
    const double at = clock.nowUtcSeconds();
    EXPECT_GE(at, before - 1);
    EXPECT_LE(at, before + 60);
    EXPECT_EQ(clock.nowUtcSeconds(), at);  // not moving on its own
    clock.Advance(2.5);
    EXPECT_DOUBLE_EQ(clock.nowUtcSeconds(), at + 2.5);
}

TEST(LocalClock, TheStampHoldsAtItsLargestValuePast2038) {
    Zone zone("UTC");
    svc::LocalClock clock(std::string("2038-01-19T03:14:07"));
    // The start is exactly the largest signed 32-bit value; ten seconds later only the 64-bit form
    // goes on, to 2147483657.
    EXPECT_EQ(clock.localEpochSeconds(), 2147483647);
    clock.Advance(10);
    EXPECT_EQ(clock.localEpochSeconds(), 2147483647);
    EXPECT_EQ(clock.localEpochSeconds64(), 2147483657);
}

}  // namespace
