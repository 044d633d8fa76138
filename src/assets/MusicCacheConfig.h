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

// The settings of one music cache; the world scene takes them from its session's asset store.
struct MusicCacheConfig {
    std::filesystem::path cacheDir;    // downloaded tracks go to cacheDir/audio/music
    std::filesystem::path shippedDir;  // the copies shipped with the client; may be empty
    std::shared_ptr<SessionManifest> sessionManifest;  // may be null
    std::string baseUrl;                               // the web service, no trailing slash
    std::shared_ptr<net::HttpClient> httpClient;       // null: the cache makes one over the system CAs
    const core::Clock* clock = nullptr;                // not owned; null: a real clock
    bool startWorker = true;
};

}  // namespace talmire::assets
