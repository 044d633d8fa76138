/*
 * Reads crafting stations and farm plots from JSON into Station records. The caller passes the
 * kind, since the station's JSON does not carry it, and the kind decides which extra groups of
 * fields are read (cooking state, alchemy brew data, farm plot growth data). readStationArray
 * keeps the readable entries of an array in order, and readStationSnapshot accepts either a bare
 * array or an object holding one under "stations".
 */
#include "game/crafting/Station.h"

namespace talmire::game {

ReadResult<Station> readStation(const json& value, StationKind kind) {
    ObjectReader reader(value, "station");
    Station station;
    station.kind = kind;
    station.id = reader.requireString("id");
    station.character_id = reader.optionalString("character_id");
    station.zone_id = reader.optionalString("zone_id");
    // Fields common to every kind; anything missing keeps the default given here.
    station.zone_channel = reader.optionalInt("zone_channel", 0);
    station.x = reader.optionalPosition("x", 0.0);
    station.y = reader.optionalPosition("y", 0.0);
    station.spritesheet_id = reader.optionalString("spritesheet_id");
    station.image_filepath = reader.optionalString("image_filepath");
    station.is_fixed = reader.optionalBool("is_fixed");
    if (kind == StationKind::Cooking) station.state = reader.optionalString("state");
    // Both coordinates must be present for interact_point to be set; stationInteractPoint falls
    // back to the station's own position otherwise.
    if (reader.find("interact_x") != nullptr && reader.find("interact_y") != nullptr) {
        const double x = reader.optionalPosition("interact_x", 0.0);
        const double y = reader.optionalPosition("interact_y", 0.0);
        station.interact_point = Vec2{x, y};
    } else {
        // A lone coordinate is still checked for its type.
        (void)reader.optionalPosition("interact_x", 0.0);
        (void)reader.optionalPosition("interact_y", 0.0);
    }
    // Brew fields are read only for alchemy, so other kinds never fail on a malformed brew field.
    if (kind == StationKind::Alchemy) {
        station.recipe_id = reader.optionalString("recipe_id");
        station.brew_stage = reader.optionalInt("brew_stage", 0);
        station.brewed_at = reader.optionalString("brewed_at");
        station.brew_time_minutes = reader.optionalInt("brew_time_minutes", 0);
        station.recipe_name = reader.optionalString("recipe_name");
        station.output_item_name = reader.optionalString("output_item_name");
        station.output_image_filepath = reader.optionalString("output_image_filepath");
    }
    // Growth fields are read only for farm plots, with a missing growth_stage giving 0.
    if (kind == StationKind::FarmPlot) {
        station.seed_item_id = reader.optionalString("seed_item_id");
        station.growth_stage = reader.optionalInt("growth_stage", 0);
        station.seed_name = reader.optionalString("seed_name");
        station.crop_name = reader.optionalString("crop_name");
        station.planted_at = reader.optionalString("planted_at");
        station.growth_time_minutes = reader.optionalInt("growth_time_minutes", 0);
    }
    return reader.finish(std::move(station));
}

std::vector<Station> readStationArray(const json& value, StationKind kind) {
    std::vector<Station> stations;
    if (!value.is_array()) return stations;
    // Reserves for every element, even though unreadable ones are later dropped.
    stations.reserve(value.size());
    for (const json& element : value) {
        auto station = readStation(element, kind);
        // An unreadable station is skipped and does not fail the array.
        if (station) stations.push_back(std::move(*station));
    }
    return stations;
}

ReadResult<std::vector<Station>> readStationSnapshot(const json& payload, StationKind kind) {
    // A bare array cannot fail: bad elements are only dropped.
    if (payload.is_array()) return readStationArray(payload, kind);
    ObjectReader reader(payload, "station snapshot");
    // An error the reader recorded when it was built is returned before any lookup.
    if (reader.hasError()) return std::unexpected(reader.error());
    const json* stations = reader.find("stations");
    // An object without "stations" is a valid empty snapshot, not an error.
    if (stations == nullptr) return std::vector<Station>{};
    // A present but non-array "stations" fails the whole snapshot.
    if (!stations->is_array()) return std::unexpected(std::string("'stations' is not an array"));
    return readStationArray(*stations, kind);
}

ReadResult<std::string> readStationRemoved(const json& payload) {
    ObjectReader reader(payload, "station removed");
    std::string id = reader.requireString("id");
    return reader.finish(std::move(id));
}

}  // namespace talmire::game
