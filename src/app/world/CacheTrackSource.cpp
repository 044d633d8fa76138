/*
 * Implements the track-source interface by passing each call unchanged to the borrowed music
 * cache, so the music director reads and steers that cache through it.
 */
#include "app/world/CacheTrackSource.h"

#include "assets/MusicCache.h"

namespace talmire::app {

std::optional<std::filesystem::path> CacheTrackSource::trackPath(const std::string& file) {
    return m_cache->trackPath(file);
}

void CacheTrackSource::setWanted(const std::vector<std::string>& files) { m_cache->setWanted(files); }

void CacheTrackSource::markBroken(const std::string& file) { m_cache->markBroken(file); }

bool CacheTrackSource::isFailed(const std::string& file) { return m_cache->isFailed(file); }

}  // namespace talmire::app
