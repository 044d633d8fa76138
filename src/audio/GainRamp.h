#pragma once

#include <cstdint>

namespace talmire::audio {

// A linear ramp from `from` to `to`, starting at startMs and lasting durationMs (clock ms).
struct GainRamp {
    float from = 0;
    float to = 0;
    std::int64_t startMs = 0;
    std::int64_t durationMs = 0;

    float valueAt(std::int64_t now) const;
    std::int64_t endMs() const { return startMs + durationMs; }
};

// A new ramp from the old one's level at `now` towards `target`. A partial change takes the
// same part of `fullMs` (rounded to the nearest ms), so a half-way ramp finishes in half the time.
GainRamp restartRamp(const GainRamp& old, float target, std::int64_t now, std::int64_t fullMs);

// Decibels to a linear gain factor.
float dbToGain(float db);

}  // namespace talmire::audio
