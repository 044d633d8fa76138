#pragma once

#include <cstdint>
#include <filesystem>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "assets/Sha256.h"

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
        std::string sha256;  // 64 lower-case hex digits; an entry without them is never kept

        bool operator==(const Entry&) const = default;
    };

    // Loads the index file at once. An empty cacheDir gives an index that never touches disk.
    AssetIndex(const std::filesystem::path& cacheDir, std::string originKey);

    std::optional<Entry> find(const std::string& path) const;
    // True when the entry of `path` has this SHA-256 and lists `token`: a cache hit, checked
    // without copying the entry.
    bool vouchesFor(const std::string& path, const Sha256Digest& sha256, const std::string& token) const;
    // Starts loading the part of the table that holds `path` into the CPU's cache, so that a
    // vouchesFor made after reading the file finds it there; after each batch of file data
    // the table has left the cache.
    void prefetch(std::string_view path) const;
    // Replaces the entry of `path`; an entry whose sha256 is not 64 lower-case hex digits
    // removes it instead.
    void put(const std::string& path, Entry entry);
    void remove(const std::string& path);

    // Writes the file when something changed since the last save. True when there was nothing
    // to write or the write succeeded; a failed write keeps the changes for the next save.
    bool save();

    const std::filesystem::path& file() const { return path; }

private:
    // An entry as it is kept: its digest as bytes, and the fields a cache hit reads first.
    struct Record {
        std::string path;
        Sha256Digest sha256;
        std::vector<std::string> tokens;
        std::string etag;
        std::string lastModified;
    };
    // A slot of the open-addressed table over `records`: the path's hash and the record's
    // position plus one (0: free). A hit reads one slot, one record and the path's bytes,
    // where a node-based map chases several cold nodes after each batch's file data.
    struct Slot {
        std::uint64_t hash = 0;
        std::uint32_t record = 0;
    };

    void load();
    // The slot holding `path`, or the free slot where it would go. entriesMutex held.
    std::size_t slotOf(std::string_view path, std::uint64_t hash) const;
    const Record* findLocked(std::string_view path) const;
    void putLocked(std::string path, Sha256Digest sha256, Entry&& entry);
    bool removeLocked(std::string_view path);
    void growLocked();

    std::filesystem::path path;
    mutable std::mutex entriesMutex;
    std::mutex saveMutex;  // always taken before entriesMutex
    std::vector<Record> records;  // in no order; the file sorts them
    std::vector<Slot> slots;      // a power of two in size, at most half of them taken
    bool dirty = false;
};

// Moves `token` to the end of the list, keeping the newest 8.
void addToken(std::vector<std::string>& tokens, std::string token);
bool hasToken(const AssetIndex::Entry& entry, const std::string& token);

// "scheme_host_port" of a base URL, with everything but letters, digits, "." and "_" replaced
// by "_": "HTTPS://LocalHost:8443/base" gives "https_localhost_8443".
std::string originKey(std::string_view baseUrl);

}  // namespace talmire::assets
