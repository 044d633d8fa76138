/*
 * Reads the own character, the calendar and the mixed world-state array out of JSON through
 * ObjectReader, where each reader's finish or error check decides between the record and the first
 * failure, and maps a month to its season name.
 */
#include "game/world/WorldState.h"

namespace talmire::game {

ReadResult<MyCharacter> readMyCharacter(const json& payload) {
    ObjectReader reader(payload, "MyCharacter");
    MyCharacter mine;
    mine.character_id = reader.requireString("character_id");
    mine.zone_id = reader.optionalString("zone_id");
    return reader.finish(std::move(mine));
}

ReadResult<WorldTime> readWorldTime(const json& value) {
    ObjectReader reader(value, "WorldTime");
    WorldTime time;
    time.hour = reader.optionalInt32("hour", 0);
    time.year = reader.optionalInt32("year", 0);
    time.month = reader.optionalInt32("month", 0);
    time.day = reader.optionalInt32("day", 0);
    return reader.finish(time);
}

ReadResult<WorldStateArray> readWorldStateArray(const json& payload) {
    if (!payload.is_array()) return std::unexpected(std::string("world state array is not an array"));
    WorldStateArray state;
    std::size_t index = 0;
    for (const json& element : payload) {
        // Each element's failure is prefixed with its position, e.g. "world state array[2]: ".
        const std::string prefix = "world state array[" + std::to_string(index) + "]: ";
        ObjectReader reader(element, "item");
        // An item with both keys is read as a time only, and a later WorldTime overwrites an
        // earlier one.
        if (const json* time = reader.find("WorldTime")) {
            auto read = readWorldTime(*time);
            if (!read) return std::unexpected(prefix + read.error());
            state.world_time = *read;
        } else if (const json* zone = reader.find("Zone")) {
            auto read = readZone(*zone);
            if (!read) return std::unexpected(prefix + read.error());
            state.zones.push_back(std::move(*read));
        }
        if (reader.hasError()) return std::unexpected(prefix + reader.error());
        ++index;
    }
    return state;
}

std::string seasonForMonth(std::int32_t month) {
    static const char* const kSeasons[] = {"spring", "summer", "autumn", "winter"};
    if (month < 1 || month > 12) return {};
    // Each season spans three months: month 5 gives (5 - 1) / 3 = 1, summer, and month 12 gives 3,
    // winter.
    return kSeasons[(month - 1) / 3];
}

}  // namespace talmire::game
