/*
 * Routes server results and ability uses to the sound cues and spell visuals, then drains what
 * they produced on each scene update. Status-effect notices become floating texts and chat lines,
 * particle requests become particles, and hit events become positional sounds. The cues' loops and
 * queued one-shots reach the sound system. update runs notices, visuals, loader sync, listener,
 * cue timing, loops and one-shots in that order, so sounds raised by this update's visuals play in
 * the same pass. renderUpdate repeats only the visuals and the one-shots. The loop-voice map is
 * the only sound state kept here.
 */
#include "app/feedback/FeedbackDirector.h"

#include <algorithm>
#include <optional>
#include <utility>

#include "app/feedback/SoundLoader.h"
#include "audio/SoundSystem.h"
#include "game/social/ChatLog.h"
#include "game/combat/EffectStore.h"
#include "game/hud/FloatingTexts.h"
#include "game/particles/ParticleSystem.h"
#include "game/world/World.h"

namespace talmire::app {

FeedbackDirector::FeedbackDirector(const core::Clock& clock)
    : clock(&clock), soundCues(clock), visualEffects(clock) {}

FeedbackDirector::~FeedbackDirector() = default;

void FeedbackDirector::cancelCastEffects(const std::string& characterId) {
    soundCues.cancelCaster(characterId);
    visualEffects.cancelCaster(characterId);
}

void FeedbackDirector::onResult(const game::World& world, std::string_view name, const core::json& payload) {
    soundCues.onResult(world, name, payload);
    visualEffects.onResult(world, name, payload);
}

void FeedbackDirector::onUseAbility(const game::World& world, const game::UseAbilityResult& use) {
    soundCues.onUseAbility(world, use);
    visualEffects.onUseAbility(world, use);
}

void FeedbackDirector::reset() {
    // Loop voices are not touched here; because the cues' cast loops are cleared, the next
    // syncLoops finds nothing wanted and stops every voice it holds.
    soundCues.resetForZone();
    visualEffects.clear();
}

void FeedbackDirector::update(game::World& world, game::ParticleSystem& particles, game::FloatingTexts& texts,
                              game::ChatLog& chat, audio::SoundSystem* sounds, SoundLoader* loader) {
    // Notices and visuals run even without audio. The visuals come before the sound steps because
    // their hit events queue sounds that playQueued below sends out.
    announceEffects(world, texts, chat);
    updateVisuals(world, particles);
    if (sounds == nullptr || loader == nullptr) return;
    // The loader syncs against the world before the cues advance and anything in this update is
    // played.
    loader->syncWorldSounds(world);
    if (const game::Character* own = world.myCharacter()) {
        // The listener follows the own character; with none it is marked inactive rather than left
        // at its last position.
        sounds->listener = {own->x, own->y, true};
    } else {
        sounds->listener.active = false;
    }
    // Advances cast, craft and harvest loops and moves due cues into the queue, which syncLoops
    // and playQueued then consume in that order.
    soundCues.update(world);
    syncLoops(*sounds);
    playQueued(*sounds);
}

void FeedbackDirector::renderUpdate(const game::World& world, game::ParticleSystem& particles,
                                    audio::SoundSystem* sounds, SoundLoader* loader) {
    // No cue timing or loop sync here, so loops change only once per update; only what is already
    // queued, including hit sounds from these visuals, is played.
    updateVisuals(world, particles);
    if (sounds != nullptr && loader != nullptr) playQueued(*sounds);
}

void FeedbackDirector::stopSounds(audio::SoundSystem* sounds) {
    if (sounds != nullptr)
        for (const auto& [key, voice] : loopVoices) sounds->stopVoice(voice);
    // The map is forgotten even without a sound system, so a later syncLoops starts fresh voices
    // for any loop still wanted.
    loopVoices.clear();
}

// The world queues only the own character's effect events; all of one update share one point
// and time, so their texts stack.
void FeedbackDirector::announceEffects(game::World& world, game::FloatingTexts& texts, game::ChatLog& chat) {
    // With no notices, the update skips reading the clock and looking up the own character.
    if (world.effectNotices.empty()) return;
    // Taking the queue by exchange leaves it empty, so each notice is announced once.
    const std::vector<game::EffectNotice> notices = std::exchange(world.effectNotices, {});
    const std::int64_t now = clock->now();
    std::optional<game::Vec2> anchor;
    // Without an own character there is no anchor: floating texts are skipped, but chat lines are
    // still posted.
    if (const game::Character* own = world.myCharacter()) anchor = world.characterAnchor(*own);
    for (const game::EffectNotice& notice : notices) {
        const game::StatusEffect& effect = notice.effect;
        // Kind 0 shows the applied text only for a new effect, yet posts its chat message every
        // time that message is non-empty; any other kind shows only the worn-off text.
        if (notice.kind == 0) {
            if (notice.isNew && anchor) game::effectAppliedText(texts, effect.display_name, effect.is_buff, *anchor, now);
            std::string message = game::effectMessage(effect);
            if (!message.empty()) chat.addHighlightedSystemLine(std::move(message));
        } else if (anchor) {
            game::effectWoreOffText(texts, effect.display_name, *anchor, now);
        }
    }
}

void FeedbackDirector::updateVisuals(const game::World& world, game::ParticleSystem& particles) {
    // Presets are rebuilt only when the world's ability version differs from the one last seen,
    // not on every update.
    if (world.abilitiesVersion != lastAbilityCount) {
        lastAbilityCount = world.abilitiesVersion;
        registerAbilityParticlePresets(world, particles);
    }
    visualEffects.update(world);
    // Both lists are taken, so each request spawns once and each hit event sounds once.
    for (const ParticleRequest& request : visualEffects.takeParticleRequests())
        particles.spawn(request.preset, request.x, request.y);
    // Hit events become positional sounds in the cue queue; playQueued later in update or
    // renderUpdate sends them.
    for (const SpellHitEvent& event : visualEffects.takeHitEvents()) soundCues.playHitEvent(event);
}

void FeedbackDirector::syncLoops(audio::SoundSystem& sounds) {
    const std::vector<ActiveLoop> wanted = soundCues.activeLoops();
    // When nothing is wanted and nothing is playing, the map walk is skipped.
    if (wanted.empty() && loopVoices.empty()) return;
    // First stops and drops voices whose loop id the cues no longer report, for example a cast
    // loop removed after its cast ended.
    std::erase_if(loopVoices, [&](const auto& entry) {
        const bool stillWanted =
            std::ranges::any_of(wanted, [&](const ActiveLoop& loop) { return loop.loopId == entry.first; });
        if (!stillWanted) sounds.stopVoice(entry.second);
        return !stillWanted;
    });
    for (const ActiveLoop& loop : wanted) {
        const auto it = loopVoices.find(loop.loopId);
        // A voice that is still playing only follows its loop's new position; a finished voice is
        // forgotten and a new one is started in its place.
        if (it != loopVoices.end() && sounds.isPlaying(it->second)) {
            sounds.setVoicePosition(it->second, loop.x, loop.y);
            continue;
        }
        if (it != loopVoices.end()) loopVoices.erase(it);
        const int voice = sounds.startLoopAt(loop.sound, loop.x, loop.y);
        // A zero voice id is not stored, so the start is tried again on the next update.
        if (voice != 0) loopVoices[loop.loopId] = voice;
    }
}

void FeedbackDirector::playQueued(audio::SoundSystem& sounds) {
    for (const QueuedSound& sound : soundCues.takeQueued()) {
        // The fallback is used only when one is given and the main sound is not in the Loaded
        // state. For example, a repeat-melee weapon hit carrying an ability-sound fallback plays
        // the ability sound instead.
        const bool useFallback =
            !sound.fallback.empty() && sounds.soundState(sound.sound) != audio::SoundState::Loaded;
        const std::string& name = useFallback ? sound.fallback : sound.sound;
        if (sound.positional) {
            sounds.playAt(name, sound.x, sound.y, 1.0f);
        } else {
            sounds.play(name);
        }
    }
}

}  // namespace talmire::app
