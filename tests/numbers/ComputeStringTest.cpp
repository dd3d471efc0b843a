/*
 * Checks the integer and decimal types that keep their value as text in Body: first how text
 * becomes normal form, then the parts read from it, then arithmetic and comparison. Example tables
 * run through apply(), which maps an operator character to the operator, and expectOrdered(),
 * which tries the comparison operators on pairs from a sorted list; both serve either type.
 * Results are compared as Body text, so an expected value must be in normal form, without "-0",
 * leading zeros or trailing fraction zeros. The precision of decimal division is a static member
 * shared by all tests, and a test that changes it has to put it back.
 */
#include "numbers/ComputeString.h"

#include <stdexcept>
#include <string>

#include <gtest/gtest.h>

namespace {

using CSI = ComputeStringInt;
using CSF = ComputeStringFloat;

// Runs `f` and returns the what() of the std::domain_error it throws ("" when it throws none).
template <class F>
std::string domainError(F f) {
    // An exception of another type is not caught here and fails the test that called this. The
    // empty result for "did not throw" also fails, because callers compare it with a message that
    // is not empty.
    try {
        f();
    } catch (const std::domain_error& e) {
        return e.what();
    }
    return "";
}

// Decimals have no remainder; an integer remainder on a decimal's text must not compile either.
template <class A, class B>
concept HasRemainder = requires(const A& a, const B& b) {
    // Only asks whether the expression compiles; it is not evaluated. The operands are const, so
    // an operator that needs a modifiable left side would not count.
    a % b;
};
static_assert(!HasRemainder<CSF, CSF>);
static_assert(!HasRemainder<CSF, int>);
// These two show that the concept can hold at all. Without them a mistake in it could make the
// negated asserts above pass for no reason.
static_assert(HasRemainder<CSI, CSI>);
static_assert(HasRemainder<CSI, int>);

// a op b, for the operators the example tables name: + - * / and, where the type has one, %.
template <class N>
N apply(const N& a, char op, const N& b) {
    switch (op) {
        case '+':
            return a + b;
        case '-':
            return a - b;
        case '*':
            return a * b;
        case '/':
            return a / b;
        default:
            break;
    }
    // Has to be if constexpr: with a plain if, a % b would be compiled for ComputeStringFloat too,
    // which has no such operator. That is also why '%' is not a case in the switch.
    if constexpr (HasRemainder<N, N>) {
        if (op == '%') return a % b;
    }
    // Reached by an unknown operator, and by '%' on decimals. The failure is recorded here, so a
    // mistake in a table cannot pass even if the default value returned below happens to match.
    ADD_FAILURE() << "no operator " << op;
    return N{};
}

// Every comparison operator on every pair of `sorted`, texts that ascend by rank(index) (equal ranks
// compare equal).
template <class N, std::size_t K, class Rank>
void expectOrdered(const char* const (&sorted)[K], Rank rank) {
    // Runs over the full square, so each pair is tried in both orders and each text against
    // itself. Only the order of the ranks matters, so gaps between them do no harm.
    for (std::size_t i = 0; i < K; ++i) {
        for (std::size_t j = 0; j < K; ++j) {
            const N a(sorted[i]), b(sorted[j]);
            const std::size_t x = rank(i), y = rank(j);
            SCOPED_TRACE(std::string(sorted[i]) + " vs " + sorted[j]);
            EXPECT_EQ(a > b, x > y);
            EXPECT_EQ(a < b, x < y);
            EXPECT_EQ(a >= b, x >= y);
            EXPECT_EQ(a <= b, x <= y);
            EXPECT_EQ(a == b, x == y);
            EXPECT_EQ(a != b, x != y);
        }
    }
}

TEST(ComputeStringInt, NormalisesText) {
    struct Case {
        const char* in;
        const char* body;
    };
    // More lenient than BigInt::parse: white space around the number, one leading plus, and texts
    // without a digit are taken, the last as zero. A plus may stand before a minus, so "+-5" is
    // -5, but not behind it.
    const Case cases[] = {
        {" +007 ", "7"},
        {"-000", "0"},
        {"-0", "0"},
        {"0", "0"},
        {"", "0"},
        {"   ", "0"},
        {"-", "0"},
        {"+", "0"},
        {"+-5", "-5"},
        {"\t-0012\r\n", "-12"},
        {"12", "12"},
        {"100", "100"},
        {"-9000000000", "-9000000000"},
        {"0000000000000000000001", "1"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(CSI(c.in).Body, c.body) << "'" << c.in << "'";
        EXPECT_EQ(CSI::Trim(c.in), c.body) << "'" << c.in << "'";
    }
    // The cast selects the const char* constructor. A null pointer reads as zero, like an empty
    // text.
    EXPECT_EQ(CSI(static_cast<const char*>(nullptr)).Body, "0");
    EXPECT_EQ(CSI().Body, "0");
    EXPECT_EQ(CSI::Zero().Body, "0");

    CSI written;
    // Body can be written from outside and is not normalised by that. The member Trim() does it in
    // place, while the static Trim(text) used above returns the result.
    written.Body = "  -0042 ";
    written.Trim();
    EXPECT_EQ(written.Body, "-42");
}

TEST(ComputeStringInt, TextThatIsNoIntegerIsRejected) {
    for (const char* bad : {"1.5", "abc", "- 5", "--5", "-+5", "5-", "1 2", "0x1F", "1e3", "++5", "١٢"}) {
        // The braces matter: as a statement inside the macro, CSI(bad) would declare a new
        // variable named bad, which reads no text and throws nothing.
        EXPECT_THROW(CSI{bad}, std::invalid_argument) << bad;
        EXPECT_THROW(CSI::Trim(bad), std::invalid_argument) << bad;
    }
    CSI broken;
    // Assigning to Body checks nothing, so the bad text comes to light when an operator reads it,
    // and must do so as an exception rather than as a wrong number.
    broken.Body = "12x";
    EXPECT_THROW((void)(broken + 1), std::invalid_argument);
    EXPECT_THROW((void)(broken < 1), std::invalid_argument);
}

TEST(ComputeStringInt, DigitsAndSign) {
    const CSI n("-1203");
    // Length() leaves out the sign, and Item() counts from the most significant digit and returns
    // its value, not its character. With four digits, index 3 is the last and 4 must throw.
    EXPECT_EQ(n.Length(), 4u);
    EXPECT_EQ(n.Item(0), 1);
    EXPECT_EQ(n.Item(1), 2);
    EXPECT_EQ(n.Item(3), 3);
    EXPECT_THROW((void)n.Item(4), std::out_of_range);
    EXPECT_FALSE(n.IsPositive());
    // Zero counts as positive, also when written with a minus, because the sign is dropped in
    // normal form.
    EXPECT_TRUE(CSI("0").IsPositive());
    EXPECT_TRUE(CSI("-0").IsPositive());
    EXPECT_EQ(n.Absolute().Body, "1203");
    EXPECT_EQ(CSI("77").Absolute().Body, "77");
}

TEST(ComputeStringInt, Conversions) {
    // Written as a subtraction because 9223372036854775808 does not fit a long long, so its
    // negative cannot be a plain literal.
    EXPECT_EQ(CSI(static_cast<std::int64_t>(-9223372036854775807LL - 1)).Body, "-9223372036854775808");
    // The largest unsigned 64-bit value: passing through a signed type on the way would turn it
    // into -1.
    EXPECT_EQ(CSI(18446744073709551615ULL).Body, "18446744073709551615");
    EXPECT_EQ(CSI(0).Body, "0");
    EXPECT_EQ(CSI(std::string("  12")).ToString(), "12");
    EXPECT_EQ(static_cast<std::string>(CSI(std::string_view("-3"))), "-3");
    const CSF f = CSI("-25").ToComputeStringFloat();
    EXPECT_EQ(f.Body, "-25");
    EXPECT_EQ(f.DotIndex(), 2);
}

TEST(ComputeStringInt, ArithmeticExamples) {
    struct Case {
        const char* a;
        char op;
        const char* b;
        const char* result;
    };
    // Covers the sign combinations, a borrow and a carry through a whole run of digits, and
    // results of zero, which must carry no sign. The long rows belong together: a product, its
    // division back to the first factor, and the product plus one, which leaves remainder 1.
    const Case cases[] = {
        {"999", '+', "1", "1000"},
        {"1000", '-', "1", "999"},
        {"-5", '-', "0", "-5"},
        {"0", '-', "7", "-7"},
        {"-12", '*', "3", "-36"},
        {"7", '/', "2", "3"},
        {"-7", '/', "2", "-3"},
        {"-7", '%', "2", "-1"},
        {"-5", '%', "7", "-5"},
        {"7", '/', "-2", "-3"},
        {"-7", '/', "-2", "3"},
        {"7", '%', "-2", "1"},
        {"5", '+', "-8", "-3"},
        {"-5", '+', "8", "3"},
        {"-5", '+', "-8", "-13"},
        {"5", '-', "5", "0"},
        {"-5", '-', "-8", "3"},
        {"5", '-', "-8", "13"},
        {"-5", '-', "8", "-13"},
        {"0", '*', "-8", "0"},
        {"-4", '*', "-8", "32"},
        {"0", '/', "-8", "0"},
        {"-8", '/', "1", "-8"},
        {"3", '/', "8", "0"},
        {"-3", '/', "8", "0"},
        {"12", '%', "4", "0"},
        {"-12", '%', "4", "0"},
        {"1000000000", '-', "1", "999999999"},
        {"999999999999999999", '+', "1", "1000000000000000000"},
        {"123456789123456789123456789", '*', "987654321987654321",
         "121932631356500531469135800347203169112635269"},
        {"121932631356500531469135800347203169112635269", '/', "987654321987654321",
         "123456789123456789123456789"},
        {"121932631356500531469135800347203169112635270", '%', "987654321987654321", "1"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(apply(CSI(c.a), c.op, CSI(c.b)).Body, c.result) << c.a << ' ' << c.op << ' ' << c.b;
}

TEST(ComputeStringInt, DivisionByZero) {
    // The message is compared in full, so changing its wording in the library breaks this test.
    // "-0" must be seen as a zero divisor as well, and 0 / 0 is an error like any other.
    EXPECT_EQ(domainError([] { (void)(CSI("5") / CSI("0")); }), "除零错误！");
    EXPECT_EQ(domainError([] { (void)(CSI("5") % CSI("-0")); }), "除零错误！");
    EXPECT_EQ(domainError([] { (void)(CSI("0") / CSI("0")); }), "除零错误！");
}

TEST(ComputeStringInt, Comparisons) {
    // Ascending; equal neighbours are written differently on purpose.
    const char* sorted[] = {"-1000", "-999", "-998", "-10", "-9",  "-0",  "0",
                            "+0",    "9",    "10",   "998", "999", "1000"};
    // Indices 5, 6 and 7 are "-0", "0" and "+0". They share rank 5 and so must compare equal,
    // while the other entries keep their index as rank.
    expectOrdered<CSI>(sorted, [](std::size_t i) { return i == 6 || i == 7 ? std::size_t{5} : i; });
}

TEST(ComputeStringInt, OtherOperandsGoThroughTheirText) {
    const CSI ten("10");
    // The other operand may be a number, a C string or a std::string, on either side. It is read
    // by the integer rules, which is why "1.5" throws instead of being cut to 1.
    EXPECT_EQ((ten + 5).Body, "15");
    EXPECT_EQ((5 - ten).Body, "-5");
    EXPECT_EQ((ten * "3").Body, "30");
    EXPECT_EQ((std::string("-25") / ten).Body, "-2");
    EXPECT_TRUE(ten == 10);
    EXPECT_TRUE(ten > "9");
    EXPECT_TRUE(-11 < ten);
    EXPECT_THROW((void)(ten + "1.5"), std::invalid_argument);
}

TEST(ComputeStringFloat, NormalisesText) {
    struct Case {
        const char* in;
        const char* body;
    };
    // Digits may be missing on one side of the point, so ".5" and "5." are valid. Trailing zeros
    // of the fraction go, and the point with them when nothing is left, but zeros of the integer
    // part stay: "1000.000" becomes "1000".
    const Case cases[] = {
        {"-007.50", "-7.5"}, {"0.0", "0"},  {"100", "100"},    {" +1.2300 ", "1.23"}, {"-0.000", "0"},
        {"00.5", "0.5"},     {".5", "0.5"}, {"5.", "5"},       {"-.25", "-0.25"},     {"10.05", "10.05"},
        {"-0", "0"},         {"", "0"},     {"+-1.5", "-1.5"}, {"1000.000", "1000"},  {"0.000100", "0.0001"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(CSF(c.in).Body, c.body) << "'" << c.in << "'";
        EXPECT_EQ(CSF::Trim(c.in), c.body) << "'" << c.in << "'";
    }
    EXPECT_EQ(CSF(static_cast<const char*>(nullptr)).Body, "0");
    CSF written;
    written.Body = "-03.140";
    written.Trim();
    EXPECT_EQ(written.Body, "-3.14");
    // A point with no digit on either side is refused, with or without a sign, although an empty
    // text reads as zero.
    for (const char* bad : {".", "-.", "1.2.3", "1,5", "abc", "1e5", "- 1", "1. 5", "--1"}) {
        EXPECT_THROW(CSF{bad}, std::invalid_argument) << bad;
    }
}

TEST(ComputeStringFloat, Parts) {
    struct Case {
        const char* in;
        std::int64_t dotIndex;
        const char* digits;
        const char* intPart;
        const char* floatPart;
        std::size_t intLength, floatLength;
    };
    // The absolute value is 0.DIGITS * 10^dotIndex, with the digits stripped of leading zeros. So
    // 12.5 is 0.125 * 10^2 and 0.05 is 0.5 * 10^-1, where the index turns negative to count zeros
    // right after the point. Zero itself has index 1. The parts carry no sign, and an integer
    // reports the fraction "0" with length 0, so text and length differ there.
    const Case cases[] = {
        {"-0.05", -1, "5", "0", "05", 1, 2},
        {"12.5", 2, "125", "12", "5", 2, 1},
        {"100", 3, "100", "100", "0", 3, 0},
        {"0", 1, "0", "0", "0", 1, 0},
        {"0.5", 0, "5", "0", "5", 1, 1},
        {"-10.05", 2, "1005", "10", "05", 2, 2},
        {"0.00107", -2, "107", "0", "00107", 1, 5},
        {"-7", 1, "7", "7", "0", 1, 0},
    };
    for (const auto& c : cases) {
        const CSF f(c.in);
        SCOPED_TRACE(c.in);
        EXPECT_EQ(f.DotIndex(), c.dotIndex);
        EXPECT_EQ(f.BodyNoDotNoSignal(), c.digits);
        EXPECT_EQ(f.IntPart(), c.intPart);
        EXPECT_EQ(f.FloatPart(), c.floatPart);
        EXPECT_EQ(f.IntPartLength(), c.intLength);
        EXPECT_EQ(f.FloatPartLength(), c.floatLength);
    }
    // The conversion cuts toward zero, and -0.5 becomes "0" rather than "-0".
    EXPECT_EQ(CSF("-7.9").ToComputeStringInt().Body, "-7");
    EXPECT_EQ(CSF("-0.5").ToComputeStringInt().Body, "0");
    EXPECT_EQ(CSF("12.5").ToComputeStringInt().Body, "12");
    EXPECT_EQ(CSF("-12.5").Absolute().Body, "12.5");
    // The sign must come from the whole number, since the integer part of -0.5 is zero and would
    // count as positive.
    EXPECT_FALSE(CSF("-0.5").IsPositive());
    // The point is counted here but the sign is not: "12.5" has four characters.
    EXPECT_EQ(CSF("-12.5").Length(), 4u);
}

TEST(ComputeStringFloat, ArithmeticExamples) {
    // Relies on the default precision of 50 fraction digits, so a precision left changed by
    // another test would break the rows that use it.
    const std::string third = "0." + std::string(50, '3');
    struct Case {
        std::string a;
        char op;
        std::string b;
        std::string result;
    };
    // The last rows surround the smallest quotient that can be kept: 1 / 10^50 still leaves a 1 in
    // the 50th digit, while -1 / 10^51 is cut to nothing and must print "0" without its sign.
    const Case cases[] = {
        {"5", '+', "3", "8"},
        {"5", '+', "0.5", "5.5"},
        {"1.5", '+', "1.5", "3"},
        {"0.5", '+', "-0.7", "-0.2"},
        {"0", '+', "-0.7", "-0.7"},
        {"0.1", '-', "0.3", "-0.2"},
        {"1.5", '-', "1.5", "0"},
        {"-2.25", '-', "-0.25", "-2"},
        {"0.001", '-', "0", "0.001"},
        {"0", '-', "0.001", "-0.001"},
        {"0.5", '*', "0.5", "0.25"},
        {"1.25", '*', "-0.4", "-0.5"},
        {"-0.01", '*', "-0.01", "0.0001"},
        {"12", '*', "0.5", "6"},
        {"0", '*', "3.3", "0"},
        {"1", '/', "3", third},
        {"-1", '/', "3", "-" + third},
        {"2", '/', "3", "0." + std::string(50, '6')},  // truncated, never rounded
        {"1", '/', "8", "0.125"},
        {"10", '/', "4", "2.5"},
        {"0.75", '/', "0.5", "1.5"},
        {"7.5", '/', "-2.5", "-3"},
        {"1", '/', "1" + std::string(60, '0'), "0"},
        {"1", '/', "1" + std::string(50, '0'), "0." + std::string(49, '0') + "1"},
        {"-1", '/', "1" + std::string(51, '0'), "0"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(apply(CSF(c.a), c.op, CSF(c.b)).Body, c.result) << c.a << ' ' << c.op << ' ' << c.b;
    // "0.0" is zero only after normalisation, so this also shows that the check does not look for
    // the exact text "0".
    EXPECT_EQ(domainError([] { (void)(CSF("5") / CSF("0.0")); }), "除零错误！");
}

TEST(ComputeStringFloat, DivisionKeepsTheConfiguredDigits) {
    // Saves the shared precision when constructed and writes it back when destroyed, so the later
    // tests get it even if this one is left by an exception. It has to be declared before the
    // first change, or it would save the changed value.
    struct Restore {
        int saved = CSF::DividResaultPrecision;
        ~Restore() { CSF::DividResaultPrecision = saved; }
    } restore;
    CSF::DividResaultPrecision = 2;
    EXPECT_EQ((CSF("2") / CSF("3")).Body, "0.66");
    // With no fraction digits the quotient -3.5 is cut to -3, toward zero. A negative setting,
    // below, must give the same result as zero.
    CSF::DividResaultPrecision = 0;
    EXPECT_EQ((CSF("-7") / CSF("2")).Body, "-3");
    CSF::DividResaultPrecision = -4;
    EXPECT_EQ((CSF("-7") / CSF("2")).Body, "-3");
}

TEST(ComputeStringFloat, Comparisons) {
    EXPECT_TRUE(CSF("2.1") > CSF("1.9"));
    EXPECT_FALSE(CSF("1.9") > CSF("2.1"));
    EXPECT_TRUE(CSF("2") >= CSF("1"));
    EXPECT_FALSE(CSF("2") <= CSF("1"));
    // Strictly ascending, so the index itself is the rank. Neighbours such as "-1.5" and "-1.25"
    // or "1.05" and "1.5" differ in the number of digits, which catches a comparison that ignores
    // where the point stands.
    const char* sorted[] = {"-10",  "-1.5", "-1.25", "-1", "-0.5", "-0.25", "-0.05", "0",
                            "0.05", "0.25", "0.5",   "1",  "1.05", "1.5",   "10"};
    expectOrdered<CSF>(sorted, [](std::size_t i) { return i; });
    EXPECT_TRUE(CSF("1.10") == CSF("1.1"));
}

TEST(ComputeStringFloat, OtherOperandsGoThroughTheirText) {
    const CSF half("0.5");
    // An integer mixed with a decimal gives a decimal in either order, so the fraction is kept: 2
    // - 0.5 is 1.5.
    EXPECT_EQ((half + CSI("2")).Body, "2.5");
    EXPECT_EQ((CSI("2") - half).Body, "1.5");
    EXPECT_EQ((half * 3).Body, "1.5");
    EXPECT_EQ(("1.5" / half).Body, "3");
    EXPECT_EQ((half + std::string("0.25")).Body, "0.75");
    EXPECT_TRUE(half < 1);
    // The text is normalised before it is compared, otherwise "0.50" would differ from the stored
    // "0.5".
    EXPECT_TRUE("0.50" == half);
    EXPECT_TRUE(CSI("0") != half);
}

}  // namespace
