#pragma once

#include <string>

#include "core/JsonFields.h"

namespace talmire::game {

// The compact text of a request payload: no blanks, object members in ascending byte order of
// their keys, UTF-8 kept as it is. Invalid UTF-8 in a text (a name the player typed, an id the
// server sent) becomes U+FFFD instead of failing the request.
std::string payloadText(const core::json& payload);

}  // namespace talmire::game
