#pragma once

#include <string>
#include <string_view>

namespace talmire::assets {

// Replaces the first occurrence of `placeholder` in `text` by `value`; a text without it is
// left as it is.
void replaceFirst(std::string& text, std::string_view placeholder, std::string_view value);

}  // namespace talmire::assets
