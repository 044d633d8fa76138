#include "audio/SoundListener.h"

#include <algorithm>
#include <cmath>

namespace talmire::audio {

namespace {

constexpr double kHearingRange = 800.0;

}  // namespace

float SoundListener::gainAt(double px, double py) const {
    if (!active) return 1.0f;
    const double dx = px - x;
    const double dy = py - y;
    const double d2 = dx * dx + dy * dy;
    // Written so that a NaN distance (a non-finite position) is silent too.
    if (!(d2 <= kHearingRange * kHearingRange)) return 0.0f;
    return static_cast<float>(std::max(0.0, 1.0 - std::sqrt(d2) / kHearingRange));
}

}  // namespace talmire::audio
