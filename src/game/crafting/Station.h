#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "game/records/ObjectReader.h"
#include "game/sprites/Vec2.h"

namespace talmire::game {

enum class StationKind : std::int32_t { Smithing = 0, Smelting = 1, Cooking = 2, Alchemy = 3, FarmPlot = 4 };

// A crafting station or farm plot placed in a zone. The kind is not in the station's JSON: the
// message or list that carried it tells. Members a kind does not read keep their defaults.
struct Station {
    StationKind kind = StationKind::Smithing;
    std::string id;
    std::string character_id;  // the owner
    std::string zone_id;
    std::int64_t zone_channel = 0;
    double x = 0;
    double y = 0;
    std::string spritesheet_id;
    std::string image_filepath;
    bool is_fixed = false;
    std::string state;  // cooking fires
    std::optional<Vec2> interact_point;  // only when both interact_x and interact_y were sent
    std::string recipe_id;  // alchemy from here ...
    std::int64_t brew_stage = 0;
    std::string brewed_at;
    std::int64_t brew_time_minutes = 0;
    std::string recipe_name;
    std::string output_item_name;
    std::string output_image_filepath;  // ... to here
    std::string seed_item_id;  // farm plots from here ...
    std::int64_t growth_stage = 0;
    std::string seed_name;
    std::string crop_name;
    std::string planted_at;
    std::int64_t growth_time_minutes = 0;  // ... to here
};

ReadResult<Station> readStation(const json& value, StationKind kind);
// The readable stations of an array, in order; anything else gives none. Never fails.
std::vector<Station> readStationArray(const json& value, StationKind kind);
// The payload is the list itself, or an object whose "stations" holds it.
ReadResult<std::vector<Station>> readStationSnapshot(const json& payload, StationKind kind);
// The removed station's id.
ReadResult<std::string> readStationRemoved(const json& payload);

}  // namespace talmire::game
