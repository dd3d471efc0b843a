/*
 * Checks the text conversions behind the UI: amounts with letter suffixes, clock durations,
 * colon-separated dates and conversion between Unix seconds and local calendar time. Most tests
 * walk a table of inputs and expected texts and stream the input into the failure message, so a
 * broken row names itself. Dates are written to text and read back, and the same text is then fed
 * to IsToday. The zone tests change the TZ variable of the whole process, so they go through a
 * fixture that saves it first and restores it afterwards.
 */
#include <gtest/gtest.h>

#include <climits>
#include <cstdlib>
#include <ctime>
#include <string>

#include "ui/Formatting.h"

namespace {

// Dereferences the parse result without checking it, so the text must be a valid number; the
// tables pass only decimal literals and pow10 results.
BigInt big(const std::string& text) {
    return *BigInt::parse(text);
}
// Builds the digits as text because the tables go far past 64 bits: pow10(3) gives "1000" and
// pow10(2043) a one with 2043 zeros. n must not be negative, since the cast would turn it into an
// enormous length.
std::string pow10(int n) {
    return "1" + std::string(static_cast<std::size_t>(n), '0');
}

struct AmountCase {
    std::string amount;
    std::string text;
};

TEST(GetItemNumShowStr, SuffixBoundariesTruncateNeverRound) {
    // From 10^15 on, the letters follow from the number of three-digit groups less five. 10^90 has
    // group count 30, so index 25, "az"; 31 gives index 26, "ba"; 680 gives 675, the last
    // two-letter pair "zz"; 681 rolls over to "aaa".
    const AmountCase cases[] = {
        {"0", "0"},
        {"7", "7"},
        {"999", "999"},
        {"1000", "1.0k"},  // the suffix starts at four digits
        {"1001", "1.0k"},
        {"1500", "1.5k"},
        {"1999", "1.9k"},  // truncated, not 2.0k
        {"9999", "9.9k"},
        {"12345", "12.3k"},
        {"100000", "100.0k"},
        {"999999", "999.9k"},  // not 1000.0k, not 1.0m
        {"1000000", "1.0m"},   // an exact power keeps its tenth
        {"1234567", "1.2m"},
        {"123456789", "123.4m"},
        {pow10(9), "1.0b"},
        {pow10(12), "1.0t"},
        {pow10(15), "1.0aa"},
        {pow10(18), "1.0ab"},
        {pow10(48), "1.0al"},
        {std::string(51, '9'), "999.9al"},
        // Past "al" the letters go on, so a huge amount never reads like a small one.
        {pow10(51), "1.0am"},
        {pow10(53), "100.0am"},
        {pow10(54), "1.0an"},
        {pow10(3 * 30), "1.0az"},
        {pow10(3 * 31), "1.0ba"},
        {pow10(3 * 680), "1.0zz"},
        {pow10(3 * 681), "1.0aaa"},
        // A negative amount shows its magnitude after a minus sign, grouped like the positive one.
        {"-5", "-5"},
        {"-999", "-999"},
        {"-1000", "-1.0k"},
        {"-1234567", "-1.2m"},
        {"-" + pow10(51), "-1.0am"},
    };
    for (const auto& c : cases) {
        // Both functions must give the same text for an amount, so one table serves them both.
        EXPECT_EQ(Formatting::GetItemNumShowStr(big(c.amount)), c.text) << c.amount;
        EXPECT_EQ(Formatting::HumanReadableFilesize(big(c.amount)), c.text) << c.amount;
    }
}

TEST(GetItemNumShowStr, SuffixSequenceHasNoGapsOrRepeats) {
    std::string previous;
    // Starts at 5, which is "aa", runs through all 676 two-letter suffixes and then 30
    // three-letter ones, enough to cross the carry from "aaz" to "aba".
    for (int groups = 5; groups < 5 + 26 * 26 + 30; ++groups) {
        const std::string s = Formatting::AmountSuffix(groups);
        // Length is compared first because plain string order puts "aaa" before "zz". The empty
        // previous makes the first round pass.
        EXPECT_TRUE(previous.size() < s.size() || previous < s)
            << groups << ": " << previous << " then " << s;
        previous = s;
    }
    EXPECT_EQ(Formatting::AmountSuffix(16), "al");
    EXPECT_EQ(Formatting::AmountSuffix(17), "am");
}

TEST(TransformTimeToString, ClockTexts) {
    // Hours neither wrap at 24 nor stop at two digits: 360000 / 3600 is 100. INT32_MIN is the
    // delicate row, because its magnitude 2147483648 does not fit in int32_t; it must end one
    // second beyond the INT32_MAX text, 14:08 against 14:07.
    const std::pair<int32_t, const char*> cases[] = {
        {0, "00:00:00"},
        {59, "00:00:59"},
        {61, "00:01:01"},
        {3599, "00:59:59"},
        {3600, "01:00:00"},
        {28800, "08:00:00"},
        {86399, "23:59:59"},
        {360000, "100:00:00"},
        {-61, "-00:01:01"},
        {INT32_MAX, "596523:14:07"},
        {INT32_MIN, "-596523:14:08"},
    };
    for (const auto& [seconds, text] : cases) {
        EXPECT_EQ(Formatting::TransformTimeToString(seconds), text) << seconds;
    }
}

TEST(DateTime, TextHasNoLeadingZerosAndReadsBackToTheSecond) {
    const LocalDateTime early{2024, 1, 5, 7, 8, 9};
    EXPECT_EQ(Formatting::DateTimeToStr(early), "2024:1:5:7:8:9");
    EXPECT_EQ(Formatting::DateTimeToStr({2024, 3, 5, 7, 8, 9}), "2024:3:5:7:8:9");
    // The round trip covers a year's last second, a leap day and both ends of the year range, 1
    // and 9999.
    for (const LocalDateTime dt :
         {early, LocalDateTime{2023, 12, 31, 23, 59, 59}, LocalDateTime{2024, 2, 29, 0, 0, 0},
          LocalDateTime{1, 1, 1, 0, 0, 0}, LocalDateTime{9999, 12, 31, 23, 59, 59}}) {
        const auto back = Formatting::StrToDateTime(Formatting::DateTimeToStr(dt));
        // Stops the test here on an empty result, since the next line dereferences it.
        ASSERT_TRUE(back) << Formatting::DateTimeToStr(dt);
        EXPECT_EQ(*back, dt);
    }
    // Leading zeros and fields after the sixth do not matter to the reader.
    EXPECT_EQ(Formatting::StrToDateTime("2024:03:05:07:08:09:123"), (LocalDateTime{2024, 3, 5, 7, 8, 9}));
}

TEST(DateTime, MalformedTextIsNoDate) {
    // The rows cover missing and empty fields, stray spaces, signs and letters, values just
    // outside their range, days the month does not have, year 0, a year too large for an int and
    // the wrong separator.
    for (const char* text :
         {"", "2024", "2024:3:5:7:8", "2024:3:5:7:8:", "2024:3:5:7::9", "2024:3:5:7:8:x", "2024:3:5: 7:8:9",
          "2024:-3:5:7:8:9", "+2024:3:5:7:8:9", "2024:13:5:7:8:9", "2024:0:5:7:8:9", "2023:2:29:7:8:9",
          "2024:4:31:7:8:9", "2024:3:5:24:8:9", "2024:3:5:7:60:9", "2024:3:5:7:8:60", "0:1:1:0:0:0",
          "99999999999:3:5:7:8:9", "2024.3.5.7.8.9"}) {
        EXPECT_FALSE(Formatting::StrToDateTime(text)) << '"' << text << '"';
        // The clock is set to 5 March 2024, the date many of these texts start with, so a reader
        // that stopped after the first three fields would wrongly answer true.
        EXPECT_FALSE(Formatting::IsToday(text, LocalDateTime{2024, 3, 5, 12, 0, 0})) << '"' << text << '"';
    }
}

TEST(IsToday, SameCalendarDayOnly) {
    // One second past midnight separates calendar days from elapsed time: 23:59:59 on the 4th is
    // only two seconds earlier yet another day, while 23:59:59 on the 5th is almost a day ahead
    // and still today.
    const LocalDateTime now{2024, 3, 5, 0, 0, 1};
    EXPECT_TRUE(Formatting::IsToday({2024, 3, 5, 0, 0, 0}, now)) << "just after midnight, earlier today";
    EXPECT_TRUE(Formatting::IsToday({2024, 3, 5, 23, 59, 59}, now)) << "the time of day plays no part";
    EXPECT_FALSE(Formatting::IsToday({2024, 3, 4, 23, 59, 59}, now)) << "one second before midnight";
    EXPECT_FALSE(Formatting::IsToday({2024, 2, 5, 0, 0, 1}, now)) << "same day of an earlier month";
    EXPECT_FALSE(Formatting::IsToday({2023, 3, 5, 0, 0, 1}, now)) << "same day and month a year earlier";
    EXPECT_TRUE(Formatting::IsToday("2024:3:5:7:8:9", now));
    EXPECT_FALSE(Formatting::IsToday("2024:3:4:7:8:9", now));
}

// Runs a block under a POSIX time zone and puts the previous one back.
class TimeZoneTest : public ::testing::Test {
  protected:
    void SetUp() override {
        const char* tz = std::getenv("TZ");
        // Remembers whether TZ existed at all, because an unset variable and an empty one are
        // different states to restore.
        hadTz_ = tz != nullptr;
        // Copies the text, as the pointer from getenv may stop being valid once setenv changes the
        // variable.
        if (hadTz_) saved_ = tz;
    }
    void TearDown() override {
        if (hadTz_) {
            setenv("TZ", saved_.c_str(), 1);
        } else {
            unsetenv("TZ");
        }
        // The C library keeps its own zone data, so it has to reread TZ after the variable is
        // restored.
        tzset();
    }
    static void use(const char* tz) {
        setenv("TZ", tz, 1);
        tzset();
    }

  private:
    bool hadTz_ = false;
    std::string saved_;
};

// A POSIX offset is what must be added to local time to reach UTC, so the sign looks reversed:
// "XST-3" is ahead of UTC and "YST5" behind it.
TEST_F(TimeZoneTest, LocalCalendarFollowsTheZone) {
    use("UTC0");
    EXPECT_EQ(Formatting::LocalDateTimeFromUnixSeconds(0), (LocalDateTime{1970, 1, 1, 0, 0, 0}));
    use("XST-3");  // three hours east of Greenwich
    EXPECT_EQ(Formatting::LocalDateTimeFromUnixSeconds(0), (LocalDateTime{1970, 1, 1, 3, 0, 0}));
    EXPECT_EQ(Formatting::UnixSecondsFromLocalDateTime({1970, 1, 1, 3, 0, 0}), std::optional<int64_t>(0));
    use("YST5");  // five hours west
    EXPECT_EQ(Formatting::LocalDateTimeFromUnixSeconds(0), (LocalDateTime{1969, 12, 31, 19, 0, 0}));
    // 18:59:59 plus five hours is 23:59:59 UTC on 31 December 1969, which is -1. That is also the
    // value mktime returns for an error, so the two cases must be told apart.
    EXPECT_EQ(Formatting::UnixSecondsFromLocalDateTime({1969, 12, 31, 18, 59, 59}),
              std::optional<int64_t>(-1))
        << "one second before the epoch is a real moment, not a failure";
    // mktime alone would roll 30 February over to 1 March; here a day that does not exist has to
    // give no value.
    EXPECT_FALSE(Formatting::UnixSecondsFromLocalDateTime({2024, 2, 30, 0, 0, 0}));
}

TEST_F(TimeZoneTest, IsTodayAcrossLocalMidnight) {
    use("XST-3");
    // 2024-03-05 21:00:00 UTC is 2024-03-06 00:00:00 in the zone.
    const int64_t midnight = *Formatting::UnixSecondsFromLocalDateTime({2024, 3, 6, 0, 0, 0});
    const LocalDateTime before = Formatting::LocalDateTimeFromUnixSeconds(midnight - 1);
    const LocalDateTime after = Formatting::LocalDateTimeFromUnixSeconds(midnight);
    EXPECT_EQ(before, (LocalDateTime{2024, 3, 5, 23, 59, 59}));
    EXPECT_FALSE(Formatting::IsToday(before, after));
    // The zone has no summer time, so its day is exactly 86400 seconds: midnight + 86399 is the
    // last second of the 6th and midnight + 86400 the first of the 7th.
    EXPECT_TRUE(Formatting::IsToday(after, Formatting::LocalDateTimeFromUnixSeconds(midnight + 86399)));
    EXPECT_FALSE(Formatting::IsToday(after, Formatting::LocalDateTimeFromUnixSeconds(midnight + 86400)));
    // The stored text of a spin made just before midnight is not today a second later.
    const std::string spin = Formatting::DateTimeToStr(before);
    EXPECT_TRUE(Formatting::IsToday(spin, before));
    EXPECT_FALSE(Formatting::IsToday(spin, after));
}

}  // namespace
