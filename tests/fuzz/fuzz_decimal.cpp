// Arbitrary bytes into both decimal parsers. Whatever parses must print back to itself, and the
// decimal-string arithmetic must agree with BigInt on it. Input "A,B" also runs A op B.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>

#include "numbers/BigInt.h"
#include "numbers/ComputeString.h"
#include "tests/support/DecimalOracle.h"

namespace {

// Aborts rather than returning an error, because the fuzzer takes an abnormal end as a finding.
// The message goes to stderr first, to tell which rule broke.
void check(bool ok, const char* what) {
    if (!ok) {
        std::fprintf(stderr, "fuzz_decimal: %s\n", what);
        std::abort();
    }
}

// These throw on a text that is no normal integer or decimal: the fuzzer reports that as a crash.
using oracle::at;
using oracle::big;
using oracle::pow10;
using oracle::Scaled;
using oracle::scaled;

// Only std::invalid_argument counts as a refusal. Any other exception passes through and ends the
// run as a crash, so a parser that fails in another way is not mistaken for one that refuses the
// text.
std::optional<ComputeStringInt> asInt(std::string_view text) {
    try {
        return ComputeStringInt(text);
    } catch (const std::invalid_argument&) {
        return std::nullopt;
    }
}

std::optional<ComputeStringFloat> asFloat(std::string_view text) {
    try {
        return ComputeStringFloat(text);
    } catch (const std::invalid_argument&) {
        return std::nullopt;
    }
}

// The three readers must nest: what BigInt takes, ComputeStringInt takes, and what that takes,
// ComputeStringFloat takes, each time with the same value. Nothing is demanded the other way
// round, since ComputeStringInt also trims white space that BigInt refuses.
void oneText(std::string_view text) {
    const std::optional<BigInt> strict = BigInt::parse(text);
    if (strict) {
        const std::string printed = strict->toString();
        const std::optional<BigInt> again = BigInt::parse(printed);
        check(again && *again == *strict && again->toString() == printed, "BigInt round trip");
    }
    const std::optional<ComputeStringInt> i = asInt(text);
    if (strict) check(i.has_value(), "BigInt takes a text ComputeStringInt refuses");
    if (i) {
        check(ComputeStringInt(i->Body).Body == i->Body, "integer normal form is not stable");
        check(big(i->Body).toString() == i->Body, "integer normal form differs from BigInt's");
        if (strict) check(big(i->Body) == *strict, "integer value differs from BigInt's");
    }
    const std::optional<ComputeStringFloat> f = asFloat(text);
    if (i) check(f.has_value() && f->Body == i->Body, "an integer text reads differently as a decimal");
    if (f) {
        check(ComputeStringFloat(f->Body).Body == f->Body, "decimal normal form is not stable");
        check(f->ToComputeStringFloat().Body == f->Body, "decimal to decimal changes it");
        (void)scaled(f->Body);
    }
}

void twoIntegers(const ComputeStringInt& a, const ComputeStringInt& b) {
    const BigInt x = big(a.Body), y = big(b.Body);
    check((a + b).Body == (x + y).toString(), "integer +");
    check((a - b).Body == (x - y).toString(), "integer -");
    check((a * b).Body == (x * y).toString(), "integer *");
    check((a < b) == (x < y) && (a == b) == (x == y) && (a > b) == (x > y), "integer comparison");
    // BigInt throws on a zero divisor too, so this case is settled by the exception alone and must
    // return before the quotients below are formed.
    if (y.isZero()) {
        bool threw = false;
        try {
            (void)(a / b);
        } catch (const std::domain_error&) {
            threw = true;
        }
        check(threw, "integer division by zero did not fail");
        return;
    }
    check((a / b).Body == (x / y).toString(), "integer /");
    check((a % b).Body == (x % y).toString(), "integer %");
}

void twoDecimals(const ComputeStringFloat& a, const ComputeStringFloat& b) {
    const Scaled x = scaled(a.Body), y = scaled(b.Body);
    const std::size_t f = std::max(x.scale, y.scale);
    // A product can need twice the fraction digits of its operands. For 1.5 * 0.25, f is 2 and
    // wide is 4: 150 * 25 = 3750, which is 0.375 at four digits. Sums are compared at the same
    // width.
    const std::size_t wide = 2 * f;
    check(at(scaled((a + b).Body), wide) == at(x, wide) + at(y, wide), "decimal +");
    check(at(scaled((a - b).Body), wide) == at(x, wide) - at(y, wide), "decimal -");
    check(at(scaled((a * b).Body), wide) == at(x, f) * at(y, f), "decimal *");
    check((a < b) == (at(x, f) < at(y, f)) && (a == b) == (at(x, f) == at(y, f)), "decimal comparison");
    if (y.coefficient.isZero()) return;
    // Must equal the number of fraction digits the decimal division keeps by default, or the
    // comparison below fails on quotients such as 1/3.
    const std::size_t precision = 50;
    // Both operands stand at scale f, so the scale cancels out. Multiplying by 10^50 before the
    // integer division leaves the quotient cut, not rounded, after 50 digits.
    check(at(scaled((a / b).Body), precision) == at(x, f) * pow10(precision) / at(y, f), "decimal /");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size > 4096) return 0;  // long texts only repeat what short ones find, more slowly
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    oneText(text);
    const std::size_t comma = text.find(',');
    if (comma == std::string_view::npos) return 0;
    // Either half may be empty. An input of just "," gives two empty texts, which ComputeStringInt
    // reads as 0, and so reaches the zero divisor check.
    const std::string_view left = text.substr(0, comma), right = text.substr(comma + 1);
    oneText(left);
    oneText(right);
    const std::optional<ComputeStringInt> a = asInt(left), b = asInt(right);
    if (a && b) twoIntegers(*a, *b);
    const std::optional<ComputeStringFloat> c = asFloat(left), d = asFloat(right);
    if (c && d) twoDecimals(*c, *d);
    return 0;
}
