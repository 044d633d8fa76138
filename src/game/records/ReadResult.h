#pragma once

#include <expected>
#include <string>

namespace talmire::game {

// What every record reader gives: the value it read, or the first problem it met.
template <class T>
using ReadResult = std::expected<T, std::string>;

// The text held by a successful read, otherwise the fallback.
std::string stringOr(ReadResult<std::string> result, std::string fallback);

}  // namespace talmire::game
