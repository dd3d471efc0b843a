#pragma once
// Money, clock and date-time texts of the interface. Everything here is a pure function of its arguments:
// the current local time is passed in by the caller (from the local-clock service), never read here.
//
// UIManager and GameManager offer these under the same names and simply forward:
//   UIManager::GetItemNumShowStr / DateTimeToStr / StrToDateTime / IsToday  -> Formatting::<same name>
// The money and countdown texts themselves live in numbers/NumberText.h, which the game state uses too;
// they are offered here under the same names for the interface.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "numbers/BigInt.h"
#include "numbers/NumberText.h"

// A local calendar date and time to the second (month 1..12, day 1..31, hour 0..23). It carries no time
// zone: it is always the device's local time.
struct LocalDateTime {
    int year = 1970;
    int month = 1;
    int day = 1;
    int hour = 0;
    int minute = 0;
    int second = 0;

    friend bool operator==(const LocalDateTime&, const LocalDateTime&) = default;
    // Field by field from the year down: earlier moments order first.
    friend auto operator<=>(const LocalDateTime&, const LocalDateTime&) = default;
};

struct Formatting {
    static std::string GetItemNumShowStr(const BigInt& amount) {
        return NumberText::GetItemNumShowStr(amount);
    }
    static std::string ShortAmountText(std::string_view decimal) {
        return NumberText::ShortAmountText(decimal);
    }
    static std::string AmountSuffix(int groups) { return NumberText::AmountSuffix(groups); }
    static std::string HumanReadableFilesize(const BigInt& m) { return NumberText::HumanReadableFilesize(m); }
    static std::string TransformTimeToString(int32_t time) { return NumberText::TransformTimeToString(time); }

    // "year:month:day:hour:minute:second", plain integers without leading zeros (2024:3:5:7:8:9).
    static std::string DateTimeToStr(const LocalDateTime& dt);
    // Reads the first six ":"-separated fields back. Fewer than six fields, a field that is not a plain
    // decimal number, or a date that does not exist on the calendar give nothing.
    static std::optional<LocalDateTime> StrToDateTime(std::string_view str);

    // True when `argu` lies on the same local calendar day as `now`; the time of day plays no part.
    static bool IsToday(const LocalDateTime& argu, const LocalDateTime& now);
    // IsToday of the parsed text; a text that does not parse is not today.
    static bool IsToday(std::string_view dateValue, const LocalDateTime& now);

    // The short date of a day, the same whatever the device's language: "YYYY-MM-DD" with zero-padded
    // month and day (2024-03-05). The time of day is left out.
    static std::string ShortDateText(const LocalDateTime& dt);
    // Reads a short date back (time of day 00:00:00). Only that exact form of a real calendar day reads; any
    // other text (another locale's "3/5/2024", a time of day after it) gives nothing.
    static std::optional<LocalDateTime> ShortDateFromText(std::string_view text);

    // Conversions between POSIX seconds and local calendar time under the process's time zone (TZ),
    // for the local-clock service and for tests.
    static LocalDateTime LocalDateTimeFromUnixSeconds(int64_t unixSeconds);
    static std::optional<int64_t> UnixSecondsFromLocalDateTime(const LocalDateTime& dt);

    static bool IsValidLocalDateTime(const LocalDateTime& dt);
};
