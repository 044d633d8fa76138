#pragma once

#include <string>
#include <string_view>

namespace talmire::net {

// application/x-www-form-urlencoded: letters, digits and "-._~" stay, a blank becomes "+",
// every other byte "%XX" (upper-case hex).
std::string formEncode(std::string_view text);

// For a path segment: letters, digits and "-._~" stay, every other byte (the blank too) "%XX".
std::string percentEncode(std::string_view text);

}  // namespace talmire::net
