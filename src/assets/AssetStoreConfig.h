#pragma once

#include <filesystem>
#include <memory>
#include <string>

namespace talmire::core {
class Clock;
}
namespace talmire::net {
class HttpClient;
}

namespace talmire::assets {

class SessionManifest;

// The settings of one asset store.
struct AssetStoreConfig {
    std::filesystem::path overrideDir;  // files used as they are, before any other source; empty: none
    std::filesystem::path cacheDir;     // the local asset cache
    std::filesystem::path shippedDir;   // the copies shipped with the client
    std::string baseUrl;                // the web service
    std::string token;                  // the session's asset version
    std::shared_ptr<SessionManifest> sessionManifest;  // may be null
    std::shared_ptr<net::HttpClient> httpClient;       // null: the store makes one over the system CAs
    const core::Clock* clock = nullptr;                // not owned; null: a real clock
    bool startWorkers = true;
    int workers = 4;

    // TM_ASSET_DIR as the override folder, the per-user data folder's "assets" as the cache,
    // baseDir/"assets" as the shipped copies; no server, token or manifest.
    static AssetStoreConfig standard(const std::filesystem::path& baseDir);
};

}  // namespace talmire::assets
