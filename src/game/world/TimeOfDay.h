#pragma once

#include <string>

#include "game/world/WorldState.h"

namespace talmire::game {

// "dawn" (5-7), "morning" (8-11), "midday" (12-15), "afternoon" (16-18), "dusk" (19-21), else "night".
std::string timeOfDayName(int hour);
std::string timeOfDayIcon(int hour);
// "Morning (9:00)".
std::string timeOfDayText(const WorldTime& time);
// Empty for a month without a season.
std::string seasonIcon(int month);
// "Spring (3/2/14)": year, month, day; empty without a season.
std::string seasonText(const WorldTime& time);

}  // namespace talmire::game
