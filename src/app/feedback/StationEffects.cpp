/*
 * Spawns particle presets over busy crafting stations on each tick. Per-station state in m_states
 * is first pruned of stations that are gone or no longer busy. Each busy station then either
 * follows a table style, firing its two presets on their own intervals, or, for smithing, spawns
 * sparks and soot when the smith's swing step reaches the animation's middle. Interval timers
 * advance even when the point is off view, so nothing bursts all at once when it scrolls in.
 */
#include "app/feedback/StationEffects.h"

#include <algorithm>
#include <cmath>

#include "app/feedback/SpawnArea.h"

namespace talmire::app {

namespace {

// How far above a smithing station the strike burst appears, in world units.
constexpr double kStrikeLift = 14;

// Linear search of the style table; null for kinds the table lacks, such as smithing.
const StationEffectStyle* styleFor(game::StationKind kind) {
    for (const auto& style : kStationEffectStyles)
        if (style.kind == kind) return &style;
    return nullptr;
}

}  // namespace

int StationEffects::tick(const game::StationStore& stations, const render::WorldRect& view, std::int64_t now,
                         const SwingLookup& swing, game::ParticleSystem& particles) {
    // Pruning first means a station that becomes busy again starts with fresh state and fires both
    // presets at once.
    std::erase_if(m_states, [&](const auto& entry) {
        const game::StationTimer* timer = stations.findTimer(entry.first);
        return !timer || timer->busyUntil <= now;
    });

    int spawned = 0;
    for (const auto& [id, timer] : stations.timers()) {
        if (now >= timer.busyUntil) continue;
        const game::Station* station = stations.findStation(id);
        if (!station) continue;

        if (const StationEffectStyle* style = styleFor(station->kind)) {
            StationEffectState& state = m_states[id];
            const double x = station->x;
            const double y = station->y - style->lift;
            // A new state fires at once. With smelting's 340 ms interval, a primary at 1000 fires
            // again on the first tick at or after 1340. The time stored is the tick's, not the due
            // time, so late ticks push later spawns back.
            if (!state.primaryStarted || now - state.lastPrimary >= style->primaryEveryMs) {
                state.lastPrimary = now;
                state.primaryStarted = true;
                if (inSpawnArea(view, x, y)) {
                    particles.spawn(style->primaryPreset, x, y);
                    ++spawned;
                }
            }
            if (!state.secondaryStarted || now - state.lastSecondary >= style->secondaryEveryMs) {
                state.lastSecondary = now;
                state.secondaryStarted = true;
                if (inSpawnArea(view, x, y)) {
                    particles.spawn(style->secondaryPreset, x, y);
                    ++spawned;
                }
            }
        } else if (station->kind == game::StationKind::Smithing) {
            // No lookup, or a smith who is not swinging, gives no progress.
            const auto progress = swing ? swing(timer.actorId) : std::nullopt;
            if (!progress) {
                // Only a station with an effect state keeps one; a missing state knows no step.
                if (auto found = m_states.find(id); found != m_states.end()) found->second.stepKnown = false;
                continue;
            }
            StationEffectState& state = m_states[id];
            const std::int32_t o = progress->step;
            // The strike step is half the frame count rounded, at least 1: 8 frames give 4, and 5
            // frames give 3 (lround rounds 2.5 away from zero).
            const std::int32_t middle = std::max<std::int32_t>(1, std::lround(progress->frameCount * 0.5));
            const std::int32_t t = state.lastStep;
            // A strike needs a known previous step and a current step at or past the middle that
            // either wrapped back or was below the middle before. With middle 4: steps 3 then 4
            // strike, 4 then 5 do not, and 6 then 4 (a new swing) strike.
            if (state.stepKnown && o >= middle && (o < t || t < middle)) {
                const double y = station->y - kStrikeLift;
                if (inSpawnArea(view, station->x, y)) {
                    particles.spawn("craft_forge_spark", station->x, y);
                    particles.spawn("craft_forge_soot", station->x, y);
                    // The two presets of a strike count as one spawn.
                    ++spawned;
                }
            }
            state.lastStep = o;
            state.stepKnown = true;
        }
    }
    return spawned;
}

}  // namespace talmire::app
