#pragma once

// Signed numbers of any length held as decimal text: ComputeStringInt for integers, ComputeStringFloat for
// decimal fractions. Every result is a new value built from text, so `Body` always reads in one normal form:
//   integer: optional "-", digits without leading zeros; zero is "0" (never "-0", never "+").
//   decimal: optional "-", integer digits without leading zeros (a single "0" when the integer part is
//            zero), then "." and the fraction digits without trailing zeros only when the fraction is not
//            zero; zero is "0".
//
// Accepted text. White space (space, tab, CR, LF, VT, FF) at both ends is ignored, then one leading '+',
// then one leading '-'. What remains must be decimal digits (for ComputeStringFloat: digits with at most one
// point and at least one digit when there is a point, so "5.", ".5" and "-.5" are fine, "." is not). A text
// with no digits at all ("", "  ", "+", "-") is zero. Constructing from, normalising or computing with any
// other text throws std::invalid_argument; the value is never silently made up.
//
// Division (and for integers the remainder) by zero throws std::domain_error whose what() is "除零错误！".
// Integer division truncates toward zero and the remainder has the sign of the dividend. Decimal division
// keeps `DividResaultPrecision` fractional digits, truncated toward zero.
//
// How it computes (the results do not depend on it): numbers whose digits fit in 35 places (36 for the
// two factors of a product together) compute in one 128-bit integer; longer ones on limbs of nine decimal
// digits, so text in and text out cost linear time on top of the operation itself, with long division on
// limbs of eighteen digits. bench/bench_numbers times every operation against GMP.

#include <concepts>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <type_traits>

class ComputeStringFloat;

namespace compute_string_detail {

// Built-in integers other than bool and char, which are too easily passed by mistake.
template <class T>
concept Integer = std::integral<T> && !std::same_as<T, bool> && !std::same_as<T, char>;

}  // namespace compute_string_detail

class ComputeStringInt {
  public:
    // The value in normal integer form (for ComputeStringFloat: normal decimal form).
    std::string Body = "0";

    // The value 0, made once on first use.
    static const ComputeStringInt& Zero();

    ComputeStringInt() = default;
    ComputeStringInt(const char* text);  // NOLINT(google-explicit-constructor): text converts implicitly
    ComputeStringInt(std::string_view text);
    ComputeStringInt(const std::string& text);
    template <compute_string_detail::Integer T>
    ComputeStringInt(T value) : Body(integerText(value)) {}  // NOLINT(google-explicit-constructor)

    // The normal integer form of a text; throws std::invalid_argument when it is not an integer.
    static std::string Trim(std::string_view numStr);
    // Brings `Body` back to normal form after it was written directly.
    void Trim();

    // Characters of `Body` after a leading sign.
    std::size_t Length() const;
    // The digit at `position` after the sign (its character code minus '0'); std::out_of_range past the end.
    int Item(std::size_t position) const;
    // Zero counts as positive.
    bool IsPositive() const;
    ComputeStringInt Absolute() const;

    const std::string& ToString() const { return Body; }
    explicit operator std::string() const { return Body; }
    ComputeStringFloat ToComputeStringFloat() const;

    friend ComputeStringInt operator+(const ComputeStringInt& a, const ComputeStringInt& b);
    friend ComputeStringInt operator-(const ComputeStringInt& a, const ComputeStringInt& b);
    friend ComputeStringInt operator*(const ComputeStringInt& a, const ComputeStringInt& b);
    friend ComputeStringInt operator/(const ComputeStringInt& a, const ComputeStringInt& b);
    friend ComputeStringInt operator%(const ComputeStringInt& a, const ComputeStringInt& b);
    friend bool operator>(const ComputeStringInt& a, const ComputeStringInt& b);
    friend bool operator<(const ComputeStringInt& a, const ComputeStringInt& b);
    friend bool operator>=(const ComputeStringInt& a, const ComputeStringInt& b);
    friend bool operator<=(const ComputeStringInt& a, const ComputeStringInt& b);
    friend bool operator==(const ComputeStringInt& a, const ComputeStringInt& b);
    friend bool operator!=(const ComputeStringInt& a, const ComputeStringInt& b);

  protected:
    friend struct ComputeStringAccess;
    struct Normal {};  // the text is already in normal form: take it as it is
    ComputeStringInt(Normal, std::string body) : Body(std::move(body)) {}
    ComputeStringInt(Normal, std::string_view body) : Body(body) {}

    template <std::integral T>
    static std::string integerText(T value) {
        if constexpr (std::is_signed_v<T>) {
            return std::to_string(static_cast<long long>(value));
        } else {
            return std::to_string(static_cast<unsigned long long>(value));
        }
    }
};

class ComputeStringFloat;

namespace compute_string_detail {

// Anything but a decimal that a decimal operation accepts: an integer value, a built-in integer or a text.
template <class T>
concept OtherOperand = !std::derived_from<std::remove_cvref_t<T>, ComputeStringFloat> &&
                       (std::derived_from<std::remove_cvref_t<T>, ComputeStringInt> ||
                        Integer<std::remove_cvref_t<T>> || std::convertible_to<const T&, std::string_view>);

}  // namespace compute_string_detail

class ComputeStringFloat : public ComputeStringInt {
  public:
    // Fractional digits a division keeps (negative counts as 0).
    static inline int DividResaultPrecision = 50;

    ComputeStringFloat() = default;
    ComputeStringFloat(const char* text);  // NOLINT(google-explicit-constructor)
    ComputeStringFloat(std::string_view text);
    ComputeStringFloat(const std::string& text);
    template <compute_string_detail::Integer T>
    ComputeStringFloat(T value) : ComputeStringInt(Normal{}, integerText(value)) {}  // NOLINT

    // The normal decimal form of a text; throws std::invalid_argument when it is not a decimal number.
    static std::string Trim(std::string_view numStr);
    void Trim();

    // Integer digits without sign; "0" when the integer part is zero.
    std::string IntPart() const;
    // Fraction digits (with the zeros right after the point); "0" when there is no fraction.
    std::string FloatPart() const;
    std::size_t IntPartLength() const;
    // 0 when there is no fraction.
    std::size_t FloatPartLength() const;
    // Where the point stands among BodyNoDotNoSignal(): the count of integer digits; 0 when the point is
    // right before the first significant digit; minus the count of zeros between point and that digit.
    // Zero has 1.
    std::int64_t DotIndex() const;
    // The significant digits from the first non-zero one, without sign and point; "0" for zero.
    std::string BodyNoDotNoSignal() const;

    ComputeStringFloat Absolute() const;
    // The integer part with the sign: the value truncated toward zero.
    ComputeStringInt ToComputeStringInt() const;

    friend ComputeStringFloat operator+(const ComputeStringFloat& a, const ComputeStringFloat& b);
    friend ComputeStringFloat operator-(const ComputeStringFloat& a, const ComputeStringFloat& b);
    friend ComputeStringFloat operator*(const ComputeStringFloat& a, const ComputeStringFloat& b);
    friend ComputeStringFloat operator/(const ComputeStringFloat& a, const ComputeStringFloat& b);
    friend bool operator>(const ComputeStringFloat& a, const ComputeStringFloat& b);
    friend bool operator<(const ComputeStringFloat& a, const ComputeStringFloat& b);
    friend bool operator>=(const ComputeStringFloat& a, const ComputeStringFloat& b);
    friend bool operator<=(const ComputeStringFloat& a, const ComputeStringFloat& b);
    friend bool operator==(const ComputeStringFloat& a, const ComputeStringFloat& b);
    friend bool operator!=(const ComputeStringFloat& a, const ComputeStringFloat& b);
    // Decimals have no remainder.
    friend void operator%(const ComputeStringFloat& a, const ComputeStringFloat& b) = delete;

    // One operand of another kind is first turned into a decimal from its text.
#define WW_FLOAT_MIXED(op, R)                                       \
    template <compute_string_detail::OtherOperand T>                \
    friend R operator op(const ComputeStringFloat& a, const T& b) { \
        return a op ComputeStringFloat::from(b);                    \
    }                                                               \
    template <compute_string_detail::OtherOperand T>                \
    friend R operator op(const T& a, const ComputeStringFloat& b) { \
        return ComputeStringFloat::from(a) op b;                    \
    }
    WW_FLOAT_MIXED(+, ComputeStringFloat)
    WW_FLOAT_MIXED(-, ComputeStringFloat)
    WW_FLOAT_MIXED(*, ComputeStringFloat)
    WW_FLOAT_MIXED(/, ComputeStringFloat)
    WW_FLOAT_MIXED(>, bool)
    WW_FLOAT_MIXED(<, bool)
    WW_FLOAT_MIXED(>=, bool)
    WW_FLOAT_MIXED(<=, bool)
    WW_FLOAT_MIXED(==, bool)
    WW_FLOAT_MIXED(!=, bool)
#undef WW_FLOAT_MIXED

  private:
    ComputeStringFloat(Normal, std::string body) : ComputeStringInt(Normal{}, std::move(body)) {}

    template <class T>
    static ComputeStringFloat from(const T& value) {
        if constexpr (std::derived_from<T, ComputeStringInt>) {
            return ComputeStringFloat(std::string_view(value.Body));
        } else {
            return ComputeStringFloat(value);
        }
    }

    friend class ComputeStringInt;
    friend struct ComputeStringAccess;
};
