#pragma once

namespace talmire::audio {

// Where positional sounds are heard from, in world units. Inactive: no attenuation.
struct SoundListener {
    double x = 0;
    double y = 0;
    bool active = false;

    // 1 at the listener falling linearly to 0 at 800 units and beyond; 1 when inactive.
    float gainAt(double px, double py) const;
};

}  // namespace talmire::audio
