/*
 * Formats a war zone's state as display text: a countdown, the capture meter as a percent, and an
 * owner label.
 */
#include "game/social/WarZoneText.h"

#include <cmath>
#include <cstdio>

namespace talmire::game {

std::string formatCountdown(std::int64_t ms) {
    // Rounded up without overflow near the int64 end.
    const long long seconds = ms < 1 ? 0 : ms / 1000 + (ms % 1000 != 0 ? 1 : 0);
    char text[48];
    std::snprintf(text, sizeof text, "%lld:%02lld", seconds / 60, seconds % 60);
    return text;
}

std::string warZoneMeterText(const WarZoneState& state) {
    const double percent = state.meterPercent();
    if (percent <= 0) return {};
    // Rounding can give "0%" for a meter between 0 and 0.5, because only a percent of exactly 0 or
    // less gives empty text.
    return std::to_string(static_cast<long long>(std::round(percent))) + "%";
}

std::string warZoneOwnerText(const std::string& owner) {
    if (owner == "players") return "Held by Players";
    if (owner == "monsters") return "Held by Monsters";
    return "Held by " + owner;
}

}  // namespace talmire::game
