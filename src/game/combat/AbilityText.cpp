/*
 * Turns an ability definition into tooltip lines, and builds the request texts for respawn, saving
 * the ability bar and using an ability. abilityTooltip draws on scalingLine, effectDescription and
 * skillDisplayName, and joins them in a fixed order. The payload builders hand a JSON object to
 * payloadText.
 */
#include "game/combat/AbilityText.h"

#include <cmath>

#include "game/records/NumberFormat.h"
#include "game/records/PayloadText.h"

namespace talmire::game {
namespace {

// Checks run in order, so a divinity melee ability reads "Scales with WIS". Divinity counts heals
// as well as damage, while wizardry and melee need damage. Anything else gives an empty string,
// and the tooltip then leaves the line out.
std::string scalingLine(const AbilityDef& ability) {
    const bool damages = ability.spell_hit_damage_min > 0;
    if (ability.skill_type == "skill_divinity" && (damages || ability.spell_hit_heal_min > 0))
        return "Scales with WIS";
    if (ability.skill_type == "skill_wizardry" && damages) return "Scales with INT";
    if (ability.is_melee && damages) return "Scales with STR + weapon";
    return {};
}

// A fraction as a whole percentage, halves away from zero.
std::string percent(double fraction) { return formatNumber(std::round(fraction * 100)); }

}  // namespace

std::string skillDisplayName(std::string_view skillKey) {
    // Six is the length of "skill_". A key without that prefix is used as it stands, so "mining"
    // gives "Mining".
    if (skillKey.starts_with("skill_")) skillKey.remove_prefix(6);
    std::string name(skillKey);
    for (char& c : name)
        if (c == '_') c = ' ';
    // Only an ASCII lowercase first letter is raised. An empty key gives an empty name.
    if (!name.empty() && name[0] >= 'a' && name[0] <= 'z') name[0] = static_cast<char>(name[0] - 'a' + 'A');
    return name;
}

std::string effectDescription(const AbilityDef& ability) {
    std::vector<std::string> phrases;
    // The duration text is built once, whatever the effect type, and shared by the slow, dot, buff
    // and stagger phrases.
    const std::string duration = formatSeconds(ability.effect_duration_ms) + "s";
    if (ability.effect_type == "slow")
        phrases.push_back("Slows target by " + percent(ability.effect_value) + "% for " + duration);
    else if (ability.effect_type == "dot")
        phrases.push_back("Burns for " + formatNumber(ability.effect_value) + " dmg/" +
                          formatSeconds(ability.effect_interval_ms) + "s for " + duration);
    else if (ability.effect_type == "buff")
        phrases.push_back(std::string("+").append(formatNumber(ability.effect_value)).append(" ")
                              .append(ability.effect_stat).append(" for ").append(duration));
    else if (ability.effect_type == "stagger")
        phrases.push_back("Staggers target for " + duration);
    // Lifesteal and area phrases are added on their own, whatever effect_type holds. Any non-zero
    // value counts.
    if (ability.lifesteal_percent != 0)
        phrases.push_back("Heals for " + percent(ability.lifesteal_percent) + "% of damage dealt");
    if (ability.spell_hit_radius != 0) phrases.push_back("Hits all nearby enemies around the target");

    // Phrases are joined with ". " and get no closing period. A slow with lifesteal reads "Slows
    // target by 30% for …. Heals for …".
    std::string text;
    for (const auto& phrase : phrases) {
        if (!text.empty()) text += ". ";
        text += phrase;
    }
    return text;
}

std::vector<std::string> abilityTooltip(const AbilityDef& ability, double playerSkill) {
    std::vector<std::string> lines;
    if (!ability.description.empty()) lines.push_back(ability.description);

    std::string cost;
    // Costs are listed HP, MP, SP in that order.
    const std::pair<double, const char*> costs[] = {
        {ability.cost_vital_hp, "HP"}, {ability.cost_vital_mp, "MP"}, {ability.cost_vital_sp, "SP"}};
    for (const auto& [amount, label] : costs) {
        // The negated test also skips NaN and negatives. A cost of 0 HP, 12 MP and 5 SP gives one
        // line with MP then SP.
        if (!(amount > 0)) continue;
        if (!cost.empty()) cost += ", ";
        cost += std::string(label) + ": " + formatNumber(amount);
    }
    if (!cost.empty()) lines.push_back("Cost: " + cost);

    // The scaling and effect lines appear only when they have text, so the line count varies from
    // zero to five.
    if (auto scaling = scalingLine(ability); !scaling.empty()) lines.push_back(std::move(scaling));
    if (auto effect = effectDescription(ability); !effect.empty()) lines.push_back(std::move(effect));
    // Both numbers go through formatHundredths, so the requirement and the player's value are
    // shown in the same unit.
    if (!ability.skill_type.empty())
        lines.push_back("Requires: " + skillDisplayName(ability.skill_type) + " " + formatHundredths(ability.skill_req) +
                        " (yours: " + formatHundredths(playerSkill) + ")");
    return lines;
}

std::string respawnPayload(const std::string& characterId) {
    return payloadText({{"character_id", characterId}});
}

// The slot number is the array index plus one. Empty slots are left out, so an empty bar sends an
// empty array.
std::string saveAbilityBarPayload(const AbilityBarSlots& slots) {
    core::json entries = core::json::array();
    for (std::size_t i = 0; i < slots.size(); ++i)
        if (!slots[i].empty()) entries.push_back({{"ability_id", slots[i]}, {"slot", static_cast<int>(i + 1)}});
    return payloadText({{"ability_slots", std::move(entries)}});
}

std::string useAbilityPayload(const std::string& abilityId, Vec2 target, const std::string& recipientId) {
    core::json payload = {{"ability", abilityId}, {"x", target.x}, {"y", target.y}};
    // The key is always present. An empty recipient is sent as null rather than being omitted.
    payload["recipient_character_id"] = recipientId.empty() ? core::json(nullptr) : core::json(recipientId);
    return payloadText(payload);
}

}  // namespace talmire::game
