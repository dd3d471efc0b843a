/*
 * Converts local calendar date-times to and from a colon-separated text, a short date text and
 * Unix seconds, keeping nothing between calls. Text is split into fields that parseField reads,
 * and the result must pass IsValidLocalDateTime before it is returned; the same check guards the
 * way to Unix seconds. Input that fails gives an empty optional, or false from the text form of
 * IsToday.
 */
#include "ui/Formatting.h"

#include <fmt/format.h>
#include <charconv>
#include <ctime>
#include <system_error>

namespace {

bool isLeapYear(int y) {
    return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0;
}

int daysInMonth(int y, int m) {
    // The month must already be known to be 1 to 12, since it indexes the table directly;
    // IsValidLocalDateTime tests it first.
    static constexpr int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    return m == 2 && isLeapYear(y) ? 29 : kDays[m - 1];
}

// A field of the date-time text: one or more decimal digits, nothing else.
std::optional<int> parseField(std::string_view s) {
    if (s.empty()) return std::nullopt;
    // from_chars would accept a leading minus, so the characters are checked beforehand.
    for (char c : s) {
        if (c < '0' || c > '9') return std::nullopt;
    }
    int v = 0;
    auto [ptr, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
    // Digits too large for an int, such as 99999999999, are refused here.
    if (ec != std::errc() || ptr != s.data() + s.size()) return std::nullopt;
    return v;
}

}  // namespace

std::string Formatting::DateTimeToStr(const LocalDateTime& dt) {
    // Fields are not padded: 5 March 2024, 09:07:00 becomes 2024:3:5:9:7:0, which StrToDateTime
    // reads back.
    return fmt::format("{}:{}:{}:{}:{}:{}", dt.year, dt.month, dt.day, dt.hour, dt.minute, dt.second);
}

bool Formatting::IsValidLocalDateTime(const LocalDateTime& dt) {
    if (dt.year < 1 || dt.year > 9999 || dt.month < 1 || dt.month > 12) return false;
    if (dt.day < 1 || dt.day > daysInMonth(dt.year, dt.month)) return false;
    return dt.hour >= 0 && dt.hour <= 23 && dt.minute >= 0 && dt.minute <= 59 && dt.second >= 0 &&
           dt.second <= 59;
}

std::optional<LocalDateTime> Formatting::StrToDateTime(std::string_view str) {
    int fields[6] = {};
    for (int i = 0; i < 6; ++i) {
        const auto colon = str.find(':');
        const std::string_view field = str.substr(0, colon);
        const auto v = parseField(field);
        if (!v) return std::nullopt;
        fields[i] = *v;
        // For 2024:3:5 the colons run out at i = 2, so the text is refused.
        if (colon == std::string_view::npos) {
            if (i != 5) return std::nullopt;  // fewer than six fields
            str = {};
        } else {
            str.remove_prefix(colon + 1);
        }
    }
    // Anything after the sixth field is ignored, as the text's reader always has.
    const LocalDateTime dt{fields[0], fields[1], fields[2], fields[3], fields[4], fields[5]};
    if (!IsValidLocalDateTime(dt)) return std::nullopt;
    return dt;
}

bool Formatting::IsToday(const LocalDateTime& argu, const LocalDateTime& now) {
    return argu.day == now.day && argu.year == now.year && argu.month == now.month;
}

bool Formatting::IsToday(std::string_view dateValue, const LocalDateTime& now) {
    const auto dt = StrToDateTime(dateValue);
    return dt && IsToday(*dt, now);
}

std::string Formatting::ShortDateText(const LocalDateTime& dt) {
    return fmt::format("{:04}-{:02}-{:02}", dt.year, dt.month, dt.day);
}

std::optional<LocalDateTime> Formatting::ShortDateFromText(std::string_view text) {
    // The fixed width is required, so 2024-3-5 is refused although its fields are numbers.
    if (text.size() != 10 || text[4] != '-' || text[7] != '-') return std::nullopt;
    const auto year = parseField(text.substr(0, 4));
    const auto month = parseField(text.substr(5, 2));
    const auto day = parseField(text.substr(8, 2));
    if (!year || !month || !day) return std::nullopt;
    const LocalDateTime dt{*year, *month, *day, 0, 0, 0};
    if (!IsValidLocalDateTime(dt)) return std::nullopt;
    return dt;
}

LocalDateTime Formatting::LocalDateTimeFromUnixSeconds(int64_t unixSeconds) {
    const std::time_t t = static_cast<std::time_t>(unixSeconds);
    std::tm tm{};
    if (localtime_r(&t, &tm) == nullptr) return LocalDateTime{};
    return LocalDateTime{tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday, tm.tm_hour, tm.tm_min, tm.tm_sec};
}

std::optional<int64_t> Formatting::UnixSecondsFromLocalDateTime(const LocalDateTime& dt) {
    // mktime would turn 30 February into a day in March, so such dates are refused before it sees
    // them.
    if (!IsValidLocalDateTime(dt)) return std::nullopt;
    std::tm tm{};
    tm.tm_year = dt.year - 1900;
    tm.tm_mon = dt.month - 1;
    tm.tm_mday = dt.day;
    tm.tm_hour = dt.hour;
    tm.tm_min = dt.minute;
    tm.tm_sec = dt.second;
    tm.tm_isdst = -1;  // let the zone's rules decide whether daylight saving applies
    const std::time_t t = std::mktime(&tm);
    if (t == static_cast<std::time_t>(-1)) {
        // -1 is also the valid answer for 1969-12-31 23:59:59 UTC; tell the two apart.
        const LocalDateTime back = LocalDateTimeFromUnixSeconds(-1);
        // In a zone one hour ahead of UTC that instant reads 1970-01-01 00:59:59, so the
        // comparison uses the local reading and not a fixed date.
        if (!(back == dt)) return std::nullopt;
    }
    return static_cast<int64_t>(t);
}
