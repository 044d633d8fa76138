/*
 * Builds tooltip text as a heading line followed by the lines game::abilityTooltip produces for
 * the given skill, moved in after it.
 */
#include "app/panels/AbilityTooltip.h"

#include <utility>

#include "game/combat/AbilityText.h"

namespace talmire::app {

std::vector<std::string> abilityTooltipLines(const game::AbilityDef& ability, double skill) {
    std::vector<std::string> lines{ability.title.empty() ? ability.name : ability.title};
    for (std::string& line : game::abilityTooltip(ability, skill)) lines.push_back(std::move(line));
    return lines;
}

}  // namespace talmire::app
