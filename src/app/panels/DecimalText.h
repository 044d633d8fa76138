#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

namespace talmire::app {

// A typed whole number: an optional leading '-', then decimal digits only, to the end of the
// text, within the int64 range. Anything else (no digits, a sign alone, '+', spaces, letters,
// overflow) gives none.
std::optional<std::int64_t> readDecimal(std::string_view text);

}  // namespace talmire::app
