#pragma once

#include <cstdint>
#include <string>

namespace talmire::game {

struct Character;

// The loss segment of a health bar: after a loss the old value stays shown for 150 ms, then
// closes on the new value over 350 ms. Times are clock milliseconds.
struct VitalBarTrail {
    bool set = false;
    std::string characterId;
    double max = 0;        // the maximum the fraction was taken against
    double fraction = 0;   // the last value, 0..1
    bool trailing = false;
    double trailFrom = 0;  // the fraction the trail starts from
    std::int64_t trailStartMs = 0;

    struct Sample {
        bool active = false;
        double trailFraction = 0;
    };

    // A new value of the bar; another character or another maximum starts afresh.
    void update(const Character& character, double value, double max, std::int64_t now);
    Sample sample(std::int64_t now) const;
    void reset();

private:
    double presentValue(std::int64_t age) const;
};

}  // namespace talmire::game
