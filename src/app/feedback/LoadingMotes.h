#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <unordered_map>

#include "game/particles/ParticleSystem.h"
#include "render/Camera.h"
#include "render/WorldRenderer.h"

namespace talmire::app {

// Golden motes rising over characters whose sprites are still loading (faint ones when the
// sprite cannot be loaded), from the world renderer's loading markers of the frame.
class LoadingMotes {
public:
    // Returns the number of motes spawned.
    int tick(std::span<const render::LoadingMarker> markers, const render::WorldRect& view, std::int64_t now,
             game::ParticleSystem& particles);
    void clear() { m_lastMote.clear(); }

    const std::unordered_map<std::string, std::int64_t>& lastMotes() const { return m_lastMote; }

private:
    std::unordered_map<std::string, std::int64_t> m_lastMote;  // by character id
};

}  // namespace talmire::app
