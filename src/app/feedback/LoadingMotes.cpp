/*
 * Spawns rising motes over loading markers inside the view's spawn area, at most one per marker
 * per interval. Each tick first forgets the last-mote times of markers no longer reported, so a
 * marker that comes back starts over. A marker qualifies after waiting 150 ms. Its first mote
 * comes at once, later ones every 110 ms, or every 350 ms with the faint preset once the marker
 * has failed.
 */
#include "app/feedback/LoadingMotes.h"

#include <algorithm>

#include "app/feedback/SpawnArea.h"

namespace talmire::app {

namespace {

constexpr std::int64_t kFirstMoteAfterMs = 150;
constexpr std::int64_t kMoteEveryMs = 110;
constexpr std::int64_t kFailedMoteEveryMs = 350;

}  // namespace

int LoadingMotes::tick(std::span<const render::LoadingMarker> markers, const render::WorldRect& view,
                       std::int64_t now, game::ParticleSystem& particles) {
    if (!m_lastMote.empty()) {
        std::erase_if(m_lastMote, [&](const auto& entry) {
            return std::none_of(markers.begin(), markers.end(),
                                [&](const render::LoadingMarker& m) { return m.id == entry.first; });
        });
    }
    int spawned = 0;
    for (const auto& marker : markers) {
        if (marker.waitedMs < kFirstMoteAfterMs || !inSpawnArea(view, marker.x, marker.sortY)) continue;
        auto [entry, created] = m_lastMote.try_emplace(marker.id, now);
        const std::int64_t every = marker.failed ? kFailedMoteEveryMs : kMoteEveryMs;
        if (!created && now - entry->second < every) continue;
        entry->second = now;
        particles.spawn(marker.failed ? "loading_mote_faint" : "loading_mote", marker.x, marker.sortY);
        ++spawned;
    }
    return spawned;
}

}  // namespace talmire::app
