/*
 * Evaluates linear gain ramps in clock milliseconds, restarts them from their current level, and
 * converts decibels to gain.
 */
#include "audio/GainRamp.h"

#include <cmath>

namespace talmire::audio {

float GainRamp::valueAt(std::int64_t now) const {
    if (durationMs > 0 && now < startMs + durationMs) {
        if (now <= startMs) return from;
        return from + (to - from) * static_cast<float>(now - startMs) / static_cast<float>(durationMs);
    }
    return to;
}

GainRamp restartRamp(const GainRamp& old, float target, std::int64_t now, std::int64_t fullMs) {
    const float level = old.valueAt(now);
    // Example: from 0.2 towards 1.0 with fullMs 1500 lasts round(0.8 × 1500) = 1200 ms.
    const double duration = std::round(std::fabs(static_cast<double>(target) - level) * static_cast<double>(fullMs));
    return {level, target, now, static_cast<std::int64_t>(duration)};
}

// -20 dB gives 0.1.
float dbToGain(float db) { return std::pow(10.0f, db / 20.0f); }

}  // namespace talmire::audio
