/*
 * Follows one bar's fraction and, after a drop, a trail that starts at the old fraction, holds for
 * kHoldMs, then moves linearly to the current fraction and reaches it at kTrailMs. update feeds in
 * values and sample reads the trail at a given time. reset makes the next update start afresh.
 */
#include "game/hud/VitalBarTrail.h"

#include <algorithm>

#include "game/world/Character.h"

namespace talmire::game {

namespace {

constexpr std::int64_t kHoldMs = 150;
constexpr std::int64_t kTrailMs = 500;

}  // namespace

double VitalBarTrail::presentValue(std::int64_t age) const {
    if (age < kHoldMs) return trailFrom;
    // Example: trailFrom 0.8, fraction 0.5 and age 325 give t = 0.5, so the trail shows 0.65.
    const double t = static_cast<double>(age - kHoldMs) / static_cast<double>(kTrailMs - kHoldMs);
    return trailFrom + t * (fraction - trailFrom);
}

void VitalBarTrail::update(const Character& character, double value, double maxValue, std::int64_t now) {
    const double d = maxValue > 0 ? std::clamp(value / maxValue, 0.0, 1.0) : 0.0;
    if (set && character.id == characterId && maxValue == max) {
        const std::int64_t age = now - trailStartMs;
        if (d < fraction) {
            // A drop during a running trail restarts it from where the trail now shows, so it
            // never jumps.
            const double start = trailing && age < kTrailMs ? presentValue(age) : fraction;
            trailFrom = start;
            trailStartMs = now;
            trailing = true;
        } else if (d > fraction && trailing) {
            if (age >= kTrailMs) {
                trailing = false;
            } else {
                const double w = presentValue(age);
                if (d >= w) {
                    trailing = false;
                } else if (age > kHoldMs) {
                    trailFrom = w;
                    // Rebasing at the shown value and setting the start back by kHoldMs keeps the
                    // trail moving without a new hold.
                    trailStartMs = now - kHoldMs;
                }
            }
        }
        fraction = d;
        return;
    }
    set = true;
    characterId = character.id;
    max = maxValue;
    trailing = false;
    fraction = d;
}

VitalBarTrail::Sample VitalBarTrail::sample(std::int64_t now) const {
    if (!trailing) return {};
    const std::int64_t age = now - trailStartMs;
    if (age >= kTrailMs) return {};
    const double value = presentValue(age);
    if (!(value > fraction)) return {};
    return {true, value};
}

void VitalBarTrail::reset() {
    set = false;
    trailing = false;
}

}  // namespace talmire::game
