/*
 * Unwraps a text result, moving out its value or giving the fallback.
 */
#include "game/records/ReadResult.h"

#include <utility>

namespace talmire::game {

std::string stringOr(ReadResult<std::string> result, std::string fallback) {
    if (result.has_value()) return std::move(*result);
    return fallback;
}

}  // namespace talmire::game
