#pragma once

#include <string>
#include <string_view>

namespace talmire::assets {

// Percent-encodes every byte of a URL path except ASCII letters, digits and "-._~/", so an
// ordinary asset path goes out unchanged. Hex digits are upper case.
std::string encodeUrlPath(std::string_view text);

}  // namespace talmire::assets
