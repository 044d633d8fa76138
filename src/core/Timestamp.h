#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

namespace talmire::core {

// Milliseconds since 1970 UTC of "YYYY-MM-DDTHH:MM:SS[.fff...]Z"; any other shape is empty.
std::optional<std::int64_t> parseTimestamp(std::string_view text);

}  // namespace talmire::core
