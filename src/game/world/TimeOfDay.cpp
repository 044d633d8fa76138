/*
 * Turns a world hour and date into the names, icon paths and labels shown for the time of day and
 * the season. The season comes from seasonForMonth. An empty season makes both the season icon and
 * its label empty.
 */
#include "game/world/TimeOfDay.h"

#include <cctype>

namespace talmire::game {

namespace {

std::string capitalised(std::string text) {
    // Only the first byte is upper-cased. It passes through unsigned char so bytes above 127 never
    // reach toupper as negative values.
    if (!text.empty()) text[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(text[0])));
    return text;
}

}  // namespace

std::string timeOfDayName(int hour) {
    if (hour >= 5 && hour <= 7) return "dawn";
    if (hour >= 8 && hour <= 11) return "morning";
    if (hour >= 12 && hour <= 15) return "midday";
    if (hour >= 16 && hour <= 18) return "afternoon";
    if (hour >= 19 && hour <= 21) return "dusk";
    // Hours 22 to 4, and any value outside 0 to 23, fall through to night.
    return "night";
}

std::string timeOfDayIcon(int hour) { return "img/ui/icons/time-of-day_" + timeOfDayName(hour) + ".webp"; }

std::string timeOfDayText(const WorldTime& time) {
    return capitalised(timeOfDayName(time.hour)) + " (" + std::to_string(time.hour) + ":00)";
}

std::string seasonIcon(int month) {
    const std::string season = seasonForMonth(month);
    return season.empty() ? std::string() : "img/ui/icons/season_" + season + ".webp";
}

std::string seasonText(const WorldTime& time) {
    const std::string season = seasonForMonth(time.month);
    if (season.empty()) return {};
    return capitalised(season) + " (" + std::to_string(time.year) + "/" + std::to_string(time.month) + "/" +
           std::to_string(time.day) + ")";
}

}  // namespace talmire::game
