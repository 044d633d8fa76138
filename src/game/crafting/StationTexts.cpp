/*
 * Turns station kinds and station records into the words the interface shows: titles, skill keys,
 * fallback brew and crop names, minute and requirement texts. Each function works from its
 * arguments alone and keeps no state. requirementText chains stationSkillKey, the skill's display
 * name and skillValueText.
 */
#include "game/crafting/StationTexts.h"

#include "game/combat/AbilityText.h"
#include "game/records/NumberFormat.h"

namespace talmire::game {

bool hasGrowthStages(StationKind kind) { return kind == StationKind::Alchemy || kind == StationKind::FarmPlot; }

std::string skillValueText(std::int64_t hundredths) { return formatHundredths(static_cast<double>(hundredths)); }

std::string stationTitle(StationKind kind) {
    switch (kind) {
        case StationKind::Smithing: return "Anvil";
        case StationKind::Smelting: return "Furnace";
        case StationKind::Cooking: return "Cooking Fire";
        case StationKind::Alchemy: return "Alchemy Station";
        case StationKind::FarmPlot: return "Garden Plot";
    }
    // Reached only for a value outside the enum, since each listed kind returns inside the switch.
    return "";
}

std::string ownedStationNoun(StationKind kind) { return kind == StationKind::FarmPlot ? "garden" : stationTitle(kind); }

std::string_view stationSkillKey(StationKind kind) {
    switch (kind) {
        case StationKind::Smithing: return "skill_smithing";
        case StationKind::Smelting: return "skill_smelting";
        case StationKind::Cooking: return "skill_cooking";
        case StationKind::Alchemy: return "skill_alchemy";
        case StationKind::FarmPlot: return "skill_horticulture";
    }
    return "";
}

std::string brewTitle(const Station& station) { return station.recipe_name.empty() ? "Brew" : station.recipe_name; }

std::string cropTitle(const Station& station) {
    if (!station.crop_name.empty()) return station.crop_name;
    if (!station.seed_name.empty()) return station.seed_name;
    return "Crop";
}

std::string aboutMinutesText(std::int64_t minutes) { return "about " + std::to_string(minutes) + " min"; }

std::string requirementText(StationKind kind, std::int64_t level) {
    const std::string_view key = stationSkillKey(kind);
    // A kind without a key skips the display-name lookup and leaves the name empty, so the text
    // then has two spaces before the level.
    const std::string name = key.empty() ? std::string() : skillDisplayName(key);
    return "Requires " + name + " " + skillValueText(level);
}

}  // namespace talmire::game
