// ComputeStringInt / ComputeStringFloat against BigInt on many seeded random operands.
#include "numbers/BigInt.h"
#include "numbers/ComputeString.h"
#include "tests/support/DecimalOracle.h"

#include <random>
#include <stdexcept>
#include <string>

#include <gtest/gtest.h>

namespace {

// The draws come out of one generator in call order, so an added or moved draw changes the
// operands after it. A seed repeats its run under the same standard library; another library may
// implement the distribution differently.
class RandomNumbers {
  public:
    explicit RandomNumbers(std::uint32_t seed) : rng_(seed) {}

    // The distribution includes both ends, hence n - 1; n must be at least 1, since 0 would wrap
    // round.
    std::size_t below(std::size_t n) { return std::uniform_int_distribution<std::size_t>(0, n - 1)(rng_); }

    // Digit strings shaped to reach the awkward corners of carries and long division.
    std::string digits() {
        std::size_t len;
        // One draw in ten gives 360 to 1559 digits, one in ten 30 to 229, and the rest 1 to 40.
        switch (below(10)) {
            case 0:
                len = 360 + below(1200);
                break;  // past the split into halves
            case 1:
                len = 30 + below(200);
                break;
            default:
                len = 1 + below(40);
                break;
        }
        std::string s(len, '0');
        switch (below(8)) {
            case 0:
                s.assign(len, '9');
                break;
            case 1:
                s[0] = '1';
                break;
            // Gives 10^(len - 1) + 1, such as 1001 for four digits; a single digit takes both
            // writes and stays 1.
            case 2:
                s[0] = '1';
                s[len - 1] = '1';
                break;
            case 3:  // few non-zero digits
                // Index 0 comes first, then steps of 1 to 12; a drawn digit may itself be 0, so
                // the whole string can be zero.
                for (std::size_t i = 0; i < len; i += 1 + below(12))
                    s[i] = static_cast<char>('0' + below(10));
                break;
            case 4:  // a top limb right around half the limb base
                for (auto& c : s) c = static_cast<char>('0' + below(10));
                s.replace(0, std::min<std::size_t>(9, len),
                          std::string("500000000").substr(0, std::min<std::size_t>(9, len)));
                break;
            default:
                for (auto& c : s) c = static_cast<char>('0' + below(10));
                break;
        }
        return s;
    }

    std::string integerText() {
        std::string s = digits();
        // Zeros go in before the sign so that a minus still stands in front. Zero can get a minus
        // too.
        if (below(6) == 0) s.insert(0, below(4) + 1, '0');
        if (below(2) == 0) s.insert(0, "-");
        return s;
    }

    // A decimal text and its value as (coefficient, fraction digits).
    std::string decimalText() {
        std::string s = digits();
        // digits() returns at least one character and substr stops at its end, so the fraction has
        // 1 to 30 digits, possibly with trailing zeros.
        if (below(4) != 0) s += "." + digits().substr(0, 1 + below(30));
        if (below(2) == 0) s.insert(0, "-");
        return s;
    }

  private:
    std::mt19937 rng_;
};

using oracle::at;
using oracle::big;
using oracle::pow10;
using oracle::Scaled;
using oracle::scaled;

bool normalInteger(const std::string& s) {
    if (s == "0") return true;
    const std::size_t start = s[0] == '-' ? 1 : 0;
    return s.size() > start && s[start] >= '1' && s[start] <= '9' &&
           s.find_first_not_of("0123456789", start) == std::string::npos;
}

bool normalDecimal(const std::string& s) {
    const std::size_t point = s.find('.');
    if (point == std::string::npos) return normalInteger(s);
    const std::string whole = s.substr(0, point);
    const std::string fraction = s.substr(point + 1);
    // The minus of -0.5 sits on a whole part of -0, which is normal only before a fraction; -0.0
    // still fails on its last digit.
    const bool wholeOk = normalInteger(whole) || whole == "-0";
    return wholeOk && !fraction.empty() && fraction.back() != '0' &&
           fraction.find_first_not_of("0123456789") == std::string::npos;
}

TEST(ComputeStringCrossCheck, IntegersAgreeWithBigInt) {
    RandomNumbers rnd(20240611);
    for (int round = 0; round < 3000; ++round) {
        const std::string ta = rnd.integerText(), tb = rnd.integerText();
        const ComputeStringInt a(ta), b(tb);
        const BigInt x = big(ta), y = big(tb);
        SCOPED_TRACE(ta + " and " + tb);
        ASSERT_EQ(a.Body, x.toString());
        ASSERT_EQ((a + b).Body, (x + y).toString());
        ASSERT_EQ((a - b).Body, (x - y).toString());
        ASSERT_EQ((a * b).Body, (x * y).toString());
        ASSERT_EQ(a > b, x > y);
        ASSERT_EQ(a == b, x == y);
        if (y.isZero()) continue;
        ASSERT_EQ((a / b).Body, (x / y).toString());
        ASSERT_EQ((a % b).Body, (x % y).toString());
        // A product divided by one factor gives the other back exactly.
        const ComputeStringInt p = a * b;
        ASSERT_EQ((p / b).Body, a.Body);
        ASSERT_EQ((p % b).Body, "0");
    }
}

TEST(ComputeStringCrossCheck, DecimalsAgreeWithScaledBigInt) {
    RandomNumbers rnd(77);
    const std::size_t precision = 50;
    for (int round = 0; round < 1500; ++round) {
        const std::string ta = rnd.decimalText(), tb = rnd.decimalText();
        const ComputeStringFloat a(ta), b(tb);
        SCOPED_TRACE(ta + " and " + tb);
        const Scaled x = scaled(ta), y = scaled(tb);
        const std::size_t f = std::max(x.scale, y.scale);
        // A product has at most 2 * f fraction digits, so at this scale sums, differences and
        // products are compared without losing a digit.
        const std::size_t wide = f * 2 + precision + 1;  // compares every result at one common scale

        for (const ComputeStringFloat* r : {&a, &b}) ASSERT_TRUE(normalDecimal(r->Body)) << r->Body;
        const ComputeStringFloat sum = a + b, diff = a - b, prod = a * b;
        ASSERT_TRUE(normalDecimal(sum.Body)) << sum.Body;
        ASSERT_TRUE(normalDecimal(prod.Body)) << prod.Body;
        ASSERT_EQ(at(scaled(sum.Body), wide), at(x, wide) + at(y, wide));
        ASSERT_EQ(at(scaled(diff.Body), wide), at(x, wide) - at(y, wide));
        // Both factors carry 10^wide, so their product carries it twice and one is divided out. At
        // scale 2, 1.5 * 0.5 would be 150 * 50 / 100 = 75, which is 0.75.
        ASSERT_EQ(at(scaled(prod.Body), wide), at(x, wide) * at(y, wide) / pow10(wide));
        ASSERT_EQ(a > b, at(x, f) > at(y, f));
        ASSERT_EQ(a == b, at(x, f) == at(y, f));
        if (y.coefficient.isZero()) continue;
        const ComputeStringFloat quot = a / b;
        ASSERT_TRUE(normalDecimal(quot.Body)) << quot.Body;
        // With both operands at scale f the scale cancels, and the extra 10^50 leaves fifty
        // fraction digits: 1 / 3 becomes 10^50 / 3, fifty threes.
        ASSERT_EQ(at(scaled(quot.Body), precision), at(x, f) * pow10(precision) / at(y, f));
    }
}

}  // namespace
