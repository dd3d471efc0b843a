#include "numbers/ComputeString.h"

#include <algorithm>
#include <cstring>
#include <stdexcept>
#include <utility>

// GCC 12 at -O3 sees small_vector copy its inline buffer with a length it cannot bound and reports a
// false -Wstringop-overread; the copies never read past the limbs in use.
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic ignored "-Wstringop-overread"
#endif
#include <boost/container/small_vector.hpp>

#include "numbers/DigitWords.h"

namespace {

using namespace digit_words;

// Magnitudes: little-endian limbs of nine decimal digits, no zero limb on top; zero is empty. Decimal limbs
// keep text in and out linear. The first limbs live inside the value, so amounts of up to 144 digits never
// touch the heap on their way through an operation.
using Limb = std::uint32_t;
using Mag = boost::container::small_vector<Limb, 16>;
constexpr Limb kBase = 1'000'000'000;
constexpr std::size_t kLimbDigits = 9;
constexpr std::uint32_t kPow10[kLimbDigits + 1] = {1,      10,      100,      1000,      10000,
                                                   100000, 1000000, 10000000, 100000000, 1000000000};
// Below this many limbs in the shorter factor, schoolbook multiplication beats splitting.
constexpr std::size_t kKaratsubaLimbs = 40;

constexpr const char* kDivideByZero = "除零错误！";

void trimTop(Mag& m) {
    while (!m.empty() && m.back() == 0) m.pop_back();
}

// ---- Digits in and out, eight at a time ----

// Copies `s` to `out` and returns the end of the copy; an empty view may have no data at all.
char* put(char* out, std::string_view s) {
    if (!s.empty()) std::memcpy(out, s.data(), s.size());
    return out + s.size();
}

inline bool allDigits(std::string_view s) {
    return digit_words::allDigits(s.data(), s.size());
}

Limb parseShort(const char* p, std::size_t n) {  // n < 9
    Limb v = 0;
    for (std::size_t i = 0; i < n; ++i) v = v * 10 + static_cast<Limb>(p[i] - '0');
    return v;
}

Limb parseNine(const char* p) {
    return static_cast<Limb>(p[0] - '0') * 100'000'000 + parse8(p + 1);
}

std::size_t digitCount(Limb v) {
    std::size_t n = 1;
    for (std::size_t k = 1; k < kLimbDigits; ++k) n += v >= kPow10[k];
    return n;
}

// `digits` holds decimal digits only (leading zeros allowed); `zeros` more zero digits follow on the right.
Mag magFromDigits(std::string_view digits, std::size_t zeros = 0) {
    while (!digits.empty() && digits.front() == '0') digits.remove_prefix(1);
    if (digits.empty()) return {};
    Mag m((zeros + digits.size()) / kLimbDigits + 1, 0);
    std::size_t limb = zeros / kLimbDigits;
    std::size_t shift = zeros % kLimbDigits;
    std::size_t end = digits.size();
    if (shift != 0) {
        // The limb the appended zeros end in takes the lowest digits on top of them.
        std::uint64_t acc = 0;
        for (; end > 0 && shift < kLimbDigits; --end, ++shift) {
            acc += static_cast<std::uint64_t>(digits[end - 1] - '0') * kPow10[shift];
        }
        m[limb++] = static_cast<Limb>(acc);
    }
    const char* base = digits.data();
    for (; end >= kLimbDigits; end -= kLimbDigits) m[limb++] = parseNine(base + end - kLimbDigits);
    if (end > 0) m[limb] = parseShort(base, end);
    trimTop(m);
    return m;
}

std::size_t digitCount(const Mag& m) {
    return digitCount(m.back()) + (m.size() - 1) * kLimbDigits;
}

// The digits of a non-zero magnitude at `out` (digitCount(m) of them, no leading zeros).
void writeMagDigits(const Mag& m, char* out) {
    const std::size_t topDigits = digitCount(m.back());
    char top[kLimbDigits];
    writeNine(top, m.back());
    std::memcpy(out, top + kLimbDigits - topDigits, topDigits);
    char* p = out + topDigits;
    for (std::size_t i = m.size() - 1; i-- > 0;) {
        writeNine(p, m[i]);
        p += kLimbDigits;
    }
}

// `prefix` (a sign or nothing) and the decimal digits of a non-zero magnitude, without leading zeros.
std::string magDigits(const Mag& m, std::string_view prefix = {}) {
    const std::size_t topDigits = digitCount(m.back());
    std::string out(prefix.size() + topDigits + (m.size() - 1) * kLimbDigits, '0');
    char* p = out.data();
    if (!prefix.empty()) std::memcpy(p, prefix.data(), prefix.size());
    p += prefix.size();
    char top[kLimbDigits];
    writeNine(top, m.back());
    std::memcpy(p, top + kLimbDigits - topDigits, topDigits);
    p += topDigits;
    for (std::size_t i = m.size() - 1; i-- > 0;) {
        writeNine(p, m[i]);
        p += kLimbDigits;
    }
    return out;
}

int cmpMag(const Mag& a, const Mag& b) {
    if (a.size() != b.size()) return a.size() < b.size() ? -1 : 1;
    for (std::size_t i = a.size(); i-- > 0;) {
        if (a[i] != b[i]) return a[i] < b[i] ? -1 : 1;
    }
    return 0;
}

// r += x * base^shift
void addShifted(Mag& r, const Mag& x, std::size_t shift) {
    if (x.empty()) return;
    if (r.size() < shift + x.size() + 1) r.resize(shift + x.size() + 1, 0);
    Limb carry = 0;
    std::size_t i = 0;
    for (; i < x.size(); ++i) {
        const Limb s = r[shift + i] + x[i] + carry;  // < 2 * base, no overflow
        carry = s >= kBase;
        r[shift + i] = carry ? s - kBase : s;
    }
    for (std::size_t k = shift + i; carry; ++k) {
        if (k == r.size()) r.push_back(0);
        const Limb s = r[k] + carry;
        carry = s >= kBase;
        r[k] = carry ? s - kBase : s;
    }
    trimTop(r);
}

Mag addMag(const Mag& a, const Mag& b) {
    Mag r = a.size() >= b.size() ? a : b;
    addShifted(r, a.size() >= b.size() ? b : a, 0);
    return r;
}

// a -= b for a >= b.
void subInPlace(Mag& a, const Mag& b) {
    Limb borrow = 0;
    std::size_t i = 0;
    for (; i < b.size(); ++i) {
        const Limb sub = b[i] + borrow;
        borrow = a[i] < sub;
        a[i] = borrow ? a[i] + kBase - sub : a[i] - sub;
    }
    for (; borrow && i < a.size(); ++i) {
        borrow = a[i] == 0;
        a[i] = borrow ? kBase - 1 : a[i] - 1;
    }
    trimTop(a);
}

Mag subMag(const Mag& a, const Mag& b) {
    Mag r = a;
    subInPlace(r, b);
    return r;
}

// Schoolbook product. Column sums stay unreduced in 64 bits for up to 18 rows (18 * (base-1)^2 + base is
// below 2^64), so the inner loop is a plain multiply-add.
Mag mulSchool(const Limb* a, std::size_t na, const Limb* b, std::size_t nb) {
    if (na > nb) {
        std::swap(a, b);
        std::swap(na, nb);
    }
    boost::container::small_vector<std::uint64_t, 32> acc(na + nb, 0);
    constexpr std::size_t kRowsPerReduce = 18;
    std::size_t pending = 0;
    std::size_t reducedUpTo = 0;  // columns below this are already < base
    for (std::size_t i = 0; i < na; ++i) {
        const std::uint64_t ai = a[i];
        std::uint64_t* row = acc.data() + i;
        for (std::size_t j = 0; j < nb; ++j) row[j] += ai * b[j];
        if (++pending == kRowsPerReduce || i + 1 == na) {
            std::uint64_t carry = 0;
            for (std::size_t k = std::min(reducedUpTo, i); k < na + nb; ++k) {
                const std::uint64_t v = acc[k] + carry;
                acc[k] = v % kBase;
                carry = v / kBase;
            }
            reducedUpTo = i + 1;
            pending = 0;
        }
    }
    Mag r(acc.size());
    for (std::size_t k = 0; k < acc.size(); ++k) r[k] = static_cast<Limb>(acc[k]);
    trimTop(r);
    return r;
}

Mag lowPart(const Mag& a, std::size_t m) {
    Mag r(a.begin(), a.begin() + static_cast<std::ptrdiff_t>(std::min(m, a.size())));
    trimTop(r);
    return r;
}

Mag highPart(const Mag& a, std::size_t m) {
    if (a.size() <= m) return {};
    return Mag(a.begin() + static_cast<std::ptrdiff_t>(m), a.end());
}

Mag mulMag(const Mag& a, const Mag& b) {
    if (a.empty() || b.empty()) return {};
    const std::size_t lo = std::min(a.size(), b.size());
    const std::size_t hi = std::max(a.size(), b.size());
    if (lo < kKaratsubaLimbs) return mulSchool(a.data(), a.size(), b.data(), b.size());
    const std::size_t m = hi / 2;
    if (lo <= m) {
        // Lopsided: split only the longer factor.
        const Mag& longer = a.size() >= b.size() ? a : b;
        const Mag& shorter = a.size() >= b.size() ? b : a;
        Mag r = mulMag(lowPart(longer, m), shorter);
        addShifted(r, mulMag(highPart(longer, m), shorter), m);
        return r;
    }
    const Mag a0 = lowPart(a, m), a1 = highPart(a, m);
    const Mag b0 = lowPart(b, m), b1 = highPart(b, m);
    Mag z0 = mulMag(a0, b0);
    Mag z2 = mulMag(a1, b1);
    Mag z1 = mulMag(addMag(a0, a1), addMag(b0, b1));
    subInPlace(z1, z0);
    subInPlace(z1, z2);
    Mag r = std::move(z0);
    addShifted(r, z1, m);
    addShifted(r, z2, 2 * m);
    return r;
}

// a * d for a single limb d; the result may be one limb longer.
Mag mulSmall(const Mag& a, Limb d) {
    Mag r(a.size() + 1, 0);
    std::uint64_t carry = 0;
    for (std::size_t i = 0; i < a.size(); ++i) {
        const std::uint64_t p = static_cast<std::uint64_t>(a[i]) * d + carry;
        r[i] = static_cast<Limb>(p % kBase);
        carry = p / kBase;
    }
    r[a.size()] = static_cast<Limb>(carry);
    return r;
}

// In place a /= d for a single non-zero limb d; returns the remainder.
Limb divSmallInPlace(Mag& a, Limb d) {
    std::uint64_t rem = 0;
    for (std::size_t i = a.size(); i-- > 0;) {
        const std::uint64_t cur = rem * kBase + a[i];
        a[i] = static_cast<Limb>(cur / d);
        rem = cur % d;
    }
    trimTop(a);
    return static_cast<Limb>(rem);
}

#if defined(__SIZEOF_INT128__)

// Long division by divisors of three limbs and more runs on limbs of eighteen digits: a quarter of the
// inner steps of nine-digit limbs, each step one 64 x 64 -> 128-bit product split without a division.
using Wide = unsigned __int128;
using Limb18 = std::uint64_t;
using Mag18 = boost::container::small_vector<Limb18, 16>;
constexpr Limb18 kBase18 = 1'000'000'000'000'000'000ULL;
// floor(2^123 / 10^18), which fits in 64 bits: p * kInv18 / 2^123 is floor(p / 10^18) or one less for
// every p below 2^120 (10^36 is).
constexpr Limb18 kInv18 = static_cast<Limb18>((Wide{1} << 123) / kBase18);

struct Split18 {
    Limb18 high, low;
};

// p = high * 10^18 + low, for p below 10^36.
// p = high * 10^18 + low with low below 2 * 10^18 (high one short then), for p below 2^120.
Split18 split18Loose(Wide p) {
    const auto ph = static_cast<std::uint64_t>(p >> 64);
    const auto pl = static_cast<std::uint64_t>(p);
    const Wide t = static_cast<Wide>(ph) * kInv18 + ((static_cast<Wide>(pl) * kInv18) >> 64);
    const auto q = static_cast<Limb18>(t >> 59);
    return {q, pl - q * kBase18};  // below 2 * 10^18, so exact modulo 2^64
}

Split18 split18(Wide p) {
    Split18 s = split18Loose(p);
    const Limb18 over = s.low >= kBase18;  // no branch: the correction is a coin toss
    s.low -= over * kBase18;
    s.high += over;
    return s;
}

Mag18 pack18(const Mag& m) {
    Mag18 r((m.size() + 1) / 2);
    for (std::size_t k = 0; k < r.size(); ++k) {
        const Limb18 high = 2 * k + 1 < m.size() ? m[2 * k + 1] : 0;
        r[k] = high * kBase + m[2 * k];
    }
    return r;
}

Mag unpack18(const Mag18& m) {
    Mag r(m.size() * 2);
    for (std::size_t k = 0; k < m.size(); ++k) {
        r[2 * k] = static_cast<Limb>(m[k] % kBase);
        r[2 * k + 1] = static_cast<Limb>(m[k] / kBase);
    }
    trimTop(r);
    return r;
}

// a * d for d below 10^18; one limb longer than a.
Mag18 mulSmall18(const Mag18& a, Limb18 d) {
    Mag18 r(a.size() + 1, 0);
    // Each product splits on its own; only a carry of 0 or 1 runs from limb to limb.
    Limb18 prevHigh = 0, carry = 0;
    for (std::size_t i = 0; i < a.size(); ++i) {
        const Split18 p = split18(static_cast<Wide>(a[i]) * d);
        const Limb18 sum = p.low + prevHigh + carry;  // below 2 * 10^18
        carry = sum >= kBase18;
        r[i] = sum - carry * kBase18;
        prevHigh = p.high;
    }
    r[a.size()] = prevHigh + carry;
    return r;
}

// Knuth's algorithm D for a >= b, b of two eighteen-digit limbs or more.
void divModKnuth18(const Mag& a, const Mag& b, Mag* quotient, Mag* remainder) {
    const Mag18 a18 = pack18(a), b18 = pack18(b);
    const std::size_t n = b18.size();
    const std::size_t m = a18.size() - n;
    // Scale both so that the divisor's top limb is at least base / 2; the quotient is unchanged.
    const Limb18 d = kBase18 / (b18.back() + 1);
    Mag18 u = mulSmall18(a18, d);
    Mag18 v = mulSmall18(b18, d);
    v.pop_back();  // b * d < base^n
    const Limb18 vTop = v[n - 1];
    const Limb18 vNext = v[n - 2];
    Mag18 q(m + 1, 0);
    for (std::size_t j = m + 1; j-- > 0;) {
        // u[j + n] <= vTop, so the estimate is below 2 * base.
        const Wide num = static_cast<Wide>(u[j + n]) * kBase18 + u[j + n - 1];
        Limb18 rhat;
        Limb18 qhat =
            div128by64(static_cast<std::uint64_t>(num >> 64), static_cast<std::uint64_t>(num), vTop, rhat);
        while (qhat >= kBase18 ||
               static_cast<Wide>(qhat) * vNext > static_cast<Wide>(rhat) * kBase18 + u[j + n - 2]) {
            --qhat;
            rhat += vTop;
            if (rhat >= kBase18) break;
        }
        // u[j .. j+n] -= qhat * v, with the products split independently of one another and left loose
        // (low below 2 * base, high one short then; the high part is at most base - 2 as qhat * v[i] is
        // at most (base - 1)^2), so t stays within [-3 * base, base) and only the borrow (0 to 3) runs
        // from limb to limb.
        Limb18 prevHigh = 0;
        std::int64_t borrow = 0;
        constexpr auto kB = static_cast<std::int64_t>(kBase18);
        for (std::size_t i = 0; i < n; ++i) {
            const Split18 p = split18Loose(static_cast<Wide>(qhat) * v[i]);
            std::int64_t t = static_cast<std::int64_t>(u[i + j]) - static_cast<std::int64_t>(p.low) -
                             static_cast<std::int64_t>(prevHigh) - borrow;
            borrow = static_cast<std::int64_t>(t < 0) + static_cast<std::int64_t>(t < -kB) +
                     static_cast<std::int64_t>(t < -2 * kB);
            t += borrow * kB;
            u[i + j] = static_cast<Limb18>(t);
            prevHigh = p.high;
        }
        const std::int64_t top =
            static_cast<std::int64_t>(u[j + n]) - static_cast<std::int64_t>(prevHigh) - borrow;
        if (top < 0) {
            // qhat was one too large: add the divisor back; the carry out cancels the negative top.
            --qhat;
            Limb18 c = 0;
            for (std::size_t i = 0; i < n; ++i) {
                const Limb18 s = u[i + j] + v[i] + c;
                c = s >= kBase18;
                u[i + j] = c ? s - kBase18 : s;
            }
            u[j + n] = 0;
        } else {
            u[j + n] = static_cast<Limb18>(top);
        }
        q[j] = qhat;
    }
    if (quotient) *quotient = unpack18(q);
    if (remainder) {
        u.resize(n);
        Limb18 rem = 0;
        for (std::size_t i = n; i-- > 0;) {
            const Wide cur = static_cast<Wide>(rem) * kBase18 + u[i];  // rem < d, so the quotient fits
            u[i] = div128by64(static_cast<std::uint64_t>(cur >> 64), static_cast<std::uint64_t>(cur), d, rem);
        }
        *remainder = unpack18(u);
    }
}

#endif

// Quotient and remainder of magnitudes, b non-zero: Knuth's algorithm D on limbs.
void divModMag(const Mag& a, const Mag& b, Mag* quotient, Mag* remainder) {
    if (cmpMag(a, b) < 0) {
        if (quotient) quotient->clear();
        if (remainder) *remainder = a;
        return;
    }
    if (b.size() == 1) {
        Mag q = a;
        const Limb r = divSmallInPlace(q, b[0]);
        if (quotient) *quotient = std::move(q);
        if (remainder) *remainder = r ? Mag{r} : Mag{};
        return;
    }
#if defined(__SIZEOF_INT128__)
    if (b.size() >= 3) {
        divModKnuth18(a, b, quotient, remainder);
        return;
    }
    if (b.size() == 2) {
        // A divisor below 10^18: one 128-by-64-bit division per eighteen-digit limb of the dividend.
        Mag18 q = pack18(a);
        const Limb18 d = static_cast<Limb18>(b[1]) * kBase + b[0];
        Limb18 rem = 0;
        for (std::size_t i = q.size(); i-- > 0;) {
            const Wide cur = static_cast<Wide>(rem) * kBase18 + q[i];  // rem < d, so the quotient fits
            q[i] = div128by64(static_cast<std::uint64_t>(cur >> 64), static_cast<std::uint64_t>(cur), d, rem);
        }
        if (quotient) *quotient = unpack18(q);
        if (remainder) *remainder = unpack18(Mag18{rem});
        return;
    }
#endif
    const std::size_t n = b.size();
    const std::size_t m = a.size() - n;
    // Scale both so that the divisor's top limb is at least base / 2; the quotient is unchanged.
    const Limb d = kBase / (b.back() + 1);
    Mag u = mulSmall(a, d);  // a.size() + 1 limbs
    Mag v = mulSmall(b, d);
    v.pop_back();  // b * d < base^n
    const std::uint64_t vTop = v[n - 1];
    const std::uint64_t vNext = v[n - 2];
    Mag q(m + 1, 0);
    for (std::size_t j = m + 1; j-- > 0;) {
        const std::uint64_t num = static_cast<std::uint64_t>(u[j + n]) * kBase + u[j + n - 1];
        std::uint64_t qhat = num / vTop;
        std::uint64_t rhat = num % vTop;
        while (qhat >= kBase || qhat * vNext > rhat * kBase + u[j + n - 2]) {
            --qhat;
            rhat += vTop;
            if (rhat >= kBase) break;
        }
        // u[j .. j+n] -= qhat * v. The products split into limbs independently of one another; only the
        // borrow (0, 1 or 2) runs from limb to limb, so the loop does not wait on a division each step.
        std::uint64_t prevHigh = 0;
        std::int64_t borrow = 0;
        for (std::size_t i = 0; i < n; ++i) {
            const std::uint64_t p = qhat * v[i];
            const std::uint64_t high = p / kBase;
            const std::uint64_t low = p - high * kBase;
            std::int64_t t = static_cast<std::int64_t>(u[i + j]) - static_cast<std::int64_t>(low) -
                             static_cast<std::int64_t>(prevHigh) - borrow;
            borrow = static_cast<std::int64_t>(t < 0) + static_cast<std::int64_t>(t < -std::int64_t{kBase});
            t += borrow * kBase;
            u[i + j] = static_cast<Limb>(t);
            prevHigh = high;
        }
        const std::uint64_t carry = prevHigh;
        const std::int64_t top =
            static_cast<std::int64_t>(u[j + n]) - static_cast<std::int64_t>(carry) - borrow;
        if (top < 0) {
            // qhat was one too large: add the divisor back; the carry out cancels the negative top.
            --qhat;
            Limb c = 0;
            for (std::size_t i = 0; i < n; ++i) {
                const Limb s = u[i + j] + v[i] + c;
                c = s >= kBase;
                u[i + j] = c ? s - kBase : s;
            }
            u[j + n] = 0;
        } else {
            u[j + n] = static_cast<Limb>(top);
        }
        q[j] = static_cast<Limb>(qhat);
    }
    trimTop(q);
    if (quotient) *quotient = std::move(q);
    if (remainder) {
        u.resize(n);
        trimTop(u);
        divSmallInPlace(u, d);
        *remainder = std::move(u);
    }
}

// ---- Text ----

// Space, or one of tab, line feed, vertical tab, form feed, carriage return (9 to 13).
bool isSpace(char c) {
    return c == ' ' || (c >= '\t' && c <= '\r');
}

std::string shown(std::string_view text) {
    constexpr std::size_t kMax = 40;
    if (text.size() <= kMax) return std::string(text);
    return std::string(text.substr(0, kMax)) + "...";
}

[[noreturn]] void notANumber(const char* kind, std::string_view text) {
    throw std::invalid_argument(std::string("ComputeString: not ") + kind + ": \"" + shown(text) + "\"");
}

// White space at both ends, one '+', then one '-'.
inline std::string_view stripSign(std::string_view text, bool& negative) {
    const char* p = text.data();
    const char* e = p + text.size();
    if (p != e && (isSpace(*p) || isSpace(e[-1]))) [[unlikely]] {
        while (p != e && isSpace(*p)) ++p;
        while (p != e && isSpace(e[-1])) --e;
    }
    if (p != e && *p == '+') ++p;
    negative = p != e && *p == '-';
    if (negative) ++p;
    return {p, static_cast<std::size_t>(e - p)};
}

std::string_view stripLeadingZeros(std::string_view s) {
    while (!s.empty() && s.front() == '0') s.remove_prefix(1);
    return s;
}

// An integer text seen through its significant digits (empty for zero, which is never negative).
struct IntView {
    bool negative = false;
    std::string_view digits;
};

inline IntView viewInt(std::string_view text) {
    IntView v;
    const std::string_view rest = stripSign(text, v.negative);
    if (!allDigits(rest)) notANumber("an integer", text);
    v.digits = stripLeadingZeros(rest);
    if (v.digits.empty()) v.negative = false;
    return v;
}

// The normal form of the viewed text. It nearly always stands in the text as it is (digits without
// leading zeros, the minus sign right before them) and is then copied in one piece.
std::string intBody(const IntView& v) {
    if (v.digits.empty()) return std::string(1, '0');
    if (!v.negative) return std::string(v.digits);
    if (v.digits.data()[-1] == '-') return std::string(v.digits.data() - 1, v.digits.size() + 1);
    std::string out;
    out.reserve(v.digits.size() + 1);
    out += '-';
    out += v.digits;
    return out;
}

// A decimal text seen through its integer digits without leading zeros and fraction digits without
// trailing zeros (both empty for zero, which is never negative).
struct DecView {
    bool negative = false;
    std::string_view whole;
    std::string_view fraction;
    bool isZero() const { return whole.empty() && fraction.empty(); }
};

DecView viewDec(std::string_view text) {
    DecView v;
    const std::string_view rest = stripSign(text, v.negative);
    const std::size_t point = rest.find('.');
    std::string_view whole = rest.substr(0, point);
    std::string_view fraction = point == std::string_view::npos ? std::string_view{} : rest.substr(point + 1);
    if (!allDigits(whole) || !allDigits(fraction)) notANumber("a decimal number", text);
    if (point != std::string_view::npos && whole.empty() && fraction.empty())
        notANumber("a decimal number", text);
    while (!fraction.empty() && fraction.back() == '0') fraction.remove_suffix(1);
    v.whole = stripLeadingZeros(whole);
    v.fraction = fraction;
    if (v.isZero()) v.negative = false;
    return v;
}

std::string decBody(const DecView& v) {
    if (v.isZero()) return std::string(1, '0');
    std::string out;
    out.reserve(v.whole.size() + v.fraction.size() + 3);
    if (v.negative) out += '-';
    if (v.whole.empty()) {
        out += '0';
    } else {
        out += v.whole;
    }
    if (!v.fraction.empty()) {
        out += '.';
        out += v.fraction;
    }
    return out;
}

// The normal decimal form of a text. Usually it stands in the text as it is (the whole part ends at the
// point or the end, the fraction starts right after the point) and is taken in one piece.
std::string normalDecimal(std::string_view text) {
    const DecView v = viewDec(text);
    if (v.isZero()) return std::string(1, '0');
    const char* const begin = text.data();
    const char* first = v.whole.empty() ? nullptr : v.whole.data();
    if (!first && v.fraction.data() - 2 >= begin && v.fraction.data()[-2] == '0')
        first = v.fraction.data() - 2;
    if (first && v.negative) first = first > begin && first[-1] == '-' ? first - 1 : nullptr;
    if (!first) return decBody(v);
    const char* last =
        v.fraction.empty() ? v.whole.data() + v.whole.size() : v.fraction.data() + v.fraction.size();
    return std::string(first, static_cast<std::size_t>(last - first));
}

// ---- Signed values ----

struct Num {
    bool negative = false;
    Mag mag;
};

std::string intText(const Num& n) {
    if (n.mag.empty()) return "0";
    return magDigits(n.mag, n.negative ? "-" : "");
}

Num toNum(const IntView& v) {
    return {v.negative, magFromDigits(v.digits)};
}

// The decimal's digits as an integer with exactly `scale` fraction digits (scale >= its fraction length).
// The whole and fraction digits of a decimal side by side, on the stack unless they are long.
class JoinedDigits {
  public:
    explicit JoinedDigits(const DecView& v) : size_(v.whole.size() + v.fraction.size()) {
        if (v.fraction.empty()) {
            view_ = v.whole;
            return;
        }
        char* out = buf_;
        if (size_ > sizeof buf_) {
            heap_.resize(size_);
            out = heap_.data();
        }
        put(put(out, v.whole), v.fraction);
        view_ = {out, size_};
    }
    JoinedDigits(const JoinedDigits&) = delete;
    JoinedDigits& operator=(const JoinedDigits&) = delete;

    std::string_view view() const { return view_; }

  private:
    std::size_t size_;
    std::string_view view_;
    std::string heap_;
    char buf_[256];
};

Num toScaled(const DecView& v, std::size_t scale) {
    const JoinedDigits digits(v);
    return {v.negative, magFromDigits(digits.view(), scale - v.fraction.size())};
}

// The normal decimal form of (digits) * 10^-scale with a sign; `digits` has no leading zeros and is not
// zero. Built in one piece.
std::string decimalText(bool negative, std::string_view digits, std::size_t scale) {
    const std::size_t n = digits.size();
    std::size_t end = n;
    while (end > 0 && n - end < scale && digits[end - 1] == '0') --end;  // the fraction's trailing zeros
    const std::size_t wholeLen = n > scale ? n - scale : 0;
    const std::size_t pad = n < scale ? scale - n : 0;  // zeros right after the point
    const std::size_t fractionDigits = end - wholeLen;
    const bool point = fractionDigits > 0;
    std::string out(
        (negative ? 1 : 0) + std::max<std::size_t>(wholeLen, 1) + (point ? 1 + pad + fractionDigits : 0),
        '0');
    char* p = out.data();
    if (negative) *p++ = '-';
    if (wholeLen > 0) {
        std::memcpy(p, digits.data(), wholeLen);
        p += wholeLen;
    } else {
        ++p;  // the "0" before the point
    }
    if (point) {
        *p++ = '.';
        p += pad;
        std::memcpy(p, digits.data() + wholeLen, fractionDigits);
    }
    return out;
}

// Normal decimal form of n / 10^scale.
std::string scaledText(const Num& n, std::size_t scale) {
    if (n.mag.empty()) return std::string(1, '0');
    if (scale == 0) return intText(n);
    const std::size_t count = digitCount(n.mag);
    char buf[512];
    if (count > sizeof buf) return decimalText(n.negative, magDigits(n.mag), scale);
    writeMagDigits(n.mag, buf);
    return decimalText(n.negative, std::string_view(buf, count), scale);
}

Num addNum(const Num& a, const Num& b) {
    if (a.negative == b.negative) return {a.negative, addMag(a.mag, b.mag)};
    if (cmpMag(a.mag, b.mag) >= 0) return {a.negative, subMag(a.mag, b.mag)};
    return {b.negative, subMag(b.mag, a.mag)};
}

Num mulNum(const Num& a, const Num& b) {
    return {a.negative != b.negative, mulMag(a.mag, b.mag)};
}

// Truncating division; the remainder has the dividend's sign.
void divNum(const Num& a, const Num& b, Num* quotient, Num* remainder) {
    if (b.mag.empty()) throw std::domain_error(kDivideByZero);
    Mag q, r;
    divModMag(a.mag, b.mag, quotient ? &q : nullptr, remainder ? &r : nullptr);
    if (quotient) *quotient = {a.negative != b.negative, std::move(q)};
    if (remainder) *remainder = {a.negative, std::move(r)};
}

std::uint64_t load8Big(const char* p) {
    return __builtin_bswap64(load8(p));  // the first character the most significant byte
}

// Digit strings without leading zeros: the longer is greater, equal lengths compare eight characters a step.
int cmpDigits(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return a.size() < b.size() ? -1 : 1;
    const std::size_t n = a.size();
    if (n < 8) {
        const int c = a.compare(b);
        return c < 0 ? -1 : (c > 0 ? 1 : 0);
    }
    std::size_t i = 0;
    for (; i + 8 <= n; i += 8) {
        const std::uint64_t x = load8Big(a.data() + i), y = load8Big(b.data() + i);
        if (x != y) return x < y ? -1 : 1;
    }
    if (i == n) return 0;
    const std::uint64_t x = load8Big(a.data() + n - 8), y = load8Big(b.data() + n - 8);  // the last eight
    return x == y ? 0 : (x < y ? -1 : 1);
}

int cmpInt(const IntView& a, const IntView& b) {
    if (a.negative != b.negative) return a.negative ? -1 : 1;
    const int c = cmpDigits(a.digits, b.digits);
    return a.negative ? -c : c;
}

int cmpDec(const DecView& a, const DecView& b) {
    if (a.negative != b.negative) return a.negative ? -1 : 1;
    int c = cmpDigits(a.whole, b.whole);
    if (c == 0) {
        // Fractions compare digit by digit, the shorter one padded with zeros on the right.
        const std::size_t len = std::max(a.fraction.size(), b.fraction.size());
        for (std::size_t i = 0; i < len && c == 0; ++i) {
            const char x = i < a.fraction.size() ? a.fraction[i] : '0';
            const char y = i < b.fraction.size() ? b.fraction[i] : '0';
            if (x != y) c = x < y ? -1 : 1;
        }
    }
    return a.negative ? -c : c;
}

std::size_t divisionDigits() {
    return static_cast<std::size_t>(std::max(0, ComputeStringFloat::DividResaultPrecision));
}

#if defined(__SIZEOF_INT128__)

// ---- Short operands in one 128-bit integer ----
// Amounts of up to 35 digits (all the game's money, and more) compute without limbs: their sums and
// differences stay below 2 * 10^35, products of up to 36 digits below 10^36, so every value here is
// below 2^120 and split18 can cut it into eighteen-digit halves for printing.
constexpr std::size_t kWideDigits = 35;

struct WideNum {
    bool negative = false;
    Wide mag = 0;
};

WideNum toWide(const IntView& v) {
    const char* p = v.digits.data();
    const std::size_t n = v.digits.size();
    if (n <= 18) return {v.negative, parseU64(p, n)};
    const std::size_t head = n - 18;
    return {v.negative, static_cast<Wide>(parseU64(p, head)) * kBase18 + parseU64(p + head, 18)};
}

// The text of a short result, kept in place until the value's own text is made from it.
struct ShortText {
    char buf[96];
    std::size_t begin = sizeof buf;
    std::string_view view() const { return {buf + begin, sizeof buf - begin}; }
};

// The text of an eighteen-digit-limb magnitude (little-endian, at most four limbs, top limb may be zero).
ShortText limbs18Text(bool negative, const Limb18* limbs, std::size_t count) {
    ShortText out;
    while (count > 1 && limbs[count - 1] == 0) --count;
    if (count == 1 && limbs[0] == 0) {
        out.buf[--out.begin] = '0';
        return out;
    }
    char* const end = out.buf + sizeof out.buf;
    char* p = end;
    for (std::size_t i = 0; i + 1 < count; ++i) {
        p -= 2 * kLimbDigits;
        writeEighteen(p, limbs[i]);
    }
    p = writeU64(p, limbs[count - 1]);
    if (negative) *--p = '-';
    out.begin = static_cast<std::size_t>(p - out.buf);
    return out;
}

ShortText wideText(const WideNum& n) {
    if (n.mag >> 64) {
        const Split18 s = split18(n.mag);
        const Limb18 limbs[2] = {s.low, s.high};
        return limbs18Text(n.negative, limbs, 2);
    }
    const auto limb = static_cast<Limb18>(n.mag);
    return limbs18Text(n.negative, &limb, 1);
}

// Two operands of up to 35 digits each, in eighteen-digit halves: the product's four limbs from four
// partial products, every sum below 2^120.
void wideProductLimbs(const IntView& x, const IntView& y, Limb18 (&limbs)[4]) {
    auto halves = [](const IntView& v, Limb18& high, Limb18& low) {
        const std::size_t n = v.digits.size();
        const std::size_t head = n > 18 ? n - 18 : 0;
        high = parseU64(v.digits.data(), head);
        low = parseU64(v.digits.data() + head, n - head);
    };
    Limb18 ah, al, bh, bl;
    halves(x, ah, al);
    halves(y, bh, bl);
    Split18 s = split18(static_cast<Wide>(al) * bl);
    limbs[0] = s.low;
    s = split18(static_cast<Wide>(ah) * bl + static_cast<Wide>(al) * bh + s.high);
    limbs[1] = s.low;
    s = split18(static_cast<Wide>(ah) * bh + s.high);
    limbs[2] = s.low;
    limbs[3] = s.high;
}

ShortText wideProductText(const IntView& x, const IntView& y) {
    Limb18 limbs[4];
    wideProductLimbs(x, y, limbs);
    return limbs18Text(x.negative != y.negative, limbs, 4);
}

// ---- Short decimals ----
// A decimal whose digits, scaled to the common fraction length, number 35 or fewer computes as a short
// integer too; the result text gets its point back.

// The scaled digits of a decimal with `scale` fraction digits (at least its own), as a short integer.
WideNum toWideScaled(const DecView& v, std::size_t scale) {
    char buf[kWideDigits + 1];
    const std::size_t pad = scale - v.fraction.size();
    put(put(buf, v.whole), v.fraction);
    std::memset(buf + v.whole.size() + v.fraction.size(), '0', pad);
    return toWide(IntView{v.negative, std::string_view(buf, v.whole.size() + v.fraction.size() + pad)});
}

bool fitsWideScaled(const DecView& v, std::size_t scale) {
    return v.whole.size() + scale <= kWideDigits;
}

std::string shortDecimalText(const ShortText& digits, bool negative, std::size_t scale) {
    const std::string_view d = digits.view();
    if (d == "0") return std::string(1, '0');
    return decimalText(negative, d, scale);
}

std::string wideDecimalText(const WideNum& n, std::size_t scale) {
    return shortDecimalText(wideText(WideNum{false, n.mag}), n.negative, scale);
}

WideNum addWide(const WideNum& a, const WideNum& b) {
    if (a.negative == b.negative) return {a.negative, a.mag + b.mag};
    if (a.mag >= b.mag) return {a.negative && a.mag != b.mag, a.mag - b.mag};
    return {b.negative, b.mag - a.mag};
}

bool fitsWide(const IntView& a, const IntView& b) {
    return a.digits.size() <= kWideDigits && b.digits.size() <= kWideDigits;
}

// Truncating division of short operands (b non-zero); the remainder has the dividend's sign.
WideNum divWide(const WideNum& a, const WideNum& b, bool wantRemainder) {
    Wide q, r;
    if ((b.mag >> 64) == 0) {
        const auto d = static_cast<std::uint64_t>(b.mag);
        const auto high = static_cast<std::uint64_t>(a.mag >> 64);
        const auto low = static_cast<std::uint64_t>(a.mag);
        std::uint64_t rem;
        if (high == 0) {
            q = low / d;
            rem = low % d;
        } else {
            const std::uint64_t qHigh = high / d;
            const std::uint64_t qLow = div128by64(high % d, low, d, rem);
            q = static_cast<Wide>(qHigh) << 64 | qLow;
        }
        r = rem;
    } else {
        q = a.mag / b.mag;
        r = a.mag - q * b.mag;
    }
    if (wantRemainder) return {a.negative && r != 0, r};
    return {a.negative != b.negative && q != 0, q};
}

#endif

}  // namespace

struct ComputeStringAccess {
    static ComputeStringInt makeInt(std::string body) {
        return ComputeStringInt(ComputeStringInt::Normal{}, std::move(body));
    }
    static ComputeStringInt makeInt(std::string_view body) {
        return ComputeStringInt(ComputeStringInt::Normal{}, body);
    }
    static ComputeStringFloat makeFloat(std::string body) {
        return ComputeStringFloat(ComputeStringInt::Normal{}, std::move(body));
    }
};

namespace {

using Access = ComputeStringAccess;

ComputeStringInt intResult(const Num& n) {
    return Access::makeInt(intText(n));
}

}  // namespace

// ---- ComputeStringInt ----

const ComputeStringInt& ComputeStringInt::Zero() {
    static const ComputeStringInt zero;
    return zero;
}

ComputeStringInt::ComputeStringInt(const char* text) : Body(text ? Trim(text) : std::string(1, '0')) {}

ComputeStringInt::ComputeStringInt(std::string_view text) : Body(Trim(text)) {}

ComputeStringInt::ComputeStringInt(const std::string& text) : Body(Trim(text)) {}

std::string ComputeStringInt::Trim(std::string_view numStr) {
    return intBody(viewInt(numStr));
}

void ComputeStringInt::Trim() {
    Body = Trim(Body);
}

std::size_t ComputeStringInt::Length() const {
    return Body.size() - (IsPositive() ? 0 : 1);
}

int ComputeStringInt::Item(std::size_t position) const {
    const std::size_t index = position + (IsPositive() ? 0 : 1);
    if (index >= Body.size()) throw std::out_of_range("ComputeStringInt::Item: position past the last digit");
    return Body[index] - '0';
}

bool ComputeStringInt::IsPositive() const {
    return Body.empty() || Body.front() != '-';
}

ComputeStringInt ComputeStringInt::Absolute() const {
    IntView v = viewInt(Body);
    v.negative = false;
    return Access::makeInt(intBody(v));
}

ComputeStringFloat ComputeStringInt::ToComputeStringFloat() const {
    return ComputeStringFloat(std::string_view(Body));
}

// Operands that fit take the 128-bit path, on targets that have 128-bit integers; the rest go on limbs.
#if defined(__SIZEOF_INT128__)
#define WW_SHORT_PATH(cond, expr) \
    if (cond) return Access::makeInt(wideText(expr).view())
#else
#define WW_SHORT_PATH(cond, expr)
#endif

ComputeStringInt operator+(const ComputeStringInt& a, const ComputeStringInt& b) {
    const IntView x = viewInt(a.Body), y = viewInt(b.Body);
    WW_SHORT_PATH(fitsWide(x, y), addWide(toWide(x), toWide(y)));
    return intResult(addNum(toNum(x), toNum(y)));
}

ComputeStringInt operator-(const ComputeStringInt& a, const ComputeStringInt& b) {
    const IntView x = viewInt(a.Body);
    IntView y = viewInt(b.Body);
    y.negative = !y.negative && !y.digits.empty();
    WW_SHORT_PATH(fitsWide(x, y), addWide(toWide(x), toWide(y)));
    return intResult(addNum(toNum(x), toNum(y)));
}

ComputeStringInt operator*(const ComputeStringInt& a, const ComputeStringInt& b) {
    const IntView x = viewInt(a.Body), y = viewInt(b.Body);
    // Either operand zero: the shared zero.
    if (x.digits.empty() || y.digits.empty()) return ComputeStringInt::Zero();
    WW_SHORT_PATH(x.digits.size() + y.digits.size() <= kWideDigits + 1,
                  (WideNum{x.negative != y.negative, toWide(x).mag * toWide(y).mag}));
#if defined(__SIZEOF_INT128__)
    if (fitsWide(x, y)) return Access::makeInt(wideProductText(x, y).view());
#endif
    return intResult(mulNum(toNum(x), toNum(y)));
}

ComputeStringInt operator/(const ComputeStringInt& a, const ComputeStringInt& b) {
    const IntView x = viewInt(a.Body), y = viewInt(b.Body);
    if (y.digits.empty()) throw std::domain_error(kDivideByZero);
    WW_SHORT_PATH(fitsWide(x, y), divWide(toWide(x), toWide(y), false));
    Num q;
    divNum(toNum(x), toNum(y), &q, nullptr);
    return intResult(q);
}

ComputeStringInt operator%(const ComputeStringInt& a, const ComputeStringInt& b) {
    const IntView x = viewInt(a.Body), y = viewInt(b.Body);
    if (y.digits.empty()) throw std::domain_error(kDivideByZero);
    WW_SHORT_PATH(fitsWide(x, y), divWide(toWide(x), toWide(y), true));
    Num r;
    divNum(toNum(x), toNum(y), nullptr, &r);
    return intResult(r);
}

#undef WW_SHORT_PATH

bool operator>(const ComputeStringInt& a, const ComputeStringInt& b) {
    return cmpInt(viewInt(a.Body), viewInt(b.Body)) > 0;
}
bool operator<(const ComputeStringInt& a, const ComputeStringInt& b) {
    return cmpInt(viewInt(a.Body), viewInt(b.Body)) < 0;
}
bool operator>=(const ComputeStringInt& a, const ComputeStringInt& b) {
    return cmpInt(viewInt(a.Body), viewInt(b.Body)) >= 0;
}
bool operator<=(const ComputeStringInt& a, const ComputeStringInt& b) {
    return cmpInt(viewInt(a.Body), viewInt(b.Body)) <= 0;
}
bool operator==(const ComputeStringInt& a, const ComputeStringInt& b) {
    return cmpInt(viewInt(a.Body), viewInt(b.Body)) == 0;
}
bool operator!=(const ComputeStringInt& a, const ComputeStringInt& b) {
    return cmpInt(viewInt(a.Body), viewInt(b.Body)) != 0;
}

// ---- ComputeStringFloat ----

ComputeStringFloat::ComputeStringFloat(const char* text)
    : ComputeStringInt(Normal{}, text ? Trim(text) : std::string("0")) {}

ComputeStringFloat::ComputeStringFloat(std::string_view text) : ComputeStringInt(Normal{}, Trim(text)) {}

ComputeStringFloat::ComputeStringFloat(const std::string& text) : ComputeStringInt(Normal{}, Trim(text)) {}

std::string ComputeStringFloat::Trim(std::string_view numStr) {
    return normalDecimal(numStr);
}

void ComputeStringFloat::Trim() {
    Body = Trim(Body);
}

std::string ComputeStringFloat::IntPart() const {
    const DecView v = viewDec(Body);
    return v.whole.empty() ? std::string("0") : std::string(v.whole);
}

std::string ComputeStringFloat::FloatPart() const {
    const DecView v = viewDec(Body);
    return v.fraction.empty() ? std::string("0") : std::string(v.fraction);
}

std::size_t ComputeStringFloat::IntPartLength() const {
    return IntPart().size();
}

std::size_t ComputeStringFloat::FloatPartLength() const {
    return viewDec(Body).fraction.size();
}

std::int64_t ComputeStringFloat::DotIndex() const {
    const DecView v = viewDec(Body);
    if (v.isZero()) return 1;
    if (!v.whole.empty()) return static_cast<std::int64_t>(v.whole.size());
    const std::size_t zeros = v.fraction.find_first_not_of('0');
    return -static_cast<std::int64_t>(zeros);
}

std::string ComputeStringFloat::BodyNoDotNoSignal() const {
    const DecView v = viewDec(Body);
    if (v.isZero()) return "0";
    if (v.whole.empty()) return std::string(stripLeadingZeros(v.fraction));
    std::string out(v.whole);
    out += v.fraction;
    return out;
}

ComputeStringFloat ComputeStringFloat::Absolute() const {
    DecView v = viewDec(Body);
    v.negative = false;
    return Access::makeFloat(decBody(v));
}

ComputeStringInt ComputeStringFloat::ToComputeStringInt() const {
    const DecView v = viewDec(Body);
    return Access::makeInt(intBody(IntView{v.negative, v.whole}));
}

namespace {

ComputeStringFloat addDecimals(const DecView& x, const DecView& y) {
    const std::size_t scale = std::max(x.fraction.size(), y.fraction.size());
#if defined(__SIZEOF_INT128__)
    if (fitsWideScaled(x, scale) && fitsWideScaled(y, scale)) {
        return Access::makeFloat(
            wideDecimalText(addWide(toWideScaled(x, scale), toWideScaled(y, scale)), scale));
    }
#endif
    return Access::makeFloat(scaledText(addNum(toScaled(x, scale), toScaled(y, scale)), scale));
}

}  // namespace

ComputeStringFloat operator+(const ComputeStringFloat& a, const ComputeStringFloat& b) {
    return addDecimals(viewDec(a.Body), viewDec(b.Body));
}

ComputeStringFloat operator-(const ComputeStringFloat& a, const ComputeStringFloat& b) {
    const DecView x = viewDec(a.Body);
    DecView y = viewDec(b.Body);
    y.negative = !y.negative && !y.isZero();
    return addDecimals(x, y);
}

ComputeStringFloat operator*(const ComputeStringFloat& a, const ComputeStringFloat& b) {
    const DecView x = viewDec(a.Body), y = viewDec(b.Body);
    const std::size_t scale = x.fraction.size() + y.fraction.size();
#if defined(__SIZEOF_INT128__)
    const std::size_t xDigits = x.whole.size() + x.fraction.size(),
                      yDigits = y.whole.size() + y.fraction.size();
    if (x.isZero() || y.isZero()) return Access::makeFloat(std::string(1, '0'));
    if (xDigits + yDigits <= kWideDigits + 1) {
        const WideNum p{x.negative != y.negative,
                        toWideScaled(x, x.fraction.size()).mag * toWideScaled(y, y.fraction.size()).mag};
        return Access::makeFloat(wideDecimalText(p, scale));
    }
    if (xDigits <= kWideDigits && yDigits <= kWideDigits) {
        const JoinedDigits dx(x), dy(y);
        Limb18 limbs[4];
        wideProductLimbs(IntView{false, dx.view()}, IntView{false, dy.view()}, limbs);
        return Access::makeFloat(
            shortDecimalText(limbs18Text(false, limbs, 4), x.negative != y.negative, scale));
    }
#endif
    const Num p = mulNum(toScaled(x, x.fraction.size()), toScaled(y, y.fraction.size()));
    return Access::makeFloat(scaledText(p, scale));
}

ComputeStringFloat operator/(const ComputeStringFloat& a, const ComputeStringFloat& b) {
    const DecView x = viewDec(a.Body), y = viewDec(b.Body);
    if (y.isZero()) throw std::domain_error(kDivideByZero);
    // Same number of fraction digits on both sides, then `precision` more on the dividend.
    const std::size_t scale = std::max(x.fraction.size(), y.fraction.size());
    const std::size_t precision = divisionDigits();
    Num q;
    divNum(toScaled(x, scale + precision), toScaled(y, scale), &q, nullptr);
    return Access::makeFloat(scaledText(q, precision));
}

bool operator>(const ComputeStringFloat& a, const ComputeStringFloat& b) {
    return cmpDec(viewDec(a.Body), viewDec(b.Body)) > 0;
}
bool operator<(const ComputeStringFloat& a, const ComputeStringFloat& b) {
    return cmpDec(viewDec(a.Body), viewDec(b.Body)) < 0;
}
bool operator>=(const ComputeStringFloat& a, const ComputeStringFloat& b) {
    return cmpDec(viewDec(a.Body), viewDec(b.Body)) >= 0;
}
bool operator<=(const ComputeStringFloat& a, const ComputeStringFloat& b) {
    return cmpDec(viewDec(a.Body), viewDec(b.Body)) <= 0;
}
bool operator==(const ComputeStringFloat& a, const ComputeStringFloat& b) {
    return cmpDec(viewDec(a.Body), viewDec(b.Body)) == 0;
}
bool operator!=(const ComputeStringFloat& a, const ComputeStringFloat& b) {
    return cmpDec(viewDec(a.Body), viewDec(b.Body)) != 0;
}
