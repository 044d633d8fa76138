/*
 * Checks that parseTimestamp turns only the strict UTC form into milliseconds since 1970: date, a
 * T, time, an optional fraction and a trailing Z. Every other spelling, out-of-range field or
 * impossible calendar date gives nullopt.
 */
#include "core/Timestamp.h"

#include <gtest/gtest.h>

namespace talmire::core {
namespace {

TEST(Timestamp, AcceptsOnlyUtcIsoForm) {
    constexpr std::int64_t kDay = 86'400'000;
    constexpr std::int64_t k2024 = 19723 * kDay;  // 2024-01-01T00:00:00Z
    // February 29 holds in 2024 and in 2000, which divides by 400, but not in 2023 or 1900;
    // 2024-02-29 is 31 + 28 = 59 days after k2024.
    struct Case {
        const char* text;
        // Fractions are cut, not rounded, so .1239 gives 123 ms, and times before 1970 come out
        // negative.
        std::optional<std::int64_t> millis;
    } cases[] = {
        {"1970-01-01T00:00:00Z", 0},
        {"2024-01-01T00:00:00Z", k2024},
        {"2024-01-01T00:00:00.5Z", k2024 + 500},
        {"2024-01-01T00:00:00.25Z", k2024 + 250},
        {"2024-01-01T00:00:00.1239Z", k2024 + 123},
        {"2024-02-29T12:00:00Z", k2024 + 59 * kDay + 12 * 3'600'000},
        {"2000-02-29T00:00:00Z", 951782400000},
        {"1969-12-31T23:59:59Z", -1000},
        {"2023-02-29T12:00:00Z", std::nullopt},
        {"1900-02-29T00:00:00Z", std::nullopt},
        {"2024-01-01T00:00:00.Z", std::nullopt},
        {"2024-01-01T00:00:00+00:00", std::nullopt},
        {"2024-01-01T24:00:00Z", std::nullopt},
        {"2024-13-01T00:00:00Z", std::nullopt},
        {"2024-01-00T00:00:00Z", std::nullopt},
        {"2024-01-01T00:60:00Z", std::nullopt},
        {"2024-01-01T00:00:60Z", std::nullopt},
        {"2024-01-01 00:00:00Z", std::nullopt},
        {"2024-01-01T00:00:00", std::nullopt},
        {"2024-01-01T00:00:00ZZ", std::nullopt},
        {" 2024-01-01T00:00:00Z", std::nullopt},
        {"2024-1-01T00:00:00Z", std::nullopt},
        {"", std::nullopt},
    };
    for (const auto& c : cases) EXPECT_EQ(parseTimestamp(c.text), c.millis) << c.text;
}

}  // namespace
}  // namespace talmire::core
