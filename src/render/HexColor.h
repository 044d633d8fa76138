#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

namespace talmire::render {

// "#rrggbb" or "rrggbb" as an opaque colour, 0xAABBGGRR (red in the low byte); anything else
// gives none.
std::optional<std::uint32_t> parseHexColor(std::string_view text);

}  // namespace talmire::render
