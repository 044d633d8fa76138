/*
 * Converts a strict UTC timestamp with fields at fixed positions into milliseconds since 1970. The
 * digits are read at fixed offsets, then the separators and ranges are checked. An optional
 * fraction is cut down to milliseconds, and the date is turned into a day count.
 */
#include "core/Timestamp.h"

namespace talmire::core {

namespace {

bool isDigit(char c) { return c >= '0' && c <= '9'; }

// Reads `count` digits at `pos`; -1 when any is not a digit.
int digits(std::string_view text, std::size_t pos, int count) {
    int value = 0;
    for (int i = 0; i < count; ++i) {
        // There is no bounds check here; parseTimestamp first requires at least 20 characters, and
        // the last field it reads ends at index 18.
        const char c = text[pos + i];
        if (!isDigit(c)) return -1;
        value = value * 10 + (c - '0');
    }
    return value;
}

bool isLeapYear(int year) { return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0; }

int daysInMonth(int year, int month) {
    static constexpr int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    // Month must be 1 to 12; parseTimestamp tests the month range before this call in the same
    // short-circuit condition.
    return month == 2 && isLeapYear(year) ? 29 : kDays[month - 1];
}

// Days since 1970-01-01 in the proleptic Gregorian calendar.
std::int64_t daysFromCivil(std::int64_t year, int month, int day) {
    // Counting January and February with the previous year puts the leap day at the end of the
    // year; for example 2000-03-01 gives era 5, dayOfEra 0, and 730485 - 719468 = 11017.
    year -= month <= 2;
    // Subtracting 399 first makes the division round down for negative years.
    const std::int64_t era = (year >= 0 ? year : year - 399) / 400;
    const std::int64_t yearOfEra = year - era * 400;
    const std::int64_t dayOfYear = (153 * (month + (month > 2 ? -3 : 9)) + 2) / 5 + day - 1;
    const std::int64_t dayOfEra = yearOfEra * 365 + yearOfEra / 4 - yearOfEra / 100 + dayOfYear;
    return era * 146097 + dayOfEra - 719468;
}

}  // namespace

std::optional<std::int64_t> parseTimestamp(std::string_view text) {
    if (text.size() < 20) return std::nullopt;
    const int year = digits(text, 0, 4);
    const int month = digits(text, 5, 2);
    const int day = digits(text, 8, 2);
    const int hour = digits(text, 11, 2);
    const int minute = digits(text, 14, 2);
    const int second = digits(text, 17, 2);
    if (year < 0 || month < 0 || day < 0 || hour < 0 || minute < 0 || second < 0) return std::nullopt;
    if (text[4] != '-' || text[7] != '-' || text[10] != 'T' || text[13] != ':' || text[16] != ':')
        return std::nullopt;
    if (month < 1 || month > 12 || day < 1 || day > daysInMonth(year, month) || hour > 23 ||
        minute > 59 || second > 59)
        return std::nullopt;

    std::size_t pos = 19;
    int millis = 0;
    if (text[pos] == '.') {
        ++pos;
        const std::size_t firstDigit = pos;
        int scale = 100;
        // Digits after the third are consumed but ignored, so the fraction is truncated rather
        // than rounded: ".1239" gives 123.
        while (pos < text.size() && isDigit(text[pos])) {
            if (scale > 0) {
                millis += (text[pos] - '0') * scale;
                scale /= 10;
            }
            ++pos;
        }
        if (pos == firstDigit) return std::nullopt;
    }
    // The text must end in exactly one 'Z'; testing the length first keeps text[pos] in range.
    if (pos + 1 != text.size() || text[pos] != 'Z') return std::nullopt;

    const std::int64_t days = daysFromCivil(year, month, day);
    // For example, 1970-01-02T00:00:01.5Z gives day 1, so 86,400,000 + 1,000 + 500 = 86,401,500.
    return ((days * 24 + hour) * 60 + minute) * 60'000 + second * 1000 + millis;
}

}  // namespace talmire::core
