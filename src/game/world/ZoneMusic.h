#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "game/records/ObjectReader.h"

namespace talmire::game {

struct MusicTrack {
    std::string id;
    std::string file_path;
    std::string title;
    std::string artist;
    std::optional<double> length_seconds;  // absent, not 0, when not sent
    double volume_db = 0;
};

struct MusicPlaylist {
    std::string playlist_id;
    bool shuffle = true;  // false only for the play order "in_order"
    std::int64_t gap_min_ms = 0;  // the silence between tracks
    std::int64_t gap_max_ms = 0;
    std::int64_t fade_in_ms = 0;
    std::int64_t fade_out_ms = 0;
    std::vector<MusicTrack> tracks;
};

struct WorldStateMusic {
    std::optional<std::string> zone_id;
    std::optional<MusicPlaylist> music;
};

// A track with an id and a file; anything less (or unreadable) gives none, without an error.
std::optional<MusicTrack> readMusicTrack(const json& value);
ReadResult<MusicPlaylist> readMusicPlaylist(const json& value);
ReadResult<WorldStateMusic> readWorldStateMusic(const json& payload);

}  // namespace talmire::game
