/*
 * Tests the text forms of numbers: formatNumber for plain doubles, formatSeconds for millisecond
 * counts shown as seconds, and formatHundredths for values in hundredths shown with exactly two
 * decimals.
 */
#include "game/records/NumberFormat.h"

#include <cmath>
#include <limits>

#include <gtest/gtest.h>

namespace talmire::game {
namespace {

// The expected texts keep at most 15 significant digits: 999999999999999 prints whole, 1e15
// switches to exponent form and 123456.7890123456789 rounds to 123456.789012346.
TEST(NumberFormat, FormatNumber) {
    const double inf = std::numeric_limits<double>::infinity();
    struct Case {
        double value;
        const char* text;
    } cases[] = {
        {3.0, "3"},
        {-4.0, "-4"},
        {0, "0"},
        {2.5, "2.5"},
        {0.1, "0.1"},
        {0.001, "0.001"},
        {999999999999999.0, "999999999999999"},
        {-999999999999999.0, "-999999999999999"},
        {1e15, "1e+15"},
        {123456.7890123456789, "123456.789012346"},
        {inf, "inf"},
        {-inf, "-inf"},
        {std::numeric_limits<double>::max(), "1.79769313486232e+308"},
    };
    for (const auto& c : cases) EXPECT_EQ(formatNumber(c.value), c.text) << c.text;
    EXPECT_EQ(formatNumber(std::nan("")), "nan");
}

TEST(NumberFormat, SecondsAndHundredths) {
    // 2500 ms becomes "2.5" with the trailing zero dropped; 30000 becomes "30" with no decimals at
    // all.
    EXPECT_EQ(formatSeconds(2500), "2.5");
    EXPECT_EQ(formatSeconds(30000), "30");
    EXPECT_EQ(formatSeconds(1), "0.001");
    EXPECT_EQ(formatSeconds(-1500), "-1.5");
    EXPECT_EQ(formatSeconds(std::numeric_limits<std::int64_t>::max()), "9.22337203685478e+15");

    // 1234 hundredths divide to "12.34"; even whole values such as 1000 keep two decimals.
    EXPECT_EQ(formatHundredths(1000), "10.00");
    EXPECT_EQ(formatHundredths(1234), "12.34");
    EXPECT_EQ(formatHundredths(-5), "-0.05");
    // The largest double still fits the buffer.
    EXPECT_EQ(formatHundredths(std::numeric_limits<double>::max()).size(), 310u);
}

}  // namespace
}  // namespace talmire::game
