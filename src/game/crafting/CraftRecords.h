#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "game/records/ObjectReader.h"
#include "game/sprites/Spritesheet.h"

namespace talmire::game {

// The records of the crafting and gathering results. Each reader takes the payload as a JSON
// value (already through readPayloadJson) and gives the record or its first error.

// A smithing, smelting, cooking or harvesting job started.
struct CraftStart {
    std::string character_id;
    std::string station_id;
    std::int64_t duration = 0;  // ms
    std::string recipe_name;
    std::int64_t batch_current = 0;
    std::int64_t batch_total = 0;
};

struct CraftComplete {
    std::string station_id;
    std::string recipe_name;
    std::string output_name;
    std::int64_t quantity = 0;
    std::int64_t batch_remaining = 0;
    std::int64_t batch_total = 0;
};

struct CraftCancelled {
    std::string character_id;
    std::string action;
    std::string target_id;
};

struct CookingFireState {
    std::string id;
    std::string state;
    std::int64_t cooks = 0;
};

struct PlotUpdate {
    std::string id;
    std::int64_t growth_stage = 0;
};

struct MineStart {
    std::string character_id;
    std::string zone_item_id;
    std::int64_t duration = 0;  // ms
    std::optional<LoopingSound> harvest_sound;
};

ReadResult<CraftStart> readCraftStart(const json& payload);
ReadResult<CraftComplete> readCraftComplete(const json& payload);
ReadResult<CraftCancelled> readCraftCancelled(const json& payload);
ReadResult<CookingFireState> readCookingFireState(const json& payload);
ReadResult<PlotUpdate> readPlotUpdate(const json& payload);
ReadResult<std::vector<PlotUpdate>> readFarmPlotsUpdated(const json& payload);
ReadResult<MineStart> readMineStart(const json& payload);

}  // namespace talmire::game
