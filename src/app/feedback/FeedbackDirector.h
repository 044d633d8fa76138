#pragma once

#include <cstdint>
#include <map>

#include "app/feedback/SoundCues.h"
#include "app/feedback/VisualEffects.h"

namespace talmire::audio {
class SoundSystem;
}

namespace talmire::app {

// Owns the world's sound cues and visual effects and pumps what they decide into the sound
// system and the particles; keeps one looping voice per loop the cues want.
class FeedbackDirector {
public:
    explicit FeedbackDirector(const core::Clock& clock);
    ~FeedbackDirector();
    FeedbackDirector(const FeedbackDirector&) = delete;
    FeedbackDirector& operator=(const FeedbackDirector&) = delete;

    // Stops every looping voice started here (when there is a sound system) and forgets them.
    void stopSounds(audio::SoundSystem* sounds);

private:
    [[maybe_unused]] const core::Clock* clock;
    SoundCues soundCues;
    // Voice ids by the cues' loop id.
    std::map<std::int64_t, int> loopVoices;
    VisualEffects visualEffects;
    // The World's ability-definition change count when the particle presets were last built.
    [[maybe_unused]] std::int32_t lastAbilityCount = 0;
};

}  // namespace talmire::app
