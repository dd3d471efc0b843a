// The decimal-string integers where their arithmetic changes gear: nine- and eighteen-digit limb edges,
// the largest operands that still take the 128-bit short path, long division whose first quotient guess
// overshoots, and text checked eight characters at a time. BigInt is the reference.
#include "numbers/BigInt.h"
#include "numbers/ComputeString.h"
#include "tests/support/DecimalOracle.h"

#include <random>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

namespace {

using CSI = ComputeStringInt;
using CSF = ComputeStringFloat;

using oracle::at;
using oracle::big;
using oracle::Scaled;
using oracle::scaled;

std::string nines(std::size_t n) {
    return std::string(n, '9');
}

// 10^n as text.
std::string pow10(std::size_t n) {
    return "1" + std::string(n, '0');
}

// Every operation on a and b against BigInt, plus the identities that tie them together.
void checkPair(const std::string& ta, const std::string& tb) {
    SCOPED_TRACE(ta + " and " + tb);
    const CSI a(ta), b(tb);
    const BigInt x = big(a.Body), y = big(b.Body);
    ASSERT_EQ((a + b).Body, (x + y).toString());
    ASSERT_EQ((a - b).Body, (x - y).toString());
    ASSERT_EQ((a * b).Body, (x * y).toString());
    ASSERT_EQ(a < b, x < y);
    ASSERT_EQ(a == b, x == y);
    ASSERT_EQ((a - b + b).Body, a.Body);
    if (y.isZero()) {
        EXPECT_THROW((void)(a / b), std::domain_error);
        EXPECT_THROW((void)(a % b), std::domain_error);
        return;
    }
    const CSI q = a / b, r = a % b;
    ASSERT_EQ(q.Body, (x / y).toString());
    ASSERT_EQ(r.Body, (x % y).toString());
    ASSERT_EQ((q * b + r).Body, a.Body);
    ASSERT_EQ((a * b / b).Body, a.Body);
    ASSERT_EQ((a * b % b).Body, "0");
}

TEST(ComputeStringLimbs, BoundaryOperandsAgreeWithBigInt) {
    const std::vector<std::string> magnitudes = {
        "0",
        "1",
        "2",
        nines(9),
        pow10(9),
        pow10(9).replace(9, 1, "1"),  // 10^9 + 1
        nines(18),
        pow10(18),
        "18446744073709551615",  // 2^64 - 1
        "18446744073709551616",  // 2^64
        nines(19),
        nines(27),
        pow10(27),
        nines(35),  // the longest operand of the short path
        pow10(35),
        nines(36),
        pow10(36),
        nines(38),
        pow10(38),
        "1329227995784915872903807060280344576",  // 2^120
        nines(45),
        pow10(54),
        "5" + std::string(35, '0') + nines(18),  // a normalised eighteen-digit divisor top with a full tail
        "7" + std::string(80, '3'),
    };
    std::vector<std::string> operands;
    for (const std::string& m : magnitudes) {
        operands.push_back(m);
        if (m != "0") operands.push_back("-" + m);
    }
    for (const std::string& a : operands) {
        for (const std::string& b : operands) checkPair(a, b);
    }
}

TEST(ComputeStringLimbs, OperandsWithLeadingZerosAndSignsComputeAsTheirValue) {
    checkPair("000000000000000000000000000000000000000007", "-0003");
    checkPair("+00" + nines(40), "  -000" + pow10(20) + "\t");
    checkPair("-0000", "00000000000000000000000000000000000000000000000001");
    EXPECT_EQ((CSI("-000") * CSI("-5")).Body, "0");
    EXPECT_EQ((CSI("-5") % CSI("5")).Body, "0");
    EXPECT_EQ((CSI("-" + nines(40)) / CSI(pow10(41))).Body, "0");
}

// A divisor whose top two limbs (after scaling) are X and whose lower limbs are all nines, divided into
// k * X followed by zeros: the two-limb test accepts the guess k, the full divisor shows it one too
// large, and the division must add the divisor back.
TEST(ComputeStringLimbs, DivisionWhoseQuotientGuessOvershootsAddsTheDivisorBack) {
    for (const std::string& x : {"5" + std::string(35, '0'), "9" + nines(35),
                                 "6" + std::string(34, '1') + "7", "5" + std::string(8, '0') + nines(9)}) {
        for (std::size_t tail : {9u, 18u, 36u, 54u, 99u}) {
            for (int k : {1, 2, 7, 9}) {
                const std::string divisor = x + nines(tail);
                const std::string dividend = (CSI(x) * CSI(k)).Body + std::string(tail, '0');
                checkPair(dividend, divisor);
                checkPair(dividend + std::string(40, '0'), divisor);  // more quotient limbs after it
                checkPair("-" + dividend + "123456789", divisor);
            }
        }
    }
}

TEST(ComputeStringLimbs, LongDividendsOverDivisorsOfEveryShortLength) {
    std::mt19937 rng(5150);
    auto digits = [&](std::size_t n) {
        std::string s(n, '0');
        for (auto& c : s) c = static_cast<char>('0' + rng() % 10);
        s[0] = static_cast<char>('1' + rng() % 9);
        return s;
    };
    for (std::size_t divisorDigits = 1; divisorDigits <= 60; ++divisorDigits) {
        for (std::size_t dividendDigits : {divisorDigits, divisorDigits + 1, std::size_t{21}, std::size_t{35},
                                           std::size_t{36}, std::size_t{400}}) {
            if (dividendDigits < divisorDigits) continue;
            const std::string sign = rng() % 2 ? "-" : "";
            checkPair(sign + digits(dividendDigits), digits(divisorDigits));
        }
    }
}

// The digit check reads eight characters at a time: a stray character must be caught at every position
// of every block, including bytes just outside '0'..'9' and bytes with the top bit set.
TEST(ComputeStringLimbs, AStrayCharacterIsFoundWhereverItStands) {
    const std::string strays = std::string("/:.a+-") + '\0' + "\x80\xb0\xb9\xff";
    for (std::size_t len = 1; len <= 25; ++len) {
        for (std::size_t pos = 0; pos < len; ++pos) {
            for (char c : strays) {
                std::string text(len, '5');
                text[pos] = c;
                if ((c == '+' || c == '-') && pos == 0) continue;  // a sign in front is fine
                SCOPED_TRACE("length " + std::to_string(len) + ", byte " + std::to_string(int(c)) + " at " +
                             std::to_string(pos));
                EXPECT_THROW(CSI{text}, std::invalid_argument);
                if (c != '.') {
                    EXPECT_THROW(CSF{text}, std::invalid_argument);
                    EXPECT_THROW(CSF{text + ".25"}, std::invalid_argument);
                }
            }
        }
        EXPECT_EQ(CSI(std::string(len, '7')).Body, std::string(len, '7'));
    }
}

TEST(ComputeStringLimbs, DecimalTextComesOutInNormalForm) {
    const std::pair<const char*, const char*> cases[] = {
        {"0.5", "0.5"},    {".5", "0.5"},       {"-.5", "-0.5"},
        {"-0.50", "-0.5"}, {"00.5", "0.5"},     {"-00.050", "-0.05"},
        {"5.", "5"},       {"-5.000", "-5"},    {" +12.30 ", "12.3"},
        {"+-7.5", "-7.5"}, {"-007.50", "-7.5"}, {"0.0", "0"},
        {"-0.000", "0"},   {"100", "100"},      {"1000.0001", "1000.0001"},
    };
    for (const auto& [text, normal] : cases) {
        EXPECT_EQ(CSF(text).Body, normal) << text;
        EXPECT_EQ(CSF::Trim(text), normal) << text;
    }
}

// Decimals whose scaled digits sit right at the short path's edge, and results that need zeros after the
// point or lose their fraction.
TEST(ComputeStringLimbs, DecimalsAtTheShortPathEdgeAgreeWithScaledBigInt) {
    const std::vector<std::string> magnitudes = {
        "0",
        "0.5",
        "0.001",
        "1.5",
        "999999999.999999999",
        nines(17) + "." + nines(18),  // 35 digits scaled
        nines(18) + "." + nines(18),  // 36
        "1" + std::string(34, '0') + ".5",
        "0." + std::string(34, '0') + "1",
        "123456789012.3456789",
        nines(40) + "." + nines(20),
    };
    std::vector<std::string> operands;
    for (const std::string& m : magnitudes) {
        operands.push_back(m);
        if (m != "0") operands.push_back("-" + m);
    }
    const std::size_t precision = 50;
    for (const std::string& ta : operands) {
        for (const std::string& tb : operands) {
            SCOPED_TRACE(ta + " and " + tb);
            const CSF a(ta), b(tb);
            const Scaled x = scaled(a.Body), y = scaled(b.Body);
            const std::size_t f = std::max(x.scale, y.scale), wide = 2 * f + precision;
            const CSF sum = a + b, diff = a - b, prod = a * b;
            ASSERT_EQ(at(scaled(sum.Body), wide), at(x, wide) + at(y, wide));
            ASSERT_EQ(at(scaled(diff.Body), wide), at(x, wide) - at(y, wide));
            ASSERT_EQ(at(scaled(prod.Body), wide), at(x, wide) * at(y, wide) / big(pow10(wide)));
            ASSERT_EQ(CSF(sum.Body).Body, sum.Body);  // already normal
            ASSERT_EQ(CSF(prod.Body).Body, prod.Body);
            ASSERT_EQ((a - b + b).Body, a.Body);
            if (y.coefficient.isZero()) {
                EXPECT_THROW((void)(a / b), std::domain_error);
                continue;
            }
            const CSF quot = a / b;
            ASSERT_EQ(CSF(quot.Body).Body, quot.Body);
            ASSERT_EQ(at(scaled(quot.Body), precision), at(x, f) * big(pow10(precision)) / at(y, f));
        }
    }
    EXPECT_EQ((CSF("0.001") * CSF("-0.001")).Body, "-0.000001");
    EXPECT_EQ((CSF("0.25") + CSF("0.75")).Body, "1");
    EXPECT_EQ((CSF("-0.5") + CSF("0.5")).Body, "0");
}

}  // namespace
