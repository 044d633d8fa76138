#pragma once

#include <atomic>
#include <expected>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "core/Files.h"

namespace talmire::assets {

// A folder that relative paths from outside are read under (the asset cache, the override
// folder, the shipped copies). Its own path is resolved once, when it is made, and the folder
// is held open, so that reading a file under it is one lookup that the kernel keeps beneath
// the folder (openat2 with RESOLVE_BENEATH). Where that lookup cannot decide (a link, an older
// kernel), the path is resolved in full, as resolveUnderRoot does. Safe to share between threads.
class RootFolder {
public:
    RootFolder() = default;  // no folder
    explicit RootFolder(const std::filesystem::path& folder);
    ~RootFolder();
    RootFolder(const RootFolder&) = delete;
    RootFolder& operator=(const RootFolder&) = delete;

    // False when made without a folder, or from an empty path.
    bool used() const { return isUsed; }
    // The folder with its links resolved, or why it could not be.
    const std::expected<std::filesystem::path, std::string>& path() const { return resolved; }

    // As resolveUnderRoot, with the folder's half done once.
    std::expected<std::filesystem::path, std::string> resolve(std::string_view relativePath) const;

    // The bytes of the regular file at `relativePath`; empty when there is none, when it is
    // not a regular file, when it lies outside the folder or cannot be read.
    // `eachBlock`, when set, sees the bytes block by block as they are read.
    std::optional<std::string> readRegularFile(std::string_view relativePath,
                                               const core::BlockSink& eachBlock = {}) const;
    // The same into `out`, replacing its bytes and keeping its capacity; false for empty.
    bool readRegularFileInto(std::string_view relativePath, core::ByteBuffer& out,
                             const core::BlockSink& eachBlock = {}) const;

private:
    int descriptor() const;
    // The file at `relativePath` opened for reading (not yet known to be a regular file), or -1.
    int openFile(std::string_view relativePath) const;

    bool isUsed = false;
    std::expected<std::filesystem::path, std::string> resolved = std::unexpected(std::string("no folder"));
    // Opened when first needed: the folder may not exist yet when the store starts.
    mutable std::atomic<int> openFolder{-1};
};

}  // namespace talmire::assets
