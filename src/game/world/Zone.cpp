/*
 * Turns JSON into zones, zone objects, zone object updates and zone items through ObjectReader,
 * where required fields record a failure and optional ones fall back to defaults, and each
 * reader's finish yields either the record or that failure. List readers wrap the single readers
 * with readArray, and the two object readers share presentSpritesheet for their optional nested
 * sheet. Two small tests on a ZoneObject close the file: recognizing the market board and reading
 * a positive number from its direction text.
 */
#include "game/world/Zone.h"

#include <charconv>
#include <cmath>
#include <system_error>
#include <string_view>

namespace talmire::game {
namespace {

// An absent sheet yields none; a present but invalid one is noted on the reader under
// "spritesheet" and also yields none.
std::optional<Spritesheet> presentSpritesheet(ObjectReader& reader) {
    const json* member = reader.find("spritesheet");
    if (member == nullptr) return std::nullopt;
    auto sheet = readSpritesheet(*member);
    reader.noteError(sheet, "spritesheet");
    if (!sheet) return std::nullopt;
    return std::move(*sheet);
}

}  // namespace

ReadResult<Zone> readZone(const json& value) {
    ObjectReader reader(value, "zone");
    Zone zone;
    // Only the id is required; the other fields are optional, and the numbers default to 0.
    zone.id = reader.requireString("id");
    zone.name = reader.optionalString("name");
    zone.width = reader.optionalNumber("width", 0.0);
    zone.height = reader.optionalNumber("height", 0.0);
    zone.background_color = reader.optionalString("background_color");
    zone.weather_temperature = reader.optionalNumber("weather_temperature", 0.0);
    zone.weather_humidity = reader.optionalNumber("weather_humidity", 0.0);
    zone.weather_status = reader.optionalString("weather_status");
    zone.respawn_x = reader.optionalPosition("respawn_x", 0.0);
    zone.respawn_y = reader.optionalPosition("respawn_y", 0.0);
    zone.respawn_zone_id = reader.optionalString("respawn_zone_id");
    zone.lighting_mode = reader.optionalString("lighting_mode");
    zone.lighting_default_darkness = reader.optionalNumber("lighting_default_darkness", 0.0);
    zone.background_spritesheet_id = reader.optionalString("background_spritesheet_id");
    zone.ground_tilemap = reader.optionalString("ground_tilemap");
    return reader.finish(std::move(zone));
}

ReadResult<std::vector<Zone>> readZoneList(const json& payload) { return readArray(payload, "zones", readZone); }

ReadResult<ZoneObject> readZoneObject(const json& value) {
    ObjectReader reader(value, "zone object");
    ZoneObject object;
    object.id = reader.requireString("id");
    object.type = reader.optionalString("type");
    object.name = reader.optionalString("name");
    object.image_filepath = reader.optionalString("image_filepath");
    object.spritesheet_id = reader.optionalString("spritesheet_id");
    object.zone_id = reader.optionalString("zone_id");
    object.x = reader.optionalPosition("x", 0.0);
    object.y = reader.optionalPosition("y", 0.0);
    object.z = reader.optionalNumber("z", 0.0);
    object.direction = reader.optionalString("direction");
    // y_sort_offset is kept only when present, unlike the coordinates, which are defaulted.
    object.y_sort_offset = reader.presentNumber("y_sort_offset");
    object.is_template = reader.optionalBool("is_template");
    object.kit_source = reader.optionalString("kit_source");
    object.spritesheet = presentSpritesheet(reader);
    return reader.finish(std::move(object));
}

ReadResult<std::vector<ZoneObject>> readZoneObjectList(const json& payload) {
    return readArray(payload, "zone objects", readZoneObject);
}

ReadResult<std::vector<ZoneObjectUpdate>> readZoneObjectUpdates(const json& payload) {
    if (!payload.is_array()) return std::unexpected(std::string("zone object updates is not an array"));
    std::vector<ZoneObjectUpdate> updates;
    std::size_t index = 0;
    for (const json& element : payload) {
        ObjectReader reader(element, "zone object update");
        ZoneObjectUpdate update;
        update.id = reader.optionalString("id");
        // An id that is absent and an id that is empty both fail the element.
        if (update.id.empty()) reader.fail("missing 'id'");
        update.spritesheet_id = reader.optionalString("spritesheet_id");
        update.y = reader.optionalPosition("y", 0.0);
        update.y_sort_offset = reader.presentNumber("y_sort_offset");
        auto sheet = presentSpritesheet(reader);
        // Any failure, including the sheet's, ends the whole read with the element's index, e.g.
        // "zone object updates[1]: ".
        if (reader.hasError()) {
            return std::unexpected("zone object updates[" + std::to_string(index) + "]: " + reader.error());
        }
        // An element without a spritesheet is dropped silently, but it still counts toward the
        // index of later elements.
        if (sheet) {
            update.spritesheet = std::move(*sheet);
            updates.push_back(std::move(update));
        }
        ++index;
    }
    return updates;
}

ReadResult<ZoneItem> readZoneItem(const json& value) {
    ObjectReader reader(value, "zone item");
    ZoneItem item;
    item.id = reader.requireString("id");
    item.item_id = reader.optionalString("item_id");
    item.zone_id = reader.optionalString("zone_id");
    item.zone_channel = reader.optionalInt("zone_channel", 0);
    item.x = reader.optionalPosition("x", 0.0);
    item.y = reader.optionalPosition("y", 0.0);
    item.z = reader.optionalNumber("z", 0.0);
    item.forage_node_id = reader.optionalString("forage_node_id");
    item.mining_node_id = reader.optionalString("mining_node_id");
    item.spritesheet_id = reader.optionalString("spritesheet_id");
    // Errors in the nested item object are folded into the zone item's reader with an "item: "
    // prefix.
    if (const json* nested = reader.findOrDefault("item")) {
        ObjectReader itemReader(*nested, "item");
        item.image_filepath = itemReader.optionalString("image_filepath");
        if (itemReader.hasError()) reader.fail("item: " + itemReader.error());
    }
    return reader.finish(std::move(item));
}

ReadResult<std::vector<ZoneItem>> readZoneItemList(const json& payload) {
    return readArray(payload, "zone items", readZoneItem);
}

// Both the type and the name must match exactly.
bool isMarketBoard(const ZoneObject& object) { return object.type == "object" && object.name == "Market Board"; }

double parseTrimmedPositive(const ZoneObject& object) {
    constexpr std::string_view kBlanks = " \t\r\n";
    std::string_view text = object.direction;
    const std::size_t first = text.find_first_not_of(kBlanks);
    // Text that is empty or made only of blanks yields 0.
    if (first == std::string_view::npos) return 0;
    // Trims both ends: for " 2.5 " the first non-blank is at 1 and the last at 3, so three
    // characters remain.
    text = text.substr(first, text.find_last_not_of(kBlanks) - first + 1);
    // The readers' number rule: a plain decimal, no sign, hexadecimal form or infinity.
    double value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    // Any leftover text, any non-finite value or any value at or below 0 yields 0: "-3" parses but
    // fails the sign test, and "0x10" stops after the 0 and fails the end test.
    if (error != std::errc() || end != text.data() + text.size() || !std::isfinite(value) || value <= 0) return 0;
    return value;
}

}  // namespace talmire::game
