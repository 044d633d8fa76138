#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "game/world/Character.h"
#include "game/records/ObjectReader.h"
#include "game/sprites/Spritesheet.h"
#include "game/crafting/Station.h"
#include "game/world/Zone.h"
#include "game/world/ZoneMusic.h"

namespace talmire::game {

// How the player entered the new zone.
enum class TransitionType : std::int32_t { None = 0, Portal = 1, Door = 2, Cave = 3, Edge = 4 };

// Everything a zone holds, sent when the player enters it.
struct ZoneChange {
    std::string zone_id;
    std::int64_t zone_channel = 0;
    double x = 0;  // where the own character stands in the new zone
    double y = 0;
    std::vector<ZoneObject> zone_objects;
    std::vector<ZoneItem> zone_items;
    std::vector<Character> characters;
    std::vector<Spritesheet> new_spritesheets;
    std::vector<Station> stations;  // farm plots, alchemy, smelting, smithing, then cooking
    // Absent: the message said nothing about music. Present but empty: the zone has none.
    std::optional<std::optional<MusicPlaylist>> music;
    TransitionType transition_type = TransitionType::None;
};

// Stations, music and the transition never fail the message; bad data there is dropped.
ReadResult<ZoneChange> readZoneChange(const json& payload);

}  // namespace talmire::game
