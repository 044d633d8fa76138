#pragma once

#include <cstdint>
#include <expected>
#include <string>

#include "core/JsonFields.h"

namespace talmire::core {

// The rules of the member readers (JsonFields.h) for a member already found, so that a reader
// that has looked the member up does not look it up again: a value of a type that cannot be
// read as the target, or a number outside the target's range, gives wrongTypeError(name).
std::expected<bool, std::string> readBoolValue(const json& field, const char* name);
std::expected<std::int64_t, std::string> readIntValue(const json& field, const char* name);
std::expected<double, std::string> readDoubleValue(const json& field, const char* name);
std::expected<std::string, std::string> readStringValue(const json& field, const char* name);

}  // namespace talmire::core
