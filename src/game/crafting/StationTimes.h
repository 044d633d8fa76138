#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "game/crafting/Station.h"

namespace talmire::game {

// What the tooltip over the player's own brewing station or growing plot says.
struct StationProgress {
    std::string title;
    std::string text;
};

// Whole minutes, rounded up and at least 1, until a brew or crop under way is ready, measured on
// the wall clock (milliseconds since 1970); none for other kinds and stages, and when the start
// time does not read. A plot grows in 66 % of its growth_time_minutes. Every sum and product of
// the server's numbers is held at the int64 range, so a hostile duration only gives a long time.
std::optional<std::int64_t> stationMinutesLeft(const Station& station, std::int64_t wallNow);

// A brew or crop waits to be collected.
bool stationReady(const Station& station);

// The tooltip of a brew or crop of `characterId`'s under way or ready; none for anything else.
std::optional<StationProgress> stationProgress(const Station& station, std::string_view characterId,
                                               std::int64_t wallNow);

}  // namespace talmire::game
