/*
 * Builds the music cache's table of tracks from a client manifest and checks downloaded bytes
 * against one entry.
 */
#include "assets/MusicEntry.h"

#include "assets/Sha256.h"

namespace talmire::assets {

std::optional<std::map<std::string, MusicEntry>> musicEntries(const ClientManifest& manifest) {
    const std::string& pattern = manifest.fileUrl;
    // Example: "/files/{sha256}" is rejected for lacking "{path}"; a manifest with no music files
    // still gives an empty map, not none.
    if (pattern.empty() || pattern.front() != '/' || pattern.find("{sha256}") == std::string::npos ||
        pattern.find("{path}") == std::string::npos)
        return std::nullopt;
    std::map<std::string, MusicEntry> entries;
    for (const auto& [path, file] : manifest.files)
        if (file.type == "music") entries.emplace(path, MusicEntry{file.sha256, file.size});
    return entries;
}

bool entryMatches(const MusicEntry& entry, std::string_view bytes) {
    // The size is compared first, so bytes of the wrong length are rejected without hashing.
    return static_cast<std::int64_t>(bytes.size()) == entry.size && fileSha256(bytes) == entry.sha256;
}

}  // namespace talmire::assets
