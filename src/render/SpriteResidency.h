#pragma once

#include <cstdint>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "game/sprites/Spritesheet.h"
#include "render/Camera.h"

namespace talmire::game {
class World;
}

namespace talmire::render {

// Keeps mount art in memory only while a character that shows it is in or near the view:
// tracked images are refused to the drawers unless stamped this frame, and handed back for
// eviction after 30 seconds without a stamp.
class SpriteResidency {
public:
    static constexpr double kMargin = 512;
    static constexpr std::int64_t kIdleMs = 30000;

    // True for an untracked image; a tracked one only when stamped in the current pass.
    bool isWanted(const std::string& path) const;
    // Tracks and stamps for this frame; the paths to evict.
    std::vector<std::string> update(const game::World& world, const Camera& camera, std::int64_t now);

    bool isTracked(const std::string& path) const { return m_tracked.contains(path); }
    void stamp(const std::string& path);
    void stampSheet(const game::Spritesheet& sheet);

private:
    void track(const std::string& path, std::int64_t now);

    std::unordered_set<std::string> m_tracked;
    std::unordered_map<std::string, std::int64_t> m_lastUse;
    std::int64_t m_pass = 0;
};

}  // namespace talmire::render
