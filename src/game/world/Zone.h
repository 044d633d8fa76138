#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "game/records/ObjectReader.h"
#include "game/sprites/Spritesheet.h"

namespace talmire::game {

// One map of the world.
struct Zone {
    std::string id;
    std::string name;
    double width = 0;  // world units
    double height = 0;
    std::string background_color;
    double weather_temperature = 0;
    double weather_humidity = 0;
    std::string weather_status;
    double respawn_x = 0;
    double respawn_y = 0;
    std::string respawn_zone_id;
    std::string lighting_mode;
    double lighting_default_darkness = 0;
    std::string background_spritesheet_id;
    std::string ground_tilemap;
};

// A thing placed in the current zone: a door, a decoration, a kit piece, the market board.
struct ZoneObject {
    std::string id;
    std::string type;
    std::string name;
    std::string image_filepath;
    std::string spritesheet_id;
    std::string zone_id;
    double x = 0;
    double y = 0;
    double z = 0;
    std::string direction;
    std::optional<double> y_sort_offset;  // absent, not 0, when the message leaves it out
    bool is_template = false;
    std::string kit_source;
    std::optional<Spritesheet> spritesheet;  // a definition the object carries itself
};

struct ZoneObjectUpdate {
    std::string id;
    std::string spritesheet_id;
    Spritesheet spritesheet;
    double y = 0;
    std::optional<double> y_sort_offset;
};

// An item on the ground, or a gathering node when it has a forage or mining node id.
struct ZoneItem {
    std::string id;
    std::string item_id;
    std::string zone_id;
    std::int64_t zone_channel = 0;
    double x = 0;
    double y = 0;
    double z = 0;
    std::string forage_node_id;
    std::string mining_node_id;
    std::string spritesheet_id;
    std::string image_filepath;
};

// The object the player opens the market from.
bool isMarketBoard(const ZoneObject& object);
// The object's `direction` text, trimmed of blanks, tabs, CR and LF, as a finite number above 0;
// else 0.
double parseTrimmedPositive(const ZoneObject& object);

ReadResult<Zone> readZone(const json& value);
ReadResult<std::vector<Zone>> readZoneList(const json& payload);
ReadResult<ZoneObject> readZoneObject(const json& value);
ReadResult<std::vector<ZoneObject>> readZoneObjectList(const json& payload);
// Only the updates that carry a spritesheet definition, in message order; every element is
// still read and can fail the list.
ReadResult<std::vector<ZoneObjectUpdate>> readZoneObjectUpdates(const json& payload);
ReadResult<ZoneItem> readZoneItem(const json& value);
ReadResult<std::vector<ZoneItem>> readZoneItemList(const json& payload);

}  // namespace talmire::game
