#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>

#include "assets/ClientManifest.h"

namespace talmire::assets {

// One zone music track of the client manifest, as the music cache checks it.
struct MusicEntry {
    std::string sha256;  // 64 lower-case hex digits
    std::int64_t size = 0;

    bool operator==(const MusicEntry&) const = default;
};

// The manifest's files of type "music" by path, or none when the manifest's download address
// pattern is unusable: it must begin with "/" and contain "{sha256}" and "{path}".
std::optional<std::map<std::string, MusicEntry>> musicEntries(const ClientManifest& manifest);

// Whether the bytes are the track the entry describes (size and SHA-256).
bool entryMatches(const MusicEntry& entry, std::string_view bytes);

}  // namespace talmire::assets
