#pragma once

#include <cstdint>
#include <string>

#include "game/social/WarZoneState.h"

namespace talmire::game {

// Minutes and seconds, the seconds rounded up: 125000 ms is "2:05", 0 or less "0:00".
std::string formatCountdown(std::int64_t ms);
// The meter as a whole percent ("50%"), or empty while it is at 0.
std::string warZoneMeterText(const WarZoneState& state);
// "Held by Players", "Held by Monsters", or "Held by " and the owner as it came.
std::string warZoneOwnerText(const std::string& owner);

}  // namespace talmire::game
