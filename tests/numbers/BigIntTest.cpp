/*
 * Pins down BigInt through its decimal text: values are parsed, worked on and printed, then
 * compared with digits written out in the tables. The helper big() turns table text into values,
 * and k45 serves throughout as a number too wide for 128 bits. Where no table fits, the tests
 * check BigInt against itself, for example by rebuilding a dividend from quotient and remainder or
 * by comparing += with +. Parsing and printing therefore carry the other tests: if they break,
 * failures show up nearly everywhere, and the BigIntParse tests are the ones to look at first.
 */
#include "numbers/BigInt.h"

#include <cstdint>
#include <limits>
#include <sstream>
#include <stdexcept>
#include <string>

#include <gtest/gtest.h>

namespace {

// EXPECT_TRUE records the failure but lets the test go on, so a text that does not parse yields
// zero here instead of reading an empty optional. Later mismatches in the same test may just
// follow from that.
BigInt big(std::string_view text) {
    auto v = BigInt::parse(text);
    EXPECT_TRUE(v.has_value()) << text;
    return v.value_or(BigInt{});
}

// 45 digits, above 2^128 (about 3.4 * 10^38), so it fits no built-in integer type used here. The
// digits repeat 1234567890, which makes a lost or shifted group easy to spot in a failure message.
const std::string k45 = "123456789012345678901234567890123456789012345";

TEST(BigIntParse, AcceptsStrictDecimalAndPrintsNormalForm) {
    struct Case {
        std::string in, out;
    };
    const Case cases[] = {
        {"0", "0"},
        {"-0", "0"},
        {"000", "0"},
        {"0123", "123"},  // decimal, not octal
        {"-0123", "-123"},
        {"08", "8"},  // would be a bad octal digit
        {"42", "42"},
        {"-42", "-42"},
        {"9223372036854775807", "9223372036854775807"},
        {"9223372036854775808", "9223372036854775808"},
        {"-9223372036854775809", "-9223372036854775809"},
        {"000000000000000000000000000000000001", "1"},
        {k45, k45},
        {"-" + k45, "-" + k45},
        {"-000" + k45, "-" + k45},
        {"1000000000000000000000000000000000000000000000000000",
         "1000000000000000000000000000000000000000000000000000"},
    };
    // ASSERT_TRUE leaves the test on a refused text, because the next line reads the optional.
    for (const auto& c : cases) {
        auto v = BigInt::parse(c.in);
        ASSERT_TRUE(v.has_value()) << c.in;
        EXPECT_EQ(v->toString(), c.out) << c.in;
    }
}

// Text in and out changes method at 64 and 128 bits and at 38 digits: values on both sides of each edge
// must read and print back exactly, and arithmetic on them must agree with the digits.
TEST(BigIntParse, TextAtTheWordEdges) {
    // Besides the edges themselves, the last entries have long runs of inner zeros: printing in
    // groups of digits must pad each lower group, or 10^19 + 1 would lose the zeros between its
    // two ones.
    const std::string edges[] = {
        "18446744073709551615",                     // 2^64 - 1
        "18446744073709551616",                     // 2^64
        "9999999999999999999",                      // 10^19 - 1
        "10000000000000000000",                     // 10^19
        "999999999999999999999999999999999999",     // 10^36 - 1
        "1000000000000000000000000000000000000",    // 10^36
        "340282366920938463463374607431768211455",  // 2^128 - 1
        "340282366920938463463374607431768211456",  // 2^128
        std::string(38, '9'),
        "1" + std::string(38, '0'),
        "1" + std::string(18, '0') + "1",
        "5" + std::string(36, '0') + "7",
    };
    for (const std::string& e : edges) {
        for (const std::string& sign : {std::string(), std::string("-")}) {
            const std::string text = sign + e;
            SCOPED_TRACE(text);
            EXPECT_EQ(big(text).toString(), text);
            // Leading zeros must not count towards the length that selects the method: 38 nines
            // behind "000" make 41 characters but still a 38-digit value.
            EXPECT_EQ(big(sign + "000" + e).toString(), text);
            // Times ten plus seven appends the digit 7. A negative value needs -7 to move away
            // from zero as well: -12 * 10 - 7 = -127.
            EXPECT_EQ((big(text) * BigInt(10) + BigInt(sign.empty() ? 7 : -7)).toString(), text + "7");
            // Division truncates toward zero, so dividing by ten simply drops the last digit for
            // either sign.
            EXPECT_EQ((big(text) / BigInt(10)).toString(), text.substr(0, text.size() - 1));
        }
    }
    // Fifty zeros are longer than any limit on digits above yet hold no value, and the minus sign
    // must vanish with them.
    EXPECT_EQ(big(std::string(50, '0')).toString(), "0");
    EXPECT_EQ(big("-" + std::string(50, '0')).toString(), "0");
    EXPECT_EQ(big(std::string(45, '0') + k45).toString(), k45);
    // Adding one carries out of the lowest 64 bits, then out of 128 bits. The last case goes the
    // other way: -2^128 + 1 shrinks back to a magnitude that fits 128 bits.
    EXPECT_EQ((big("18446744073709551615") + BigInt(1)).toString(), "18446744073709551616");
    EXPECT_EQ((big("340282366920938463463374607431768211455") + BigInt(1)).toString(),
              "340282366920938463463374607431768211456");
    EXPECT_EQ((big("-340282366920938463463374607431768211456") + BigInt(1)).toString(),
              "-340282366920938463463374607431768211455");
}

TEST(BigIntParse, RejectsEverythingElse) {
    using namespace std::string_view_literals;
    // The list is of string_view so that the last entry keeps its length. It is three characters,
    // '1', a zero byte and '2'; as a plain C string it would end after the '1' and be accepted.
    const std::string_view bads[] = {"",    "-",   "+5",       "+",   " 5",    "5 ",
                                     "1.5", "1e5", "0x1F",     "--5", "5-",    "1_000",
                                     "12a", "a12", "\xd9\xa1", "-+5", "1,000", "1\0002"sv};
    for (std::string_view bad : bads) {
        EXPECT_FALSE(BigInt::parse(bad).has_value()) << "'" << bad << "'";
    }
}

// Quotients truncate toward zero and a remainder takes the sign of the dividend. So -7 / 2 is -3
// with remainder -1, and -3 * 2 + -1 gives -7 back; rounding down would give -4 and 1 instead.
TEST(BigIntArithmetic, TableOfOperations) {
    struct Case {
        std::string a, b, sum, diff, prod, quot, rem;
    };
    const Case cases[] = {
        {"7", "2", "9", "5", "14", "3", "1"},
        {"-7", "2", "-5", "-9", "-14", "-3", "-1"},  // truncation toward zero
        {"7", "-2", "5", "9", "-14", "-3", "1"},
        {"-7", "-2", "-9", "-5", "14", "3", "-1"},
        {"0", "5", "5", "-5", "0", "0", "0"},
        {"-5", "7", "2", "-12", "-35", "0", "-5"},
        {"6", "3", "9", "3", "18", "2", "0"},
        {"-6", "3", "-3", "-9", "-18", "-2", "0"},
        {"99999999999999999999", "1", "100000000000000000000", "99999999999999999998", "99999999999999999999",
         "99999999999999999999", "0"},
        {k45, "1000000000000000000000", "123456789012345678901235567890123456789012345",
         "123456789012345678901233567890123456789012345",
         "123456789012345678901234567890123456789012345000000000000000000000", "123456789012345678901234",
         "567890123456789012345"},
        {"-" + k45, "987654321", "-123456789012345678901234567890123455801358024",
         "-123456789012345678901234567890123457776666666",
         "-121932631124828532112482853211248285321124827861592745", "-124999998873437499901582031239980224",
         "-600864441"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.a + " op " + c.b);
        const BigInt a = big(c.a), b = big(c.b);
        EXPECT_EQ((a + b).toString(), c.sum);
        EXPECT_EQ((a - b).toString(), c.diff);
        EXPECT_EQ((a * b).toString(), c.prod);
        EXPECT_EQ((a / b).toString(), c.quot);
        EXPECT_EQ((a % b).toString(), c.rem);
        // The two halves always rebuild the dividend.
        EXPECT_EQ(a / b * b + a % b, a);
        // Each compound operator must agree with its binary form. x is set back to a before each
        // one, since the operator before it has changed x.
        BigInt x = a;
        x += b;
        EXPECT_EQ(x, a + b);
        x = a;
        x -= b;
        EXPECT_EQ(x, a - b);
        x = a;
        x *= b;
        EXPECT_EQ(x, a * b);
        x = a;
        x /= b;
        EXPECT_EQ(x, a / b);
        x = a;
        x %= b;
        EXPECT_EQ(x, a % b);
    }
}

TEST(BigIntArithmetic, DivisionByZeroIsAClearError) {
    const BigInt a = big(k45);
    const BigInt zero;
    EXPECT_THROW((void)(a / zero), std::domain_error);
    EXPECT_THROW((void)(a % zero), std::domain_error);
    EXPECT_THROW((void)(zero / zero), std::domain_error);
    BigInt x = a;
    EXPECT_THROW(x /= 0, std::domain_error);
    EXPECT_THROW(x %= 0, std::domain_error);
    EXPECT_EQ(x, a);  // left untouched
    try {
        (void)(a / zero);
    } catch (const std::domain_error& e) {
        // Searches for a part of the message, so the wording around it may change. That the
        // division throws at all is already required above.
        EXPECT_NE(std::string(e.what()).find("division by zero"), std::string::npos);
    }
}

TEST(BigIntCompare, OrdersBySignThenMagnitude) {
    // Strictly ascending with no equal entries, so comparing the indices gives the expected answer
    // for each pair. "-1000" before "-999" and "2" before "10" catch an order taken from the
    // magnitude alone or from the characters.
    const std::string sorted[] = {
        "-" + k45, "-1000", "-999", "-1", "0", "1", "2", "10", "999999999999999999999", k45};
    for (std::size_t i = 0; i < std::size(sorted); ++i) {
        for (std::size_t j = 0; j < std::size(sorted); ++j) {
            const BigInt a = big(sorted[i]), b = big(sorted[j]);
            EXPECT_EQ(a < b, i < j) << sorted[i] << " < " << sorted[j];
            EXPECT_EQ(a == b, i == j) << sorted[i] << " == " << sorted[j];
            EXPECT_EQ(a >= b, i >= j) << sorted[i] << " >= " << sorted[j];
        }
    }
    EXPECT_TRUE(big("-0") == BigInt(0));
    EXPECT_TRUE(big("5") > 4);
    EXPECT_TRUE(3 < big("5"));
}

TEST(BigIntConvert, IntegersInAndOut) {
    EXPECT_EQ(BigInt().toString(), "0");
    EXPECT_TRUE(BigInt().isZero());
    // The smallest int64_t has no positive counterpart in its own type, so negating it there to
    // get the magnitude would overflow.
    EXPECT_EQ(BigInt(std::numeric_limits<std::int64_t>::min()).toString(), "-9223372036854775808");
    EXPECT_EQ(BigInt(std::numeric_limits<std::uint64_t>::max()).toString(), "18446744073709551615");
    EXPECT_EQ(BigInt(-5).toString(), "-5");
    EXPECT_TRUE(BigInt(-5).isNegative());
    EXPECT_FALSE(big("-0").isNegative());
    EXPECT_FALSE(BigInt(0).isNegative());

    // The two limits must convert and their neighbours one step outside must give nullopt. The
    // negative side reaches one further than the positive, so one bound on the magnitude does not
    // serve both signs.
    EXPECT_EQ(big("9223372036854775807").toInt64Checked(), std::numeric_limits<std::int64_t>::max());
    EXPECT_EQ(big("-9223372036854775808").toInt64Checked(), std::numeric_limits<std::int64_t>::min());
    EXPECT_EQ(big("9223372036854775808").toInt64Checked(), std::nullopt);
    EXPECT_EQ(big("-9223372036854775809").toInt64Checked(), std::nullopt);
    EXPECT_EQ(big(k45).toInt64Checked(), std::nullopt);
    EXPECT_EQ(big("-12").toInt64Checked(), -12);

    EXPECT_DOUBLE_EQ(big("12345").toDouble(), 12345.0);
    // Dividing by the expected value makes the tolerance relative: 1e-15 allows a few units in the
    // last place, whereas an absolute limit would mean nothing near 10^44.
    EXPECT_NEAR(big(k45).toDouble() / 1.2345678901234568e44, 1.0, 1e-15);
    EXPECT_NEAR(big("-" + k45).toDouble() / -1.2345678901234568e44, 1.0, 1e-15);
    // 10^400 lies beyond the largest double, about 1.8 * 10^308, and must become infinity instead
    // of an arbitrary finite number.
    EXPECT_EQ(big("1" + std::string(400, '0')).toDouble(), std::numeric_limits<double>::infinity());

    std::ostringstream out;
    out << big("-" + k45);
    EXPECT_EQ(out.str(), "-" + k45);
}

TEST(BigIntValue, CopiesAndMovesAreIndependent) {
    BigInt a = big(k45);
    BigInt b = a;
    // A change to the copy must not show in a, which would happen if the two shared their digits.
    b += 1;
    EXPECT_EQ(a.toString(), k45);
    BigInt c = std::move(b);
    EXPECT_EQ(c, big(k45) + 1);
    b = c;  // a moved-from value takes a new one
    EXPECT_EQ(b, c);
    a = std::move(c);
    EXPECT_EQ(a, b);
    // Assigning a value to itself through a reference must keep it; an assignment that clears the
    // target before reading the source would lose it.
    const BigInt& self = a;
    a = self;
    EXPECT_EQ(a, b);
}

}  // namespace
