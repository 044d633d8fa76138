/*
 * Parses typed whole numbers with std::from_chars after checking that the first character after an
 * optional minus is a digit.
 */
#include "app/panels/DecimalText.h"

#include <charconv>

namespace talmire::app {

std::optional<std::int64_t> readDecimal(std::string_view text) {
    const std::string_view digits = text.starts_with('-') ? text.substr(1) : text;
    // Rejects empty text, a lone '-' and any non-digit start before parsing.
    if (digits.empty() || digits.front() < '0' || digits.front() > '9') return std::nullopt;
    std::int64_t value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    // A trailing non-digit, as in "12a", stops from_chars short of the end and is rejected;
    // overflow comes back as an error.
    if (error != std::errc() || end != text.data() + text.size()) return std::nullopt;
    return value;
}

}  // namespace talmire::app
