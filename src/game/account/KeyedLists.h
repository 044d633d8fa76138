#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "game/account/AppearanceOption.h"

namespace talmire::game {

// Finding and stepping through lists of choices by key (bytes compared exactly; two empty keys
// are equal). `keyOf` gives an element's key.
template <class T, class KeyOf>
std::int32_t indexOfOption(const std::vector<T>& list, std::string_view key, KeyOf keyOf) {
    for (std::size_t i = 0; i < list.size(); ++i) {
        if (std::string_view(keyOf(list[i])) == key) return static_cast<std::int32_t>(i);
    }
    return -1;
}

std::int32_t indexOfString(const std::vector<std::string>& list, std::string_view key);

// Moves `current` by `step` places, wrapping at both ends; a key not in the list counts as the
// first element. An empty list leaves `current` as it is.
template <class T, class KeyOf>
void stepOption(const std::vector<T>& list, std::string& current, std::int32_t step, KeyOf keyOf) {
    if (list.empty()) return;
    const auto n = static_cast<std::int64_t>(list.size());
    const std::int64_t i = indexOfOption(list, current, keyOf);
    const std::int64_t base = i > 0 ? i : 0;
    const std::int64_t r = (base + step) % n;
    const std::int64_t j = (n + r) % n;
    current = std::string(keyOf(list[static_cast<std::size_t>(j)]));
}

void stepString(const std::vector<std::string>& list, std::string& current, std::int32_t step);

// The label of the option with this key, else the label made from the key itself.
std::string optionLabel(const std::vector<AppearanceOption>& options, std::string_view key);

}  // namespace talmire::game
