#pragma once

#include <cmath>
#include <cstdint>
#include <limits>

namespace talmire::game {

// a + b, held at the int64 range instead of wrapping: a clock time plus a duration the server
// chose can be anything, and a wrapped sum would put an expiry far in the past.
inline std::int64_t addSaturated(std::int64_t a, std::int64_t b) {
    std::int64_t sum = 0;
    if (!__builtin_add_overflow(a, b, &sum)) return sum;
    return b > 0 ? std::numeric_limits<std::int64_t>::max() : std::numeric_limits<std::int64_t>::min();
}

// a - b, held at the int64 range instead of wrapping.
inline std::int64_t subtractSaturated(std::int64_t a, std::int64_t b) {
    std::int64_t difference = 0;
    if (!__builtin_sub_overflow(a, b, &difference)) return difference;
    return b < 0 ? std::numeric_limits<std::int64_t>::max() : std::numeric_limits<std::int64_t>::min();
}

// a x b, held at the int64 range instead of wrapping: prices and counts come from the server.
inline std::int64_t multiplySaturated(std::int64_t a, std::int64_t b) {
    std::int64_t product = 0;
    if (!__builtin_mul_overflow(a, b, &product)) return product;
    return (a < 0) == (b < 0) ? std::numeric_limits<std::int64_t>::max() : std::numeric_limits<std::int64_t>::min();
}

// A real number truncated towards zero into the int64 range: values beyond it (and infinities)
// are held at its ends, and a value that is not a number counts as 0. Server numbers are doubles
// that may be anything; a plain conversion of an out-of-range one is undefined.
inline std::int64_t toInt64Saturated(double value) {
    if (std::isnan(value)) return 0;
    // 2^63 is exact as a double; anything at or above it does not fit.
    constexpr double kLimit = 9223372036854775808.0;
    if (value >= kLimit) return std::numeric_limits<std::int64_t>::max();
    if (value < -kLimit) return std::numeric_limits<std::int64_t>::min();
    return static_cast<std::int64_t>(value);
}

}  // namespace talmire::game
