/*
 * Converts one JSON value that has already been found to bool, int64, double or string. It accepts
 * closely related forms: numbers and numeric strings for bools, numeric strings for numbers, and
 * integers for strings. Anything else, null included, gives wrongTypeError(name).
 */
#include "core/JsonValues.h"

#include <charconv>
#include <cmath>
#include <limits>

namespace talmire::core {

std::expected<bool, std::string> readBoolValue(const json& field, const char* name) {
    if (field.is_boolean()) return field.get<bool>();
    // Unsigned is tested before signed because nlohmann counts an unsigned number as an integer
    // too.
    if (field.is_number_unsigned()) return field.get<std::uint64_t>() != 0;
    if (field.is_number_integer()) return field.get<std::int64_t>() != 0;
    if (field.is_string()) {
        const auto& text = field.get_ref<const std::string&>();
        // Only these four exact spellings pass, so "TRUE" or " 1" fails.
        if (text == "1" || text == "true") return true;
        if (text == "0" || text == "false") return false;
    }
    return std::unexpected(wrongTypeError(name));
}

std::expected<std::int64_t, std::string> readIntValue(const json& field, const char* name) {
    if (field.is_number_unsigned()) {
        const auto value = field.get<std::uint64_t>();
        // For example, 9223372036854775808 is stored as unsigned and fails here instead of
        // wrapping to a negative value.
        if (value <= static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max()))
            return static_cast<std::int64_t>(value);
    } else if (field.is_number_integer()) {
        return field.get<std::int64_t>();
    } else if (field.is_number_float()) {
        // Truncate towards zero; only values that fit int64 (2^63 itself does not).
        const double value = std::trunc(field.get<double>());
        // For example, -3.7 becomes -3. NaN fails both comparisons, and infinities fall outside
        // the range.
        if (value >= -9223372036854775808.0 && value < 9223372036854775808.0)
            return static_cast<std::int64_t>(value);
    } else if (field.is_string()) {
        const auto& text = field.get_ref<const std::string&>();
        std::int64_t value = 0;
        const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value, 10);
        // The whole text must be digits with an optional leading minus. from_chars takes no plus
        // sign and no spaces, and "12ab" fails the end check.
        if (!text.empty() && error == std::errc() && end == text.data() + text.size()) return value;
    }
    return std::unexpected(wrongTypeError(name));
}

std::expected<double, std::string> readDoubleValue(const json& field, const char* name) {
    if (field.is_number()) return field.get<double>();
    if (field.is_string()) {
        const auto& text = field.get_ref<const std::string&>();
        double value = 0;
        const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
        // from_chars takes no leading plus and no spaces, but it accepts exponents, "inf" and
        // "nan".
        if (!text.empty() && error == std::errc() && end == text.data() + text.size()) return value;
    }
    return std::unexpected(wrongTypeError(name));
}

std::expected<std::string, std::string> readStringValue(const json& field, const char* name) {
    if (field.is_string()) return field.get<std::string>();
    if (field.is_number_unsigned()) return std::to_string(field.get<std::uint64_t>());
    // Floats and booleans are not turned into text.
    if (field.is_number_integer()) return std::to_string(field.get<std::int64_t>());
    return std::unexpected(wrongTypeError(name));
}

}  // namespace talmire::core
