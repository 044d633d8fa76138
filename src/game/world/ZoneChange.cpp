/*
 * Reads a zone-change message into a ZoneChange. The core members go through one ObjectReader, and
 * any error among them fails the whole message. Station lists, music and the transition are read
 * after that check, leniently, so bad data there is dropped instead of failing. Stations are
 * gathered list by list in kStationLists order, so change.stations ends up grouped by kind in that
 * order.
 */
#include "game/world/ZoneChange.h"

namespace talmire::game {
namespace {

struct StationList {
    const char* key;
    StationKind kind;
};

// The order of this table is the order of the kinds in change.stations; a new kind added here is
// appended after its list's predecessors.
constexpr StationList kStationLists[] = {
    {"FarmPlots", StationKind::FarmPlot},
    {"AlchemyStations", StationKind::Alchemy},
    {"SmeltingStations", StationKind::Smelting},
    {"SmithingStations", StationKind::Smithing},
    {"CookingStations", StationKind::Cooking},
};

// The match is exact and case-sensitive: "Portal", an empty text or any unknown word all give
// None.
TransitionType transitionFrom(const json& payload) {
    auto text = core::readStringField(payload, "transition_type", std::string());
    if (!text) return TransitionType::None;
    if (*text == "portal") return TransitionType::Portal;
    if (*text == "door") return TransitionType::Door;
    if (*text == "cave") return TransitionType::Cave;
    if (*text == "edge") return TransitionType::Edge;
    return TransitionType::None;
}

}  // namespace

ReadResult<ZoneChange> readZoneChange(const json& payload) {
    ObjectReader reader(payload, "ZoneChange");
    ZoneChange change;
    change.zone_id = reader.requireString("zone_id");
    change.zone_channel = reader.optionalInt("zone_channel", 0);
    change.x = reader.optionalPosition("x", 0.0);
    change.y = reader.optionalPosition("y", 0.0);
    change.zone_objects = reader.optionalArray("ZoneObjects", readZoneObject);
    change.zone_items = reader.optionalArray("ZoneItems", readZoneItem);
    change.characters = reader.optionalArray("Characters", readCharacter);
    change.new_spritesheets = optionalSpritesheetArray(reader, "newSpritesheets");
    // Only the reads above can fail the message; nothing read below this point returns an error.
    if (reader.hasError()) return std::unexpected(reader.error());

    for (const StationList& list : kStationLists) {
        // A null pointer means there is no usable list under that key, and that kind is skipped.
        const json* stations = reader.findOrDefault(list.key);
        if (stations == nullptr) continue;
        for (Station& station : readStationArray(*stations, list.kind)) change.stations.push_back(std::move(station));
    }

    const auto music = payload.find("music");
    if (music != payload.end()) {
        // An explicit null engages the outer optional with an empty inner one, so the zone has no
        // music. A playlist that fails to read leaves music unset, the same as if the member were
        // absent.
        if (music->is_null()) {
            change.music.emplace(std::nullopt);
        } else if (auto playlist = readMusicPlaylist(*music)) {
            change.music.emplace(std::move(*playlist));
        }
    }

    // A null member reads as the empty text (core's field reader would call it a wrong type).
    if (reader.find("transition_type") != nullptr) change.transition_type = transitionFrom(payload);
    return change;
}

}  // namespace talmire::game
