#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "game/world/Zone.h"

namespace talmire::game {

// The night darkness of an hour of the world's day, in percent (0 by day, 75 at one o'clock).
double darknessForHour(int hour);

// The darkness of the world over the current zone: it follows the world's hour, easing over
// three seconds when the hour changes, or stays at the zone's own value when the zone's
// lighting is static.
struct DarknessByHour {
    bool set = false;
    std::string zoneId;
    bool staticLighting = false;
    int hour = 0;
    double from = 0;  // percent
    double to = 0;    // percent
    std::int64_t startMs = 0;

    // Called every update with the current zone and the world's hour (none while unknown).
    void update(const Zone* zone, std::optional<int> hour, std::int64_t now);
    // Percent 0..100; 0 while not set.
    double current(std::int64_t now) const;
};

}  // namespace talmire::game
