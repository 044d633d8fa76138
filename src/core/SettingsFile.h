#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>

#include "core/JsonFields.h"

namespace talmire::core {

// A small settings file's JSON object: nothing for an empty path, a missing, unreadable or
// oversized file, text that does not parse, or a document that is not an object. Callers
// fall back to their defaults on nothing.
std::optional<json> readSettingsObject(const std::filesystem::path& path, std::uintmax_t maxBytes);

}  // namespace talmire::core
