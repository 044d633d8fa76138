#include "app/feedback/FeedbackDirector.h"

#include "audio/SoundSystem.h"

namespace talmire::app {

FeedbackDirector::FeedbackDirector(const core::Clock& clock)
    : clock(&clock), soundCues(clock), visualEffects(clock) {}

FeedbackDirector::~FeedbackDirector() = default;

void FeedbackDirector::stopSounds(audio::SoundSystem* sounds) {
    if (sounds != nullptr)
        for (const auto& [key, voice] : loopVoices) sounds->stopVoice(voice);
    loopVoices.clear();
}

}  // namespace talmire::app
