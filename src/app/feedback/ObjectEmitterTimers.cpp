/*
 * Spawns particles from each zone object's spritesheet emitters, keeping one timer per object and
 * emitter index. Emitters with an empty name are skipped; the others fire on their first tick and
 * then once per interval.
 */
#include "app/feedback/ObjectEmitterTimers.h"

#include "app/feedback/SpawnArea.h"

namespace talmire::app {

int ObjectEmitterTimers::tick(const std::vector<game::ZoneObject>& objects, const render::WorldRect& view,
                              std::int64_t now, game::ParticleSystem& particles) {
    int spawned = 0;
    for (const auto& object : objects) {
        if (!object.spritesheet || object.spritesheet->particles.empty()) continue;
        const auto& emitters = object.spritesheet->particles;
        auto& timers = m_timers[object.id];
        // Timers only grow, so when an emitter list shrinks the extra timers stay unused.
        if (timers.size() < emitters.size()) timers.resize(emitters.size());
        // The preset lookup is keyed by the spritesheet id, or by the object id when the
        // spritesheet id is empty.
        const std::string& ownerKey = object.spritesheet->id.empty() ? object.id : object.spritesheet->id;
        for (std::size_t i = 0; i < emitters.size(); ++i) {
            const auto& emitter = emitters[i];
            if (emitter.emitter.empty()) continue;
            EmitterTimer& timer = timers[i];
            // The timer restarts before the view check, so an off-screen emitter keeps its rhythm
            // instead of firing the moment it enters view.
            if (timer.started && now - timer.last < emitter.interval_ms) continue;
            timer.last = now;
            timer.started = true;
            const double x = object.x + emitter.offset_x;
            const double y = object.y + emitter.offset_y;
            if (!inSpawnArea(view, x, y)) continue;
            if (const game::ParticlePreset* preset = particles.presetForEmitter(ownerKey, i, emitter)) {
                particles.spawnPreset(*preset, x, y);
                ++spawned;
            }
        }
    }
    return spawned;
}

}  // namespace talmire::app
