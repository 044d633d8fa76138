#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "audio/TrackSource.h"

namespace talmire::assets {
class MusicCache;
}

namespace talmire::app {

// Hands the music director the zone tracks of the world scene's music cache. The cache is
// borrowed and must outlive this source; every call answers at once.
class CacheTrackSource final : public audio::TrackSource {
public:
    explicit CacheTrackSource(assets::MusicCache& cache) : m_cache(&cache) {}

    std::optional<std::filesystem::path> trackPath(const std::string& file) override;
    void setWanted(const std::vector<std::string>& files) override;
    void markBroken(const std::string& file) override;
    bool isFailed(const std::string& file) override;

private:
    assets::MusicCache* m_cache;
};

}  // namespace talmire::app
