// The World's world-state handler: the own character's id, music and playlists, zones and the
// world time, spritesheets, zone objects and zone items.

#include "game/world/World.h"
#include "game/world/WorldResultCodes.h"

#include <algorithm>
#include <string>
#include <unordered_map>
#include <vector>

namespace talmire::game {
namespace {

// Hands each update to `apply` with the first entry of `list` that has its id; updates whose id
// is in no entry are skipped. Returns whether any update found its entry. A long list met by many
// updates is looked up through an index of first positions, built once, so that the work grows
// with the list plus the updates, not with their product.
template <class Entry, class Update, class Apply>
bool applyUpdatesById(std::vector<Entry>& list, std::vector<Update>& updates, Apply apply) {
    // Above this many list-times-update pairs the hashed index is used: 100 entries with 40
    // updates (4000) stay linear, and 100 with 50 (5000) do not.
    constexpr std::size_t kLinearWork = 4096;
    bool changed = false;
    if (list.size() * updates.size() <= kLinearWork) {
        for (Update& update : updates) {
            const auto entry = std::ranges::find(list, update.id, &Entry::id);
            if (entry == list.end()) continue;
            apply(*entry, update);
            changed = true;
        }
        return changed;
    }
    // Keyed by copies: an update may replace its entry whole, ids and all.
    std::unordered_map<std::string, std::size_t> firstById;
    firstById.reserve(list.size());
    // try_emplace keeps the first position of a repeated id, which matches the entry the linear
    // find picks.
    for (std::size_t i = 0; i < list.size(); ++i) firstById.try_emplace(list[i].id, i);
    // Several updates with one id are all applied in order to the same entry, so the last one
    // wins.
    for (Update& update : updates) {
        const auto found = firstById.find(update.id);
        if (found == firstById.end()) continue;
        apply(list[found->second], update);
        changed = true;
    }
    return changed;
}

}  // namespace

ReadResult<ApplyCode> World::onWorldStateMyCharacter(const json& payload) {
    auto record = readMyCharacter(payload);
    if (!record) return std::unexpected(record.error());
    myCharacterId = std::move(record->character_id);
    currentZoneId = std::move(record->zone_id);
    // Every known character's isMe flag is recomputed against the new id, which also clears it on
    // any former self.
    for (auto& [id, character] : characters) character.isMe = id == myCharacterId;
    // Music held back while the zone was unknown is used only if it names the zone just learned,
    // and it is dropped either way.
    if (pendingMusic) {
        WorldStateMusic held = std::move(*pendingMusic);
        pendingMusic.reset();
        if (held.zone_id && *held.zone_id == currentZoneId) {
            zoneMusic = std::move(held.music);
            ++zoneMusicVersion;
        }
    }
    return kApplied;
}

ReadResult<ApplyCode> World::onSoundPlaylists(const json& payload) {
    soundPlaylists.apply(payload);
    return kApplied;
}

ReadResult<ApplyCode> World::onWorldStateMusic(const json& payload) {
    auto record = readWorldStateMusic(payload);
    if (!record) return std::unexpected(record.error());
    // Music that names no zone is ignored, so held music always carries a zone id.
    if (!record->zone_id) return kNothing;
    if (!currentZoneId.empty()) {
        if (*record->zone_id != currentZoneId) return kNothing;
        zoneMusic = std::move(record->music);
        ++zoneMusicVersion;
        return kApplied;
    }
    // With no current zone yet, the record is held until the own character's record arrives; a
    // later record replaces an earlier held one.
    pendingMusic = std::move(*record);
    return kApplied;
}

ReadResult<ApplyCode> World::onWorldStateZones(const json& payload) {
    auto list = readZoneList(payload);
    if (!list) return std::unexpected(list.error());
    // The zone list is replaced whole, not merged.
    zones = std::move(*list);
    return kApplied;
}

ReadResult<ApplyCode> World::onWorldStateWorldTime(const json& payload) {
    auto time = readWorldTime(payload);
    if (!time) return std::unexpected(time.error());
    worldTime = *time;
    return kApplied;
}

ReadResult<ApplyCode> World::onUpdateWorldStateArray(const json& payload) {
    auto record = readWorldStateArray(payload);
    if (!record) return std::unexpected(record.error());
    bool changed = false;
    if (record->world_time) {
        worldTime = record->world_time;
        changed = true;
    }
    // Zones in the update that match no known zone are not added; a matched zone is replaced
    // whole.
    if (applyUpdatesById(zones, record->zones, [](Zone& zone, Zone& update) { zone = std::move(update); }))
        changed = true;
    // Returns Nothing when the array carried no time and no zone matched.
    return byChange(changed);
}

ReadResult<ApplyCode> World::onSpritesheetRegistry(const json& payload) {
    auto sheets = readSpritesheetList(payload);
    if (!sheets) return std::unexpected(sheets.error());
    // New sheets are merged into the registry, and objects are marked changed after every merge.
    spritesheets.merge(*sheets);
    markObjectsChanged();
    return kApplied;
}

ReadResult<ApplyCode> World::onWorldStateZoneObjects(const json& payload) {
    auto list = readZoneObjectList(payload);
    if (!list) return std::unexpected(list.error());
    zoneObjects = std::move(*list);
    markObjectsChanged();
    return kApplied;
}

ReadResult<ApplyCode> World::onZoneObjectsUpdated(const json& payload) {
    auto updates = readZoneObjectUpdates(payload);
    if (!updates) return std::unexpected(updates.error());
    // Only the sheet id, the sheet, y and the y sort offset are copied; x and every other field
    // keep their values.
    const bool changed = applyUpdatesById(zoneObjects, *updates, [](ZoneObject& object, ZoneObjectUpdate& update) {
        object.spritesheet_id = std::move(update.spritesheet_id);
        object.spritesheet = std::move(update.spritesheet);
        object.y = update.y;
        object.y_sort_offset = update.y_sort_offset;
    });
    // Objects are marked changed only when some update matched.
    if (changed) markObjectsChanged();
    return byChange(changed);
}

ReadResult<ApplyCode> World::onWorldStateZoneItems(const json& payload) {
    auto list = readZoneItemList(payload);
    if (!list) return std::unexpected(list.error());
    zoneItems.assign(std::move(*list));
    return kApplied;
}

// Dispatches by exact result name; a name that no row holds returns none.
ApplyResult World::applyWorldState(std::string_view name, const json& payload) {
    static constexpr WorldResultRow kRows[] = {
        {"resultWorldState_MyCharacter", &World::onWorldStateMyCharacter},
        {"resultSoundPlaylists", &World::onSoundPlaylists},
        {"resultWorldState_Music", &World::onWorldStateMusic},
        {"resultWorldState_Zones", &World::onWorldStateZones},
        {"resultWorldState_WorldTime", &World::onWorldStateWorldTime},
        {"resultsUpdateWorldStateArray", &World::onUpdateWorldStateArray},
        {"resultSpritesheetRegistry", &World::onSpritesheetRegistry},
        {"resultWorldState_ZoneObjects", &World::onWorldStateZoneObjects},
        {"resultZoneObjectsUpdated", &World::onZoneObjectsUpdated},
        {"resultWorldState_ZoneItems", &World::onWorldStateZoneItems},
    };
    return applyByRow(*this, kRows, name, payload);
}

}  // namespace talmire::game
