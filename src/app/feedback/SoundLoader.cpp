/*
 * Fetches sound files through the asset store and hands them to the sound system by name.
 * `request` records each name once and starts a byte request whose validator accepts only bytes
 * that look like audio and that the backend can decode. `syncWorldSounds` requests the ability,
 * playlist and crafting-station sounds whenever the matching change counters move, then calls
 * `handOver`. `handOver` drains finished requests under a per-call byte budget and drops a failed
 * request after at most one warning per path.
 */
#include "app/feedback/SoundLoader.h"

#include "assets/AssetStore.h"
#include "audio/AudioBackend.h"
#include "core/Log.h"
#include "game/world/World.h"

namespace talmire::app {

// Only the first bytes are inspected. In the last case that means a first byte of 0xFF with the
// top three bits of the second byte set, so any data starting with such a pair passes this check.
bool isAudioFile(std::string_view bytes) {
    if (bytes.size() >= 12 && bytes.substr(0, 4) == "RIFF" && bytes.substr(8, 4) == "WAVE") return true;
    if (bytes.size() >= 3 && bytes.substr(0, 3) == "ID3") return true;
    if (bytes.size() >= 4 && bytes.substr(0, 4) == "OggS") return true;
    return bytes.size() >= 2 && static_cast<unsigned char>(bytes[0]) == 0xFF &&
           (static_cast<unsigned char>(bytes[1]) & 0xE0) == 0xE0;
}

// The five pickup rows share one path but have distinct names, so each becomes its own request and
// its own pending entry.
SoundLoader::SoundLoader(assets::AssetStore& store, audio::SoundSystem& sound) : store(store), sound(sound) {
    for (const UiSoundSpec& row : uiSoundTable) request(row.name, row.path, {row.volume, row.cooldown});
}

void SoundLoader::request(const std::string& name, const std::string& path, const audio::SoundOptions& options) {
    // A name already requested returns here even with a different path or options, so the first
    // request for a name wins.
    if (!requested.insert(name).second) return;
    audio::AudioBackend* backend = &sound.audioBackend();
    auto handle = store.requestBytes(path, [backend](std::string_view bytes) {
        return isAudioFile(bytes) && backend->canDecode(bytes);
    });
    pending.push_back({name, options, std::move(handle)});
}

void SoundLoader::requestDefault(const std::string& name, const std::string& path) {
    if (name.empty() || path.empty()) return;
    request(name, path, {});
}

void SoundLoader::syncWorldSounds(const game::World& world) {
    const auto requestRef = [&](const std::optional<game::SoundRef>& ref) {
        if (ref && !ref->id.empty() && !ref->file_path.empty()) request(ref->id, ref->file_path, {});
    };
    // abilitiesSeen starts empty, so the first call always scans; after that, only a changed
    // abilitiesVersion triggers a rescan.
    if (!abilitiesSeen || *abilitiesSeen != world.abilitiesVersion) {
        abilitiesSeen = world.abilitiesVersion;
        for (const auto& [id, ability] : world.abilities) {
            requestRef(ability.spell_cast_sound);
            requestRef(ability.spell_shoot_sound);
            requestRef(ability.spell_hit_sound);
        }
    }
    // playlistsSeen starts at 0, so a counter that is still 0 on the first call scans nothing.
    const int playlistCounter = static_cast<int>(world.soundPlaylists.changeCounter);
    if (playlistCounter != playlistsSeen) {
        playlistsSeen = playlistCounter;
        for (const auto& [id, playlist] : world.soundPlaylists.playlists)
            for (const game::PlaylistSound& entry : playlist.sounds) request(entry.id, entry.file_path, {});
    }
    const std::size_t sheetCount = world.spritesheets.sheets().size();
    // Stations are also rescanned when the sheet count changes, because a station's craft sound is
    // read from its spritesheet, which the loop skips while it is not found.
    if (!stationsSeen || *stationsSeen != world.stations.changeCount() || sheetCount != spritesheetsSeen) {
        stationsSeen = world.stations.changeCount();
        spritesheetsSeen = sheetCount;
        for (const auto& [id, station] : world.stations.stations()) {
            const game::Spritesheet* sheet = world.spritesheets.find(station.spritesheet_id);
            if (sheet == nullptr || !sheet->craft_sound) continue;
            const game::LoopingSound& craft = *sheet->craft_sound;
            if (!craft.id.empty() && !craft.file_path.empty()) request(craft.id, craft.file_path, {});
        }
    }
    // Hand-over runs on every call, even when nothing new was requested, so files that finish
    // later still reach the sound system.
    handOver();
}

void SoundLoader::handOver() {
    // Example: with a 131072-byte budget and ready files of 100000, 50000 and 20000 bytes, the
    // first loads (31072 left), the second waits for a later call, and the third loads (11072
    // left). The first ready file always loads, however large.
    std::int64_t budget = kHandOverBudget;
    bool handedOver = false;
    std::erase_if(pending, [&](const PendingSound& entry) {
        const assets::AssetState state = entry.handle.state();
        if (state == assets::AssetState::Pending) return false;
        if (state == assets::AssetState::Ready) {
            const auto bytes = entry.handle.bytes();
            // A ready handle without bytes is dropped without loading or logging.
            if (!bytes) return true;
            const auto size = static_cast<std::int64_t>(bytes->size());
            if (handedOver && size > budget) return false;
            budget = std::max<std::int64_t>(0, budget - size);
            handedOver = true;
            sound.loadSound(entry.name, *bytes, entry.options);
            return true;
        }
        // Only the first failure of a path is logged; any state other than Pending or Ready is
        // removed either way.
        if (state == assets::AssetState::Failed && reported.insert(entry.handle.path()).second)
            core::log(core::kWarn, "audio: sound " + entry.name + " (" + entry.handle.path() +
                                       ") not loaded: " + entry.handle.error());
        return true;
    });
}

}  // namespace talmire::app
