#pragma once

// The one arbitrary-precision signed integer of the game: money, experience and table amounts.
//
// - Text is strictly decimal, both ways. `parse` accepts an optional leading '-' followed by one or more
//   digits 0-9 and nothing else: no '+', no white space, no point, no base prefix. Leading zeros are
//   decimal ("0123" is 123) and "-0" is zero. Anything else gives std::nullopt.
// - Division truncates toward zero and the remainder takes the sign of the dividend
//   (-7 / 2 == -3, -7 % 2 == -1), so the order of the multiplications and divisions of a formula matters.
// - Division or remainder by zero throws std::domain_error.
//
// The value lives in a small inline buffer; the arithmetic library behind it stays in BigInt.cpp.

#include <compare>
#include <concepts>
#include <cstddef>
#include <cstdint>
#include <iosfwd>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>

namespace bigint_detail {

// Built-in integers other than bool and char, which are too easily passed by mistake.
template <class T>
concept Integer = std::integral<T> && !std::same_as<T, bool> && !std::same_as<T, char>;

}  // namespace bigint_detail

class BigInt {
  public:
    BigInt() noexcept;
    template <bigint_detail::Integer T>
    BigInt(T value) noexcept {  // NOLINT(google-explicit-constructor): amounts mix freely with small literals
        if constexpr (std::is_signed_v<T>) {
            initSigned(static_cast<std::int64_t>(value));
        } else {
            initUnsigned(static_cast<std::uint64_t>(value));
        }
    }
    BigInt(const BigInt& other);
    BigInt(BigInt&& other) noexcept;
    BigInt& operator=(const BigInt& other);
    BigInt& operator=(BigInt&& other) noexcept;
    ~BigInt();

    // Strict decimal text (see the top of this file); std::nullopt for anything else.
    static std::optional<BigInt> parse(std::string_view text);

    // Decimal text: "-" for negatives, no leading zeros, zero is "0".
    std::string toString() const;
    // Nearest double for display; +-infinity when the magnitude is beyond double's range.
    double toDouble() const;
    // The exact value when it fits in 64 bits.
    std::optional<std::int64_t> toInt64Checked() const;

    bool isNegative() const;
    bool isZero() const;

    BigInt operator-() const;
    BigInt& operator+=(const BigInt& rhs);
    BigInt& operator-=(const BigInt& rhs);
    BigInt& operator*=(const BigInt& rhs);
    BigInt& operator/=(const BigInt& rhs);  // throws std::domain_error when rhs is zero
    BigInt& operator%=(const BigInt& rhs);  // throws std::domain_error when rhs is zero

    friend BigInt operator+(const BigInt& a, const BigInt& b);
    friend BigInt operator-(const BigInt& a, const BigInt& b);
    friend BigInt operator*(const BigInt& a, const BigInt& b);
    friend BigInt operator/(const BigInt& a, const BigInt& b);
    friend BigInt operator%(const BigInt& a, const BigInt& b);
    friend bool operator==(const BigInt& a, const BigInt& b);
    friend std::strong_ordering operator<=>(const BigInt& a, const BigInt& b);

  private:
    friend struct BigIntImpl;  // BigInt.cpp: reaches the backend value in the buffer

    void initSigned(std::int64_t value) noexcept;
    void initUnsigned(std::uint64_t value) noexcept;

    alignas(16) std::byte storage_[32];
};

std::ostream& operator<<(std::ostream& out, const BigInt& value);
