#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "app/feedback/SoundCues.h"
#include "app/feedback/VisualEffects.h"

namespace talmire::audio {
class SoundSystem;
}
namespace talmire::game {
class ChatLog;
class FloatingTexts;
class ParticleSystem;
}  // namespace talmire::game

namespace talmire::app {

class SoundLoader;

// Owns the world's sound cues and visual effects and pumps what they decide into the sound
// system and the particles; keeps one looping voice per loop the cues want, and turns the own
// character's status-effect events into floating texts and chat lines. Without a sound system
// or sound loader every sound step is skipped; the visuals and notices still run. Main thread only.
class FeedbackDirector {
public:
    explicit FeedbackDirector(const core::Clock& clock);
    ~FeedbackDirector();
    FeedbackDirector(const FeedbackDirector&) = delete;
    FeedbackDirector& operator=(const FeedbackDirector&) = delete;

    // The own character's cast was interrupted: its scheduled sounds and spell visuals go.
    void cancelCastEffects(const std::string& characterId);
    // Every server result, before the world model applies it; resultUseAbility comes to
    // onUseAbility instead.
    void onResult(const game::World& world, std::string_view name, const core::json& payload);
    // A resultUseAbility read once by whoever routes it, before the world model applies the same
    // record: the sound cues, then the spell visuals.
    void onUseAbility(const game::World& world, const game::UseAbilityResult& use);
    // Forgets what the components queued and remember (while out of the world). Playing loops
    // are stopped by the next update, which then wants none.
    void reset();
    // Once per scene update.
    void update(game::World& world, game::ParticleSystem& particles, game::FloatingTexts& texts,
                game::ChatLog& chat, audio::SoundSystem* sounds, SoundLoader* loader);
    // At the start of every render: visuals and one-shot sounds, so that what an update queued
    // plays without waiting for the next one.
    void renderUpdate(const game::World& world, game::ParticleSystem& particles, audio::SoundSystem* sounds,
                      SoundLoader* loader);
    // Stops every looping voice started here (when there is a sound system) and forgets them.
    void stopSounds(audio::SoundSystem* sounds);

    SoundCues& cues() { return soundCues; }
    const std::vector<EffectSprite>& spellVisuals() const { return visualEffects.sprites(); }
    // The looping voices by loop id.
    const std::map<std::int64_t, int>& loops() const { return loopVoices; }

private:
    void announceEffects(game::World& world, game::FloatingTexts& texts, game::ChatLog& chat);
    void updateVisuals(const game::World& world, game::ParticleSystem& particles);
    void syncLoops(audio::SoundSystem& sounds);
    void playQueued(audio::SoundSystem& sounds);

    const core::Clock* clock;
    SoundCues soundCues;
    // Voice ids by the cues' loop id.
    std::map<std::int64_t, int> loopVoices;
    VisualEffects visualEffects;
    // The World's ability-definition change count when the particle presets were last built.
    std::int32_t lastAbilityCount = 0;
};

}  // namespace talmire::app
