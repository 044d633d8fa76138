#pragma once

#include <filesystem>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace talmire::assets {

// The cache index of one web-service origin: per asset path, the SHA-256 of the cached file,
// the asset tokens that file is known to be right for, and its HTTP validators. All origins
// share the cached files; each keeps its own index file, "<cacheDir>/index/<originKey>.json".
// Safe to use from every worker of a store at once.
class AssetIndex {
public:
    struct Entry {
        std::vector<std::string> tokens;  // oldest first; at most 8 once addToken touched it
        std::string etag;
        std::string lastModified;
        std::string sha256;  // 64 lower-case hex digits; an entry without it is never kept

        bool operator==(const Entry&) const = default;
    };

    // Loads the index file at once. An empty cacheDir gives an index that never touches disk.
    AssetIndex(const std::filesystem::path& cacheDir, std::string originKey);

    std::optional<Entry> find(const std::string& path) const;
    // True when the entry of `path` has this SHA-256 and lists `token`: a cache hit, checked
    // without copying the entry.
    bool vouchesFor(const std::string& path, std::string_view sha256, const std::string& token) const;
    void put(const std::string& path, Entry entry);
    void remove(const std::string& path);

    // Writes the file when something changed since the last save. True when there was nothing
    // to write or the write succeeded; a failed write keeps the changes for the next save.
    bool save();

    const std::filesystem::path& file() const { return path; }

private:
    void load();

    std::filesystem::path path;
    mutable std::mutex entriesMutex;
    std::mutex saveMutex;  // always taken before entriesMutex
    // Hashed: a cache hit looks its path up here, and the file keeps its order by key anyway.
    std::unordered_map<std::string, Entry> entries;
    bool dirty = false;
};

// Moves `token` to the end of the list, keeping the newest 8.
void addToken(std::vector<std::string>& tokens, std::string token);
bool hasToken(const AssetIndex::Entry& entry, const std::string& token);

// "scheme_host_port" of a base URL, with everything but letters, digits, "." and "_" replaced
// by "_": "HTTPS://LocalHost:8443/base" gives "https_localhost_8443".
std::string originKey(std::string_view baseUrl);

}  // namespace talmire::assets
