#pragma once
// Decimal digits eight to a 64-bit word, read, checked and written without a loop per digit; shared by
// the decimal-string numbers and BigInt's text. Internal to numbers/.
#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>

namespace digit_words {

// Eight characters are read and written as one 64-bit word, the first character in the lowest byte.
static_assert(std::endian::native == std::endian::little, "digits are read eight at a time, little-endian");

inline std::uint64_t load8(const char* p) {
    std::uint64_t x;
    std::memcpy(&x, p, 8);
    return x;
}

// The value of eight ASCII digits, the first one the most significant.
inline std::uint32_t parse8(const char* p) {
    std::uint64_t x = load8(p) - 0x3030303030303030ULL;
    x = (x * 10 + (x >> 8)) & 0x00FF00FF00FF00FFULL;
    x = (x * 100 + (x >> 16)) & 0x0000FFFF0000FFFFULL;
    x = (x * 10000 + (x >> 32)) & 0xFFFFFFFFULL;
    return static_cast<std::uint32_t>(x);
}

// The value of up to nineteen ASCII digits.
inline std::uint64_t parseU64(const char* p, std::size_t n) {
    std::uint64_t v = 0;
    const std::size_t lead = n % 8;
    for (std::size_t i = 0; i < lead; ++i) v = v * 10 + static_cast<std::uint64_t>(p[i] - '0');
    for (std::size_t i = lead; i < n; i += 8) v = v * 100'000'000 + parse8(p + i);
    return v;
}

// Top bit of each byte set where the byte is not one of 0-9: not ASCII, above '9' or below '0' (for ASCII
// bytes neither sum carries into the next byte).
inline std::uint64_t nonDigits8(std::uint64_t x) {
    return (x | (x + 0x4646464646464646ULL) | ~(x + 0x5050505050505050ULL)) & 0x8080808080808080ULL;
}

// True when all n characters are one of 0-9. No early exit, eight characters a step.
inline bool allDigits(const char* p, std::size_t n) {
    if (n < 8) {
        unsigned bad = 0;
        for (std::size_t i = 0; i < n; ++i) bad |= static_cast<unsigned char>(p[i] - '0') > 9;
        return bad == 0;
    }
    std::uint64_t bad = nonDigits8(load8(p + n - 8));  // the last eight, overlapping the blocks below
    for (std::size_t i = 0; i + 8 <= n; i += 8) bad |= nonDigits8(load8(p + i));
    return bad == 0;
}

// The eight digits of v (v < 10^8) as ASCII, first digit in the lowest byte: the value is halved into
// lanes of four, two and one digit, each step a multiply by a reciprocal within every lane at once.
inline std::uint64_t digits8(std::uint32_t v) {
    std::uint64_t x = v / 10000 | static_cast<std::uint64_t>(v % 10000) << 32;
    const std::uint64_t hundreds = ((x * 10486) >> 20) & 0x0000007F0000007FULL;  // x / 100, exact below 43699
    x = hundreds | (x - hundreds * 100) << 16;
    const std::uint64_t tens = ((x * 103) >> 10) & 0x000F000F000F000FULL;  // x / 10, exact below 179
    x = tens | (x - tens * 10) << 8;
    return x | 0x3030303030303030ULL;
}

// Exactly nine digits of v (v < 10^9) at `out`.
inline void writeNine(char* out, std::uint32_t v) {
    out[0] = static_cast<char>('0' + v / 100'000'000);
    const std::uint64_t rest = digits8(v % 100'000'000);
    std::memcpy(out + 1, &rest, 8);
}

// Exactly eighteen digits of v (v < 10^18) at `out`.
inline void writeEighteen(char* out, std::uint64_t v) {
    writeNine(out, static_cast<std::uint32_t>(v / 1'000'000'000));
    writeNine(out + 9, static_cast<std::uint32_t>(v % 1'000'000'000));
}

// Writes the digits of v (v > 0) so that they end at `end`; returns where they begin. Digits go out in
// words of eight, so up to seven bytes before the returned start are scribbled on.
inline char* writeU64(char* end, std::uint64_t v) {
    constexpr std::uint64_t kEight = 100'000'000;
    while (v >= kEight) {
        end -= 8;
        const std::uint64_t word = digits8(static_cast<std::uint32_t>(v % kEight));
        std::memcpy(end, &word, 8);
        v /= kEight;
    }
    end -= 8;
    const std::uint64_t word = digits8(static_cast<std::uint32_t>(v));
    std::memcpy(end, &word, 8);
    // The leading '0' bytes of the top word are its lowest bytes; v > 0 leaves one that is not.
    return end + __builtin_ctzll(word - 0x3030303030303030ULL) / 8;
}

#if defined(__SIZEOF_INT128__)
// (high * 2^64 + low) / d and its remainder, for high < d: a single 128-by-64-bit division.
inline std::uint64_t div128by64(std::uint64_t high, std::uint64_t low, std::uint64_t d,
                                std::uint64_t& remainder) {
#if defined(__x86_64__)
    std::uint64_t q;
    __asm__("divq %4" : "=a"(q), "=d"(remainder) : "a"(low), "d"(high), "rm"(d) : "cc");
    return q;
#else
    const unsigned __int128 n = static_cast<unsigned __int128>(high) << 64 | low;
    const auto q = static_cast<std::uint64_t>(n / d);
    remainder = static_cast<std::uint64_t>(n - static_cast<unsigned __int128>(q) * d);
    return q;
#endif
}
#endif

}  // namespace digit_words
