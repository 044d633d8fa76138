/*
 * Tracks the world's darkness for the current zone. update records the zone and hour and sets a
 * from/to pair with a start time, and current interpolates between them with a cubic ease-in-out
 * over kEaseMs. Entering a zone, or the first known hour, jumps straight to the target value; only
 * an hour change within the same zone eases.
 */
#include "game/world/DarknessByHour.h"

#include <algorithm>
#include <cmath>

namespace talmire::game {
namespace {

constexpr double kEaseMs = 3000;

// The zone's own darkness for static lighting: truncated to a whole percent within 0..100.
double staticDarkness(double value) {
    const double whole = std::trunc(value);
    if (!(whole >= 0)) return 0;  // negative, or not a number
    return std::min(whole, 100.0);
}

}  // namespace

double darknessForHour(int hour) {
    switch (hour) {
        case 1: return 75;
        case 2: case 24: return 70;
        case 23: return 65;
        case 3: case 22: return 60;
        case 4: case 21: return 50;
        case 5: case 20: return 30;
        case 6: case 19: return 10;
        default: return 0;
    }
}

void DarknessByHour::update(const Zone* zone, std::optional<int> newHour, std::int64_t now) {
    if (zone == nullptr || !newHour) {
        set = false;
        return;
    }
    // Within the same zone, an unchanged hour leaves any easing in progress alone. A new hour
    // eases from the value showing now, so a change arriving mid-ease continues without a jump.
    if (set && zone->id == zoneId) {
        if (*newHour == hour) return;
        hour = *newHour;
        if (staticLighting) return;
        from = current(now);
        to = darknessForHour(hour);
        startMs = now;
        return;
    }
    set = true;
    zoneId = zone->id;
    hour = *newHour;
    staticLighting = zone->lighting_mode == "static";
    const double value = staticLighting ? staticDarkness(zone->lighting_default_darkness) : darknessForHour(hour);
    from = value;
    to = value;
    startMs = now;
}

double DarknessByHour::current(std::int64_t now) const {
    if (!set) return 0;
    // A now earlier than startMs clamps t to 0; after three seconds t stays at 1, which yields
    // `to`.
    const double t = std::clamp(static_cast<double>(now - startMs) / kEaseMs, 0.0, 1.0);
    // t 0.25 gives e 0.0625, and t 0.75 gives 1 - 0.125 / 2 = 0.9375; both halves meet at 0.5.
    const double e = t < 0.5 ? 4 * t * t * t : 1 - std::pow(2 - 2 * t, 3) / 2;
    return from + (to - from) * e;
}

}  // namespace talmire::game
