#pragma once

#include <cstddef>
#include <string>

namespace talmire::net::testing {

// `[0,0,...]` with `count` zeros: two bytes of text a value, each counted at kJsonElementBytes as
// a tree, and no allocation of its own, so that a tree near its cap is cheap to build.
inline std::string zerosText(std::size_t count) {
    std::string text = "[";
    text.reserve(2 * count + 2);
    for (std::size_t i = 0; i < count; ++i) text += i == 0 ? "0" : ",0";
    return text + "]";
}

}  // namespace talmire::net::testing
