#pragma once

#include <cstdint>
#include <expected>
#include <map>
#include <string>
#include <string_view>

namespace talmire::assets {

// The web service's list of asset files of one asset version. Never changed once parsed;
// shared read-only between threads as a pointer to const.
struct ClientManifest {
    struct File {
        std::string sha256;  // 64 lower-case hex digits
        std::int64_t size = 0;
        std::string type;  // "music" marks zone music tracks; other kinds are only kept
    };

    std::string version;
    std::string fileUrl;  // download address pattern
    std::map<std::string, File> files;  // by normalised asset path
};

// Fails only for a document that is not JSON, not an object, has no "files" array, or has a
// wrongly typed "version" or "file_url"; a defective file entry is dropped silently.
std::expected<ClientManifest, std::string> parseClientManifest(std::string_view text);

// The digest in lower case when it is exactly 64 hex digits, else empty.
std::string normalizeSha256(std::string_view text);

}  // namespace talmire::assets
