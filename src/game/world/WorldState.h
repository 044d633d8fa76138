#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "game/records/ObjectReader.h"
#include "game/world/Zone.h"

namespace talmire::game {

struct MyCharacter {
    std::string character_id;
    std::string zone_id;
};

// The game calendar; numbers beyond 32 bits saturate.
struct WorldTime {
    std::int32_t hour = 0;
    std::int32_t year = 0;
    std::int32_t month = 0;  // 1 to 12 name a season
    std::int32_t day = 0;

    friend bool operator==(const WorldTime&, const WorldTime&) = default;
};

struct WorldStateArray {
    std::optional<WorldTime> world_time;  // the last one in the message
    std::vector<Zone> zones;
};

ReadResult<MyCharacter> readMyCharacter(const json& payload);
ReadResult<WorldTime> readWorldTime(const json& value);
// A mixed array of {"WorldTime": ...} and {"Zone": ...} items; other items change nothing.
ReadResult<WorldStateArray> readWorldStateArray(const json& payload);
// "spring", "summer", "autumn" or "winter" for months 1 to 12, else the empty text.
std::string seasonForMonth(std::int32_t month);

}  // namespace talmire::game
