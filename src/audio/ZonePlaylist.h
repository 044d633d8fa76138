#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace talmire::audio {

struct PlaylistTrack {
    std::string id;
    std::string file;  // "audio/music/" + the track's file path
    float gainDb = 0;
};

// The music of a zone as the music director takes it.
struct ZonePlaylist {
    std::string playlistId;  // equal ids mean the same playlist
    bool shuffle = false;    // false: in order
    std::int64_t gapMinMs = 0;
    std::int64_t gapMaxMs = 0;
    std::int64_t fadeInMs = 0;   // cross-fade when a track starts
    std::int64_t fadeOutMs = 0;  // fade when the zone's music stops
    std::vector<PlaylistTrack> tracks;
};

}  // namespace talmire::audio
