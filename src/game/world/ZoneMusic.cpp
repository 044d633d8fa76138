/*
 * Reads music playlists and their tracks. Tracks are lenient: an unreadable track, or one without
 * an id or a file path, is dropped from the playlist instead of failing it. readWorldStateMusic
 * does fail when a music member is present but unreadable, and it prefixes the error with "music:
 * ".
 */
#include "game/world/ZoneMusic.h"

namespace talmire::game {

std::optional<MusicTrack> readMusicTrack(const json& value) {
    ObjectReader reader(value, "track");
    MusicTrack track;
    track.id = reader.optionalString("id");
    track.file_path = reader.optionalString("file_path");
    track.title = reader.optionalString("title");
    track.artist = reader.optionalString("artist");
    // Read only when the member is present, so a missing length stays absent instead of becoming
    // 0.
    if (reader.find("length_seconds") != nullptr) track.length_seconds = reader.optionalNumber("length_seconds", 0.0);
    track.volume_db = reader.optionalNumber("volume_db", 0.0);
    // Errors are checked after every read; a failing track yields nothing and no error text.
    if (reader.hasError() || track.id.empty() || track.file_path.empty()) return std::nullopt;
    return track;
}

ReadResult<MusicPlaylist> readMusicPlaylist(const json& value) {
    ObjectReader reader(value, "music");
    MusicPlaylist playlist;
    playlist.playlist_id = reader.optionalString("playlist_id");
    // Anything but the exact text "in_order" leaves shuffle on.
    playlist.shuffle = reader.optionalString("play_order") != "in_order";
    playlist.gap_min_ms = reader.optionalInt("gap_min_ms", 0);
    playlist.gap_max_ms = reader.optionalInt("gap_max_ms", 0);
    playlist.fade_in_ms = reader.optionalInt("fade_in_ms", 0);
    playlist.fade_out_ms = reader.optionalInt("fade_out_ms", 0);
    const json* tracks = reader.findOrDefault("tracks");
    // A tracks member that is not an array is ignored, which leaves the track list empty.
    if (tracks != nullptr && tracks->is_array()) {
        for (const json& element : *tracks) {
            if (auto track = readMusicTrack(element)) playlist.tracks.push_back(std::move(*track));
        }
    }
    // The result fails only on the playlist's own members; tracks dropped above never fail it.
    return reader.finish(std::move(playlist));
}

ReadResult<WorldStateMusic> readWorldStateMusic(const json& payload) {
    ObjectReader reader(payload, "WorldState_Music");
    WorldStateMusic state;
    std::string zone = reader.optionalString("zone_id");
    if (reader.hasError()) return std::unexpected(reader.error());
    // An empty zone_id is treated like a missing one and leaves zone_id absent.
    if (!zone.empty()) state.zone_id = std::move(zone);
    if (const json* music = reader.findOrDefault("music")) {
        auto playlist = readMusicPlaylist(*music);
        if (!playlist) return std::unexpected("music: " + playlist.error());
        state.music = std::move(*playlist);
    }
    return state;
}

}  // namespace talmire::game
