#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <random>
#include <string>
#include <string_view>
#include <vector>

#include "app/feedback/SpellHitEvent.h"

namespace talmire::game {
class World;
}

namespace talmire::app {

// The hoof sounds of walking riders, timed to the frames the world renderer shows: a trot
// sounds on frames 1 and 5, a gallop on frames 1, 2, 4 and 5 of every 8. Main thread only.
class MountFootfalls {
public:
    // Maps a character id to a frame number.
    using FrameSource = std::function<std::int32_t(std::string_view characterId)>;

    explicit MountFootfalls(std::mt19937& random) : m_random(random) {}

    // Once per rendered frame: the footfalls that fall on this frame, positional at the riders'
    // anchors. The trot source gives the step drawn (1 when none), the gallop source the mount
    // animation's frame drawn (0 when none).
    std::vector<QueuedSound> collect(const game::World& world, const FrameSource& trotFrame,
                                     const FrameSource& gallopFrame);

private:
    std::map<std::string, std::int32_t, std::less<>> m_trotFrames;
    std::map<std::string, std::int32_t, std::less<>> m_gallopFrames;
    std::mt19937& m_random;
};

}  // namespace talmire::app
