#pragma once

#include <cstdint>
#include <expected>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "core/JsonFields.h"

namespace talmire::game {

struct PlaylistSound {
    std::string id;
    std::string file_path;
};

struct SoundPlaylist {
    std::string id;
    std::string name;
    std::vector<PlaylistSound> sounds;  // in the order sent
};

// The server's sound playlists, and a copy on disk that tells the next session which version it
// already holds. A set is always taken whole.
class SoundPlaylists {
public:
    std::map<std::string, SoundPlaylist, std::less<>> playlists;
    std::optional<std::string> version;  // empty until a set was taken
    std::uint32_t changeCounter = 0;     // + 1 per set taken, from the server or the cache

    // Takes the set of a result payload (an object, or JSON text holding one) or of a parsed
    // cache file. False when nothing was taken: "unchanged", no version or no playlists array.
    bool apply(const core::json& payload);
    // Empties the set, then takes the file's set when it reads; an unreadable file is ignored.
    void loadCache(const std::filesystem::path& path);
    // Writes the set held (nothing without a version) through a temporary file and a rename, so
    // a crash while saving leaves the previous cache whole.
    std::expected<void, std::string> saveCache(const std::filesystem::path& path) const;
};

// Elements without an id, and sounds without an id or a file, are skipped.
std::map<std::string, SoundPlaylist, std::less<>> readPlaylists(const core::json& array);
// {"version": the version} or {"version": null}.
std::string soundPlaylistsPayload(const std::optional<std::string>& version);

}  // namespace talmire::game
