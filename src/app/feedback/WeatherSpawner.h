#pragma once

#include <cstdint>
#include <string_view>

#include "game/particles/ParticlePreset.h"
#include "game/particles/ParticleSystem.h"
#include "render/Camera.h"

namespace talmire::app {

// Rain and snow over the view, from the current zone's weather status. Keeps its own copies of
// the weather presets and stretches their spawn areas to the view before each burst.
class WeatherSpawner {
public:
    WeatherSpawner();

    // Spawns the bursts due at now (milliseconds) and returns how many (0..2).
    int tick(std::string_view weatherStatus, const render::WorldRect& view, std::int64_t now,
             game::ParticleSystem& particles);
    void reset();

private:
    struct Timer {
        std::int64_t last = 0;
        bool started = false;
    };

    // Restarts the timer and answers true when interval milliseconds have passed since its start.
    static bool due(Timer& timer, std::int64_t now, std::int64_t interval);

    game::ParticlePreset m_rainDrop;
    game::ParticlePreset m_rainSplash;
    game::ParticlePreset m_snowFlake;
    game::ParticlePreset m_largeSnowFlake;
    Timer m_rain;
    Timer m_snow;
    Timer m_largeSnow;
};

}  // namespace talmire::app
