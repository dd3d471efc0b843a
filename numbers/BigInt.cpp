/*
 * Implements whole-number arithmetic, comparison and decimal text conversion on a Boost cpp_int
 * kept in a raw buffer inside each BigInt. Constructors create that Int in place, the destructor
 * ends it, and everything between reaches it through BigIntImpl::get; new results are wrapped by
 * make. Text is converted in pieces of 18 or 19 digits, the most that fit a 64-bit word. Compilers
 * with a 128-bit integer work on the limbs directly and others use the backend's own operations,
 * so a change to one branch of parse or toString needs its match in the other.
 */
#include "numbers/BigInt.h"

#include <algorithm>
#include <charconv>
#include <cstring>
#include <limits>
#include <new>
#include <ostream>
#include <stdexcept>
#include <utility>
#include <vector>

#include <boost/multiprecision/cpp_int.hpp>

#include "numbers/DigitWords.h"

namespace {

namespace mp = boost::multiprecision;
// Expression templates off: every operation yields a plain value, which keeps the wrapper simple.
using Int = mp::number<mp::cpp_int_backend<>, mp::et_off>;

}  // namespace

// The buffer of every BigInt always holds one live Int.
struct BigIntImpl {
    // Stops the build when Int outgrows the buffer, because placement new would otherwise write
    // past its end.
    static_assert(sizeof(Int) <= sizeof(BigInt::storage_), "BigInt's inline buffer is too small");
    static_assert(alignof(Int) <= alignof(BigInt), "BigInt's inline buffer is not aligned enough");

    // The buffer's own type is not Int, so std::launder is needed to get a valid pointer to the
    // Int created there.
    static Int& get(BigInt& v) { return *std::launder(reinterpret_cast<Int*>(v.storage_)); }
    static const Int& get(const BigInt& v) { return *std::launder(reinterpret_cast<const Int*>(v.storage_)); }

    static BigInt make(Int&& value) {
        // The default constructor has already put a zero Int in place, so the result is assigned
        // over it rather than constructed a second time.
        BigInt out;
        get(out) = std::move(value);
        return out;
    }

    // Runs before the backend sees the operands, so a zero divisor gives std::domain_error with
    // our message and leaves the dividend of a compound operator unchanged.
    static void requireNonZero(const BigInt& divisor, const char* what) {
        if (get(divisor).is_zero()) throw std::domain_error(what);
    }
};

namespace {

using Impl = BigIntImpl;
constexpr const char* kDivideByZero = "BigInt: division by zero";
constexpr const char* kRemainderByZero = "BigInt: remainder by zero";

}  // namespace

BigInt::BigInt() noexcept {
    ::new (static_cast<void*>(storage_)) Int();
}

// Must run on a buffer that holds no Int yet: constructing over a live one would lose its heap
// limbs without freeing them. A 64-bit value fits in cpp_int's internal limbs, so nothing is
// allocated here.
void BigInt::initSigned(std::int64_t value) noexcept {
    ::new (static_cast<void*>(storage_)) Int(value);
}

void BigInt::initUnsigned(std::uint64_t value) noexcept {
    ::new (static_cast<void*>(storage_)) Int(value);
}

BigInt::BigInt(const BigInt& other) {
    ::new (static_cast<void*>(storage_)) Int(Impl::get(other));
}

// The source keeps a live Int after the move, whatever its value, so its destructor still has an
// object to end.
BigInt::BigInt(BigInt&& other) noexcept {
    ::new (static_cast<void*>(storage_)) Int(std::move(Impl::get(other)));
}

BigInt& BigInt::operator=(const BigInt& other) {
    Impl::get(*this) = Impl::get(other);
    return *this;
}

BigInt& BigInt::operator=(BigInt&& other) noexcept {
    Impl::get(*this) = std::move(Impl::get(other));
    return *this;
}

BigInt::~BigInt() {
    Impl::get(*this).~Int();
}

// Accepts an optional minus followed by digits alone; an empty text or a lone "-" gives nullopt.
// Leading zeros are harmless, so "007" is 7, and "-0" becomes plain zero.
std::optional<BigInt> BigInt::parse(std::string_view text) {
    bool negative = false;
    if (!text.empty() && text.front() == '-') {
        negative = true;
        text.remove_prefix(1);
    }
    if (text.empty()) return std::nullopt;
    if (!digit_words::allDigits(text.data(), text.size())) return std::nullopt;
#if defined(__SIZEOF_INT128__)
    if (text.size() <= 38) {
        // Up to 38 digits: two pieces of at most nineteen, joined in one 128-bit integer.
        const std::size_t lowLen = std::min<std::size_t>(text.size(), 19);
        // The low piece takes the last 19 digits and the high piece the rest: 25 digits split into
        // 6 and 19. With 19 digits or fewer the high piece is empty and has to read as 0.
        const std::size_t highLen = text.size() - lowLen;
        const std::uint64_t high = digit_words::parseU64(text.data(), highLen);
        const std::uint64_t low = digit_words::parseU64(text.data() + highLen, lowLen);
        // The cast comes before the multiplication so that the product is formed in 128 bits. The
        // largest result is 10^38 - 1, which is below 2^127.
        Int value(static_cast<unsigned __int128>(high) * 10'000'000'000'000'000'000ULL + low);
        if (negative) value = -value;
        return Impl::make(std::move(value));
    }
    {
        // Longer: 64-bit limbs built directly, nineteen digits at a time (limbs = limbs * 10^k + chunk),
        // then handed to the backend in one piece.
        std::vector<std::uint64_t> limbs;
        limbs.reserve(text.size() / 19 + 2);
        std::size_t pos = 0;
        while (pos < text.size()) {
            // The odd-sized piece goes first so that each later one is a full 19 digits: 45 digits
            // are read as 7, 19 and 19, and 57 as three times 19.
            const std::size_t len = pos == 0 ? (text.size() - 1) % 19 + 1 : 19;
            std::uint64_t scale = 1;
            for (std::size_t i = 0; i < len; ++i) scale *= 10;
            std::uint64_t carry = digit_words::parseU64(text.data() + pos, len);
            for (std::uint64_t& limb : limbs) {
                // Cannot overflow: limb, scale and carry are each below 2^64, and (2^64 - 1) *
                // (2^64 - 1) + (2^64 - 1) is still below 2^128. The low half stays in this limb
                // and the high half moves on to the next.
                const unsigned __int128 t = static_cast<unsigned __int128>(limb) * scale + carry;
                limb = static_cast<std::uint64_t>(t);
                carry = static_cast<std::uint64_t>(t >> 64);
            }
            // On the first pass there are no limbs yet, so the chunk itself arrives here as the
            // carry and becomes the lowest limb. A zero carry is dropped, which keeps leading
            // zeros from adding limbs.
            if (carry != 0) limbs.push_back(carry);
            pos += len;
        }
        Int value;  // all zeros leave no limb, and the backend must not be handed an empty range
        // The final false says that the least significant limb comes first, matching the order in
        // which the limbs were built.
        if (!limbs.empty()) mp::import_bits(value, limbs.begin(), limbs.end(), 64, false);
        if (negative) value = -value;
        return Impl::make(std::move(value));
    }
#else
    // Never hand the text to the backend's own parser: it reads a leading 0 as octal. Instead feed it
    // chunks of up to 18 decimal digits, each a plain 64-bit number.
    constexpr std::size_t kChunk = 18;
    static constexpr std::uint64_t kPow10[] = {1ULL,
                                               10ULL,
                                               100ULL,
                                               1000ULL,
                                               10000ULL,
                                               100000ULL,
                                               1000000ULL,
                                               10000000ULL,
                                               100000000ULL,
                                               1000000000ULL,
                                               10000000000ULL,
                                               100000000000ULL,
                                               1000000000000ULL,
                                               10000000000000ULL,
                                               100000000000000ULL,
                                               1000000000000000ULL,
                                               10000000000000000ULL,
                                               100000000000000000ULL,
                                               1000000000000000000ULL};
    Int value;
    std::size_t pos = 0;
    // As in the other branch, the short piece leads: 40 digits are read as 4, 18 and 18. A
    // remainder of 0 means that the first piece is a full one.
    std::size_t first = text.size() % kChunk;
    if (first == 0) first = kChunk;
    while (pos < text.size()) {
        const std::size_t len = pos == 0 ? first : kChunk;
        std::uint64_t chunk = 0;
        for (std::size_t i = 0; i < len; ++i)
            chunk = chunk * 10 + static_cast<std::uint64_t>(text[pos + i] - '0');
        // Makes room for the next piece by shifting the value up by its digit count; the first
        // piece has nothing above it to shift.
        if (pos != 0) value *= kPow10[len];
        value += chunk;
        pos += len;
    }
    if (negative) value = -value;
    return Impl::make(std::move(value));
#endif
}

std::string BigInt::toString() const {
    // Our own digit loop rather than the backend's str(): decimal by construction, and GCC 12 raises a false
    // -Wrestrict inside the latter at -O3.
    const Int& v = Impl::get(*this);
    if (v.is_zero()) return "0";
#if defined(__SIZEOF_INT128__)
    static_assert(sizeof(*v.backend().limbs()) == 8, "the short path reads 64-bit limbs");
    if (v.backend().size() <= 2) {
        // Below 2^128: cut into pieces of eighteen digits by two 128-by-64-bit divisions each.
        constexpr std::uint64_t k18 = 1'000'000'000'000'000'000ULL;
        const std::uint64_t low = v.backend().limbs()[0];
        const std::uint64_t high = v.backend().size() == 2 ? v.backend().limbs()[1] : 0;
        char buf[64];
        char* const end = buf + sizeof buf;
        char* p;
        if (high == 0) {
            p = digit_words::writeU64(end, low);
        } else {
            std::uint64_t r0, r1;
            // Long division in two steps: dividing the high limb first leaves a remainder below
            // 10^18, so the next quotient fits in 64 bits. For 2^64 (high 1, low 0) this gives
            // qHigh 0, qLow 18 and r0 446744073709551616.
            const std::uint64_t qHigh = high / k18;
            const std::uint64_t qLow = digit_words::div128by64(high % k18, low, k18, r0);
            const std::uint64_t top = digit_words::div128by64(qHigh, qLow, k18, r1);  // qHigh < 19 < k18
            digit_words::writeEighteen(end - 18, r0);
            // The leading piece is written without padding and the lower ones with all eighteen
            // digits, or inner zeros would vanish. For 2^64 top is 0 and r1 is 18, so "18" goes in
            // front of r0's digits.
            if (top == 0) {
                p = digit_words::writeU64(end - 18, r1);
            } else {
                digit_words::writeEighteen(end - 36, r1);
                p = digit_words::writeU64(end - 36, top);
            }
        }
        if (v.sign() < 0) *--p = '-';
        return std::string(p, end);
    }
    {
        // Longer: the limbs divided by 10^18 over and over, one 128-by-64-bit division per limb a pass.
        constexpr std::uint64_t k18 = 1'000'000'000'000'000'000ULL;
        std::vector<std::uint64_t> limbs(v.backend().limbs(), v.backend().limbs() + v.backend().size());
        std::vector<std::uint64_t> chunks;  // eighteen digits each, least significant first
        // A piece of eighteen digits takes up more than 59 bits, so this is enough room for all
        // the pieces without growing.
        chunks.reserve(limbs.size() * 64 / 59 + 1);
        while (!limbs.empty()) {
            std::uint64_t rem = 0;
            // Goes from the most significant limb down, handing each remainder to the limb below.
            // The remainder stays under 10^18, which keeps each quotient within 64 bits; the last
            // one is the next eighteen digits.
            for (std::size_t i = limbs.size(); i-- > 0;)
                limbs[i] = digit_words::div128by64(rem, limbs[i], k18, rem);
            chunks.push_back(rem);
            while (!limbs.empty() && limbs.back() == 0) limbs.pop_back();
        }
        while (chunks.size() > 1 && chunks.back() == 0) chunks.pop_back();
        char top[32];
        char* const topEnd = top + sizeof top;
        const char* topBegin = digit_words::writeU64(topEnd, chunks.back());
        const auto topLen = static_cast<std::size_t>(topEnd - topBegin);
        const std::size_t sign = v.sign() < 0 ? 1 : 0;
        // Filling with '-' puts the sign in place when there is one; the copies below overwrite
        // the remaining characters, so the length has to be exact.
        std::string out(sign + topLen + (chunks.size() - 1) * 18, '-');
        std::memcpy(out.data() + sign, topBegin, topLen);
        char* p = out.data() + sign + topLen;
        for (std::size_t i = chunks.size() - 1; i-- > 0; p += 18) digit_words::writeEighteen(p, chunks[i]);
        return out;
    }
#else
    constexpr std::uint64_t kChunkBase = 1'000'000'000'000'000'000ULL;  // 18 digits a chunk
    constexpr std::size_t kChunkDigits = 18;
    std::vector<std::uint64_t> chunks;  // least significant first
    Int magnitude = mp::abs(v);
    const Int base(kChunkBase);
    // Stops with a magnitude from 1 to 10^18 - 1, since zero returned earlier, so the leading
    // piece fits in 64 bits and is never a stray 0.
    while (magnitude >= base) {
        Int quotient, remainder;
        mp::divide_qr(magnitude, base, quotient, remainder);
        chunks.push_back(remainder.convert_to<std::uint64_t>());
        magnitude = std::move(quotient);
    }
    std::string out;
    out.reserve(1 + (chunks.size() + 1) * kChunkDigits);
    if (v.sign() < 0) out += '-';
    char top[24];
    const auto written = std::to_chars(top, top + sizeof top, magnitude.convert_to<std::uint64_t>());
    out.append(top, written.ptr);
    for (std::size_t i = chunks.size(); i-- > 0;) {
        std::uint64_t c = chunks[i];
        char digits[kChunkDigits];
        // Fills all eighteen places from the right, keeping zeros: 10^18 + 5 has the chunk 5 and
        // prints as 1 followed by 000000000000000005.
        for (std::size_t k = kChunkDigits; k-- > 0;) {
            digits[k] = static_cast<char>('0' + c % 10);
            c /= 10;
        }
        out.append(digits, kChunkDigits);
    }
    return out;
#endif
}

// Not exact for every value beyond 2^53: 9007199254740993, for one, has no double of its own.
double BigInt::toDouble() const {
    return Impl::get(*this).convert_to<double>();
}

std::optional<std::int64_t> BigInt::toInt64Checked() const {
    const Int& v = Impl::get(*this);
    // Both ends of the range are accepted: -2^63 converts, while 2^63 gives nullopt.
    if (v < std::numeric_limits<std::int64_t>::min() || v > std::numeric_limits<std::int64_t>::max()) {
        return std::nullopt;
    }
    return v.convert_to<std::int64_t>();
}

bool BigInt::isNegative() const {
    return Impl::get(*this).sign() < 0;
}

bool BigInt::isZero() const {
    return Impl::get(*this).is_zero();
}

BigInt BigInt::operator-() const {
    return Impl::make(-Impl::get(*this));
}

BigInt& BigInt::operator+=(const BigInt& rhs) {
    Impl::get(*this) += Impl::get(rhs);
    return *this;
}

BigInt& BigInt::operator-=(const BigInt& rhs) {
    Impl::get(*this) -= Impl::get(rhs);
    return *this;
}

BigInt& BigInt::operator*=(const BigInt& rhs) {
    Impl::get(*this) *= Impl::get(rhs);
    return *this;
}

// The backend's integer division already truncates toward zero and its remainder follows the dividend.
BigInt& BigInt::operator/=(const BigInt& rhs) {
    Impl::requireNonZero(rhs, kDivideByZero);
    Impl::get(*this) /= Impl::get(rhs);
    return *this;
}

// The remainder takes the dividend's sign, so -7 % 2 is -1 and -7 / 2 is -3, which keeps a == (a /
// b) * b + a % b.
BigInt& BigInt::operator%=(const BigInt& rhs) {
    Impl::requireNonZero(rhs, kRemainderByZero);
    Impl::get(*this) %= Impl::get(rhs);
    return *this;
}

BigInt operator+(const BigInt& a, const BigInt& b) {
    return Impl::make(Impl::get(a) + Impl::get(b));
}

BigInt operator-(const BigInt& a, const BigInt& b) {
    return Impl::make(Impl::get(a) - Impl::get(b));
}

BigInt operator*(const BigInt& a, const BigInt& b) {
    return Impl::make(Impl::get(a) * Impl::get(b));
}

BigInt operator/(const BigInt& a, const BigInt& b) {
    Impl::requireNonZero(b, kDivideByZero);
    return Impl::make(Impl::get(a) / Impl::get(b));
}

BigInt operator%(const BigInt& a, const BigInt& b) {
    Impl::requireNonZero(b, kRemainderByZero);
    return Impl::make(Impl::get(a) % Impl::get(b));
}

// Needed beside operator<=>, because C++ derives == only from a defaulted three-way comparison.
bool operator==(const BigInt& a, const BigInt& b) {
    return Impl::get(a) == Impl::get(b);
}

std::strong_ordering operator<=>(const BigInt& a, const BigInt& b) {
    // Only the sign of compare's result carries meaning, so it is mapped to an ordering instead of
    // being tested against 1 or -1.
    const int c = Impl::get(a).compare(Impl::get(b));
    if (c < 0) return std::strong_ordering::less;
    if (c > 0) return std::strong_ordering::greater;
    return std::strong_ordering::equal;
}

std::ostream& operator<<(std::ostream& out, const BigInt& value) {
    return out << value.toString();
}
