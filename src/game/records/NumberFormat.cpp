/*
 * Turns numbers into the text forms used by game texts, all through formatNumber except
 * formatHundredths, which always prints two decimals.
 */
#include "game/records/NumberFormat.h"

#include <cmath>
#include <cstdio>

namespace talmire::game {

std::string formatNumber(double value) {
    char buffer[32];
    // Under 1e15, whole doubles are exact and fit the 32-byte buffer with %.0f. NaN, infinities,
    // fractions and larger values go to %.15g, which prints 1e20 as "1e+20".
    if (std::isfinite(value) && value == std::floor(value) && std::fabs(value) < 1e15)
        std::snprintf(buffer, sizeof buffer, "%.0f", value);
    else
        std::snprintf(buffer, sizeof buffer, "%.15g", value);
    return buffer;
}

std::string formatSeconds(std::int64_t milliseconds) {
    // 2500 / 1000.0 = 2.5, which prints as "2.5".
    return formatNumber(static_cast<double>(milliseconds) / 1000.0);
}

std::string formatHundredths(double hundredths) {
    // Enough room for any double printed with two decimals (up to 309 digits before the point).
    char buffer[400];
    std::snprintf(buffer, sizeof buffer, "%.2f", hundredths / 100.0);
    return buffer;
}

std::string formatSignedNumber(double value) {
    if (value > 0) {
        std::string text = "+";
        text += formatNumber(value);
        return text;
    }
    // A negative value already carries its minus sign. Zero, and NaN (which fails both
    // comparisons), give "".
    if (value < 0) return formatNumber(value);
    return "";
}

// 3.14159 becomes 314.159, rounds to 314, and prints as "3.14". 2.5 prints as "2.5", without a
// trailing zero.
std::string formatRounded2(double value) { return formatNumber(std::round(value * 100) / 100); }

// 1234 hundredths becomes 12.34 and prints as "12.34".
std::string formatRounded2(std::int64_t hundredths) { return formatRounded2(static_cast<double>(hundredths) / 100); }

}  // namespace talmire::game
