/*
 * Spawns weather particle bursts over the view. tick picks rain or snow from the status string,
 * checks that kind's timer with due, stretches a private preset copy over the view and spawns it
 * at the view centre. Rain drives drop and splash from one timer. Snow runs small and large flakes
 * on separate timers, so one tick may yield two bursts. reset makes every timer fire on its next
 * tick.
 */
#include "app/feedback/WeatherSpawner.h"

namespace talmire::app {

namespace {

constexpr std::int64_t kRainEveryMs = 16;
constexpr std::int64_t kSnowEveryMs = 80;
constexpr std::int64_t kLargeSnowEveryMs = 500;

// A name that is not found gives a default-built preset instead of failing.
game::ParticlePreset copyOf(std::string_view name) {
    const game::ParticlePreset* preset = game::findParticlePreset(name);
    return preset ? *preset : game::ParticlePreset{};
}

}  // namespace

WeatherSpawner::WeatherSpawner()
    : m_rainDrop(copyOf("weather_rain_drop")),
      m_rainSplash(copyOf("weather_rain_splash")),
      m_snowFlake(copyOf("weather_snow_flake")),
      m_largeSnowFlake(copyOf("weather_snow_flake_large")) {}

// A timer that has not started fires at once. Otherwise it fires only once interval has passed,
// and last moves to now, not to last plus interval: with 80 ms and last at 1000, a tick at 1050 is
// refused and one at 1085 fires and sets last to 1085.
bool WeatherSpawner::due(Timer& timer, std::int64_t now, std::int64_t interval) {
    if (timer.started && now - timer.last < interval) return false;
    timer.last = now;
    timer.started = true;
    return true;
}

int WeatherSpawner::tick(std::string_view weatherStatus, const render::WorldRect& view, std::int64_t now,
                         game::ParticleSystem& particles) {
    const double cx = view.x + view.w / 2;
    const double cy = view.y + view.h / 2;
    if (weatherStatus == "raining") {
        if (!due(m_rain, now, kRainEveryMs)) return 0;
        m_rainDrop.areaWidth = view.w;
        m_rainDrop.areaHeight = view.h;
        particles.spawnPreset(m_rainDrop, cx, cy);
        m_rainSplash.areaWidth = view.w;
        m_rainSplash.areaHeight = 0;
        particles.spawnPreset(m_rainSplash, cx, cy + 0.4 * view.h);
        return 2;
    }
    if (weatherStatus == "snowing") {
        int bursts = 0;
        if (due(m_snow, now, kSnowEveryMs)) {
            // A width of 1.2 views also spawns flakes past both side edges.
            m_snowFlake.areaWidth = 1.2 * view.w;
            m_snowFlake.areaHeight = view.h;
            particles.spawnPreset(m_snowFlake, cx, cy);
            ++bursts;
        }
        if (due(m_largeSnow, now, kLargeSnowEveryMs)) {
            m_largeSnowFlake.areaWidth = 1.2 * view.w;
            m_largeSnowFlake.areaHeight = view.h;
            particles.spawnPreset(m_largeSnowFlake, cx, cy);
            ++bursts;
        }
        return bursts;
    }
    return 0;
}

void WeatherSpawner::reset() {
    m_rain.started = false;
    m_snow.started = false;
    m_largeSnow.started = false;
}

}  // namespace talmire::app
