/*
 * Fixes the key accessor for plain string lists and looks up option labels, so the creation form
 * finds, steps and names its choices by exact key match.
 */
#include "game/account/KeyedLists.h"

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

std::string optionLabel(const std::vector<AppearanceOption>& options, std::string_view key) {
    // A key the options do not offer still gets a label built from the key.
    const std::int32_t index = indexOfOption(options, key, [](const AppearanceOption& o) -> const std::string& { return o.key; });
    if (index >= 0) return options[static_cast<std::size_t>(index)].label;
    return labelFromKey(key);
}

}  // namespace talmire::game
