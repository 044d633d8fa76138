#pragma once

#include <string>

namespace talmire::app {

// A spell's hit phase began: the spell visuals emit it, the sound cues play its sound.
struct SpellHitEvent {
    std::string casterId;
    std::string abilityId;
    std::string targetId;
    double x = 0;
    double y = 0;
    std::string hitSound;  // a sound id; empty when the ability has none
};

// One sound for the feedback holder to play through the sound system.
struct QueuedSound {
    std::string sound;
    double x = 0;
    double y = 0;
    bool positional = false;
    std::string fallback;  // played instead when the sound system has not loaded `sound`
};

}  // namespace talmire::app
