/*
 * Replaces only the first match. An empty placeholder returns early because find would match it at
 * the front.
 */
#include "assets/TextReplace.h"

namespace talmire::assets {

void replaceFirst(std::string& text, std::string_view placeholder, std::string_view value) {
    if (placeholder.empty()) return;
    const std::size_t at = text.find(placeholder);
    if (at != std::string::npos) text.replace(at, placeholder.size(), value);
}

}  // namespace talmire::assets
