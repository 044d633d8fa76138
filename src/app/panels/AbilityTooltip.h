#pragma once

#include <string>
#include <vector>

#include "game/combat/Ability.h"

namespace talmire::app {

// An ability's tooltip: its title (its name when it has none), then the description, cost,
// scaling, effect and requirement lines for the player's skill value (hundredths of a level).
std::vector<std::string> abilityTooltipLines(const game::AbilityDef& ability, double skill);

}  // namespace talmire::app
