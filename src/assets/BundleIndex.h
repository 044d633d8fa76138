#pragma once

#include <cstdint>
#include <expected>
#include <filesystem>
#include <mutex>
#include <string>
#include <string_view>
#include <unordered_map>

#include "assets/ClientManifest.h"

namespace talmire::assets {

// The list of asset copies shipped with the client ("bundle-index.json" in their folder),
// read lazily, at most once. It confirms a shipped copy only when it is the file the
// session's client manifest describes. Lookups may come from several threads at once.
class BundleIndex {
public:
    struct File {
        std::string sha256;  // 64 lower-case hex digits
        std::int64_t size = 0;
    };

    struct Contents {
        std::string manifestVersion;
        std::unordered_map<std::string, File> files;  // by normalised asset path
    };

    explicit BundleIndex(std::filesystem::path dir);

    // The manifest's entry for `path` when the shipped copy is listed with the same size and
    // SHA-256, else null. The pointer points into `manifest`; copy what you need while you
    // hold it. The index file is read only once a path the manifest lists is asked for.
    const ClientManifest::File* shippedSha256(const ClientManifest& manifest, const std::string& path);

    // Never fails: a missing file gives empty contents; an unusable one empty contents and a
    // warning in the log.
    static Contents load(const std::filesystem::path& dir);
    // One bad entry makes the whole file unusable.
    static std::expected<Contents, std::string> parse(std::string_view text);

private:
    std::filesystem::path dir;
    std::once_flag loaded;
    Contents contents;
};

}  // namespace talmire::assets
