/*
 * Keeps time as a UTC start in seconds plus the frame time added since, and derives calendar
 * fields and local stamps from that sum. The start comes from parsed text, or from the system
 * clock when there is no text or it fails to parse. Advancing grows only the elapsed part, while a
 * resync replaces the start and zeroes it. Conversions use the C library's process-wide zone, so
 * changing the zone affects every clock object.
 */
#include "services/LocalClock.h"

#include <chrono>
#include <cmath>
#include <cstdlib>
#include <limits>

#include "engine/Log.h"

namespace svc {

namespace {

double realUtcNow() {
    using namespace std::chrono;
    return duration<double>(system_clock::now().time_since_epoch()).count();
}

// The caller must ensure that from + n stays inside the string; ParseLocalTime tests the length of
// 19 first. Signs and spaces are refused.
bool digits(const std::string& s, size_t from, size_t n, int& out) {
    out = 0;
    for (size_t i = from; i < from + n; ++i) {
        if (s[i] < '0' || s[i] > '9') return false;
        out = out * 10 + (s[i] - '0');
    }
    return true;
}

// The month must already be 1 to 12, since it indexes the table. 2000 is a leap year, 1900 is not.
int daysIn(int year, int month) {
    static constexpr int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    const bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
    return month == 2 && leap ? 29 : kDays[month - 1];
}

}  // namespace

LocalClock::LocalClock(std::optional<std::string> startAt) {
    // localtime_r is not required to load TZ itself, so the zone is loaded before any conversion.
    tzset();
    if (startAt) {
        if (auto t = ParseLocalTime(*startAt, &error_)) {
            startUtc_ = double(*t);
            fixedStart_ = true;
            return;
        }
    }
    startUtc_ = realUtcNow();
}

void LocalClock::Advance(double seconds) {
    // A single NaN or infinity would spoil the sum for good, and a negative step would turn the
    // clock back.
    if (std::isfinite(seconds) && seconds > 0) elapsed_ += seconds;
}

void LocalClock::Resync() {
    if (fixedStart_) return;
    startUtc_ = realUtcNow();
    elapsed_ = 0;
}

int64_t LocalClock::nowUtc() const {
    // Floor keeps whole seconds consistent before 1970: -0.5 becomes -1, where a plain cast would
    // give 0.
    return int64_t(std::floor(nowUtcSeconds()));
}

std::tm LocalClock::nowLocal() const {
    std::time_t t = std::time_t(nowUtc());
    std::tm tm{};
    localtime_r(&t, &tm);
    return tm;
}

int64_t LocalClock::localEpochSeconds64() const {
    std::tm tm = nowLocal();
    return nowUtc() + tm.tm_gmtoff;
}

int32_t LocalClock::localEpochSeconds() const {
    const int64_t v = localEpochSeconds64();
    if (v > std::numeric_limits<int32_t>::max()) return std::numeric_limits<int32_t>::max();
    if (v < std::numeric_limits<int32_t>::min()) return std::numeric_limits<int32_t>::min();
    return int32_t(v);
}

std::optional<int64_t> LocalClock::ParseLocalTime(const std::string& text, std::string* error) {
    auto fail = [&](const char* why) -> std::optional<int64_t> {
        if (error) *error = std::string("local time \"") + text + "\": " + why;
        return std::nullopt;
    };
    int year, month, day, hour, minute, second;
    if (text.size() != 19 || text[4] != '-' || text[7] != '-' || text[10] != 'T' || text[13] != ':' ||
        text[16] != ':' || !digits(text, 0, 4, year) || !digits(text, 5, 2, month) ||
        !digits(text, 8, 2, day) || !digits(text, 11, 2, hour) || !digits(text, 14, 2, minute) ||
        !digits(text, 17, 2, second))
        return fail("expected YYYY-MM-DDTHH:MM:SS");
    // The month test must precede daysIn, which relies on it.
    if (year < 1900 || month < 1 || month > 12 || day < 1 || day > daysIn(year, month) || hour > 23 ||
        minute > 59 || second > 59)
        return fail("no such date or time");
    std::tm tm{};
    tm.tm_year = year - 1900;
    tm.tm_mon = month - 1;
    tm.tm_mday = day;
    tm.tm_hour = hour;
    tm.tm_min = minute;
    tm.tm_sec = second;
    // A negative flag lets mktime work out whether daylight saving applies. If clocks jump from
    // 02:00 to 03:00, 02:30 comes back with another hour and fails the comparison below.
    tm.tm_isdst = -1;
    std::time_t t = mktime(&tm);
    // mktime moves a time that a clock change skipped; such a time never shows on the device.
    if (tm.tm_year != year - 1900 || tm.tm_mon != month - 1 || tm.tm_mday != day || tm.tm_hour != hour ||
        tm.tm_min != minute || tm.tm_sec != second)
        return fail("does not exist in this time zone");
    return int64_t(t);
}

void LocalClock::SetTimeZone(const std::string& tz) {
    setenv("TZ", tz.c_str(), 1);
    tzset();
}

}  // namespace svc
