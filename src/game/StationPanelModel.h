#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "game/StationRows.h"

namespace talmire::core {
class Clock;
}

namespace talmire::game {

// What the station panel shows of the open crafting station or farm plot. Busy timers run on
// the game clock; brew and planting timestamps are compared with the wall clock (milliseconds
// since 1970).
class StationPanelModel {
public:
    StationPanelModel(const core::Clock& gameClock, const core::Clock& wallClock)
        : gameClock(gameClock), wallClock(wallClock) {}

    const core::Clock& gameClock;
    const core::Clock& wallClock;
    bool open = false;
    std::string stationId;
    // A StationKind value.
    int kind = 0;
    // The station belongs to another character.
    bool foreign = false;
    bool fixed = false;
    std::string ownerName;
    // One-line state of a foreign station.
    std::string statusLine;
    std::vector<RecipeRow> recipes;
    // Plots only.
    std::vector<SeedRow> seeds;
    // 0 idle or empty, 1 brewing, 2 seedling, 3 growing, 4 ready.
    int stage = 0;
    std::string title;
    std::string stateText;
    std::int64_t minutesLeft = 0;
    bool hasTimer = false;
    bool hasHammer = false;
    bool busy = false;
    // Recipe id (smithing to alchemy) or seed item id (farm plot).
    std::string selectedId;
    std::int64_t quantity = 1;
    // For smithing, smelting and cooking.
    std::array<std::optional<StationSelection>, 3> rememberedSelections;
    // Bumped whenever something shown changed.
    int changeCount = 0;
};

}  // namespace talmire::game
