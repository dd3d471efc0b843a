#pragma once
// Decimal texts read into BigInt without the decimal-string code: the reference that the numbers tests
// and the decimal fuzzer check ComputeStringInt and ComputeStringFloat against.
#include <cstddef>
#include <stdexcept>
#include <string>

#include "numbers/BigInt.h"

namespace oracle {

// A normal integer text as a BigInt; anything else is a fault of the caller's test.
inline BigInt big(const std::string& text) {
    auto v = BigInt::parse(text);
    if (!v) throw std::runtime_error("test helper: not an integer " + text);
    return *v;
}

inline BigInt pow10(std::size_t n) {
    return big("1" + std::string(n, '0'));
}

// A decimal text as coefficient * 10^-scale.
struct Scaled {
    BigInt coefficient;
    std::size_t scale = 0;
};

inline Scaled scaled(const std::string& text) {
    const std::size_t point = text.find('.');
    if (point == std::string::npos) return {big(text), 0};
    return {big(text.substr(0, point) + text.substr(point + 1)), text.size() - point - 1};
}

// The value as a coefficient at a scale no smaller than its own.
inline BigInt at(const Scaled& v, std::size_t scale) {
    return v.coefficient * pow10(scale - v.scale);
}

}  // namespace oracle
