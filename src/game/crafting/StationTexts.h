#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "game/crafting/Station.h"

namespace talmire::game {

// Alchemy stations and farm plots work through stages (one brew or crop at a time); the other
// kinds craft recipes in batches.
bool hasGrowthStages(StationKind kind);

// A skill value kept in hundredths of a level, with two decimals: 1250 gives "12.50".
std::string skillValueText(std::int64_t hundredths);

// "Anvil", "Furnace", "Cooking Fire", "Alchemy Station", "Garden Plot"; empty for any other kind.
std::string stationTitle(StationKind kind);
// How an owner's station is named: "garden" for a plot, else the station's title.
std::string ownedStationNoun(StationKind kind);
// The skill a kind's recipes require ("skill_smithing", ...); empty for any other kind.
std::string_view stationSkillKey(StationKind kind);

// The brew's recipe name, or "Brew".
std::string brewTitle(const Station& station);
// The crop's name, else the seed's, else "Crop".
std::string cropTitle(const Station& station);

// "about 12 min".
std::string aboutMinutesText(std::int64_t minutes);
// "Requires Cooking 12.50" for a cooking level of 1250.
std::string requirementText(StationKind kind, std::int64_t level);

}  // namespace talmire::game
