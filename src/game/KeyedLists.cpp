/*
 * Applies the generic keyed-list lookup and stepping to plain string lists, where each string
 * serves as its own key.
 */
#include "game/KeyedLists.h"

namespace talmire::game {
namespace {

const std::string& itself(const std::string& text) { return text; }

}  // namespace

std::int32_t indexOfString(const std::vector<std::string>& list, std::string_view key) {
    return indexOfOption(list, key, itself);
}

void stepString(const std::vector<std::string>& list, std::string& current, std::int32_t step) {
    stepOption(list, current, step, itself);
}

}  // namespace talmire::game
