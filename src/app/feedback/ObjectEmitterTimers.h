#pragma once

#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

#include "game/particles/ParticleSystem.h"
#include "game/world/Zone.h"
#include "render/Camera.h"

namespace talmire::app {

struct EmitterTimer {
    std::int64_t last = 0;
    bool started = false;
};

// Runs the particle emitters of zone objects' own spritesheets (ambient fire, smoke, sparkles),
// each on its own interval. Timers of vanished objects stay until `clear`.
class ObjectEmitterTimers {
public:
    // Returns the number of emitters that spawned.
    int tick(const std::vector<game::ZoneObject>& objects, const render::WorldRect& view, std::int64_t now,
             game::ParticleSystem& particles);
    void clear() { m_timers.clear(); }

    const std::unordered_map<std::string, std::vector<EmitterTimer>>& timers() const { return m_timers; }

private:
    std::unordered_map<std::string, std::vector<EmitterTimer>> m_timers;  // by object id, by emitter index
};

}  // namespace talmire::app
