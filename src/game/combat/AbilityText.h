#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "game/combat/Ability.h"
#include "game/sprites/Vec2.h"

namespace talmire::game {

// The lines of an ability's tooltip in display order (description, cost, scaling, effect,
// requirement); the HUD puts the ability's title in front. `playerSkill` is the player's
// value of the ability's skill, in hundredths.
std::vector<std::string> abilityTooltip(const AbilityDef& ability, double playerSkill);

// The sentence that describes what the ability does besides its damage; empty when nothing.
std::string effectDescription(const AbilityDef& ability);

// "skill_divinity" gives "Divinity", "skill_two_handed" gives "Two handed".
std::string skillDisplayName(std::string_view skillKey);

// Request payload texts (compact JSON, keys in ascending order).
std::string respawnPayload(const std::string& characterId);
std::string saveAbilityBarPayload(const AbilityBarSlots& slots);
// An empty recipient goes out as JSON null.
std::string useAbilityPayload(const std::string& abilityId, Vec2 target, const std::string& recipientId);

}  // namespace talmire::game
