#pragma once
// Money, clock and date-time texts of the interface. Everything here is a pure function of its arguments:
// the current local time is passed in by the caller (from the local-clock service), never read here.
//
// UIManager and GameManager offer these under the same names and simply forward:
//   UIManager::GetItemNumShowStr / DateTimeToStr / StrToDateTime / IsToday  -> Formatting::<same name>
//   GameManager::HumanReadableFilesize(m)   -> Formatting::HumanReadableFilesize(m)
//   GameManager::HumanReadableFilesize()    -> Formatting::HumanReadableFilesize(currentMoney)
//   GameManager::TransformTimeToString(t)   -> Formatting::TransformTimeToString(t)
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "numbers/BigInt.h"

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
};

struct Formatting {
    // Short money text: up to three digits, ".", the first cut digit (truncated, never rounded) and a
    // suffix for the number of three-digit groups cut: k m b t, then aa ab ... az ba ... zz, then aaa ...
    // 0..999 show in full. A negative amount shows its magnitude after "-".
    static std::string GetItemNumShowStr(const BigInt& amount);
    // Same rule on the decimal text of an amount (optional "-", then digits); what GetItemNumShowStr uses.
    static std::string ShortAmountText(std::string_view decimal);
    // Suffix for `groups` three-digit groups cut (groups >= 1): 1 "k" ... 4 "t", 5 "aa" ... 16 "al", 17 "am".
    static std::string AmountSuffix(int groups);

    // The money-label shortcut; the no-argument form of GameManager passes currentMoney here.
    static std::string HumanReadableFilesize(const BigInt& m) { return GetItemNumShowStr(m); }

    // Countdown text "HH:MM:SS", at least two digits per field; hours never wrap (100 h -> "100:00:00").
    // A negative count shows its magnitude after "-".
    static std::string TransformTimeToString(int32_t time);

    // "year:month:day:hour:minute:second", plain integers without leading zeros (2024:3:5:7:8:9).
    static std::string DateTimeToStr(const LocalDateTime& dt);
    // Reads the first six ":"-separated fields back. Fewer than six fields, a field that is not a plain
    // decimal number, or a date that does not exist on the calendar give nothing.
    static std::optional<LocalDateTime> StrToDateTime(std::string_view str);

    // True when `argu` lies on the same local calendar day as `now`; the time of day plays no part.
    static bool IsToday(const LocalDateTime& argu, const LocalDateTime& now);
    // IsToday of the parsed text; a text that does not parse is not today.
    static bool IsToday(std::string_view dateValue, const LocalDateTime& now);

    // Conversions between POSIX seconds and local calendar time under the process's time zone (TZ),
    // for the local-clock service and for tests.
    static LocalDateTime LocalDateTimeFromUnixSeconds(int64_t unixSeconds);
    static std::optional<int64_t> UnixSecondsFromLocalDateTime(const LocalDateTime& dt);

    static bool IsValidLocalDateTime(const LocalDateTime& dt);
};
