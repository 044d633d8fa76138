/*
 * Maps sound names to backend sounds and starts voices through startVoice, which applies the
 * cooldown, hidden-window, decode, voice-limit and distance checks in that order. Looping
 * positional voices are also kept in a table, so their gain can follow a moving source and they
 * can be faded out. update prunes finished play ids from both tables and advances the music
 * player, so it should run each frame. Master volume and mute go to the backend's master gain; the
 * background quiet goes to the music player only.
 */
#include "audio/SoundSystem.h"

#include <algorithm>

#include "core/Log.h"

namespace talmire::audio {

namespace {

constexpr int kLoopFadeMs = 55;

}  // namespace

int maxVoicesPerSound(bool positional) { return positional ? 3 : 6; }

SoundSystem::SoundSystem(std::unique_ptr<AudioBackend> backend, const core::Clock& clock)
    : backend(std::move(backend)), clock(&clock), music(this->backend.get(), clock), cooldown(clock) {
    this->backend->setMasterGain(1.0f);
}

void SoundSystem::loadSound(const std::string& name, std::string_view bytes, const SoundOptions& options) {
    // The first load's options and decode result stick, so a name that failed to decode stays
    // undecodable.
    if (sounds.contains(name)) return;
    SoundEntry entry{options, backend->loadSound(bytes), {}};
    if (entry.backendId == 0) core::log(core::kWarn, "audio: cannot decode sound " + name);
    sounds.emplace(name, std::move(entry));
}

SoundState SoundSystem::soundState(const std::string& name) const {
    const auto it = sounds.find(name);
    if (it == sounds.end()) return SoundState::Unknown;
    return it->second.backendId == 0 ? SoundState::Undecodable : SoundState::Loaded;
}

int SoundSystem::startVoice(const std::string& name, std::optional<std::pair<double, double>> position, bool loop,
                            float gain) {
    const auto it = sounds.find(name);
    if (it == sounds.end()) return 0;
    SoundEntry& entry = it->second;
    // The cooldown window is taken even when a later check refuses the start.
    if (entry.options.cooldown && !cooldown.allow(name)) return 0;
    if (windowHidden) return 0;
    if (entry.backendId == 0) return 0;
    // The entry's voices are pruned only in update, so voices started since the last update count
    // toward the limit.
    if (static_cast<int>(entry.voices.size()) >= maxVoicesPerSound(position.has_value())) return 0;
    // Example: a positional sound 400 units away gets 0.5, times a caller gain of 0.8, gives 0.4
    // before the sound's own volume.
    float g = position ? listener.gainAt(position->first, position->second) : 1.0f;
    g *= gain;
    // Zero, negative and NaN gains all refuse the start.
    if (!(g > 0)) return 0;
    const int id = backend->playSound(entry.backendId, g * entry.options.volume, loop);
    if (id == 0) return 0;
    entry.voices.push_back(id);
    return id;
}

bool SoundSystem::play(const std::string& name) { return startVoice(name, std::nullopt, false, 1.0f) != 0; }

bool SoundSystem::playAt(const std::string& name, double x, double y, float gain) {
    return startVoice(name, std::pair{x, y}, false, gain) != 0;
}

int SoundSystem::startLoopAt(const std::string& name, double x, double y) {
    const int id = startVoice(name, std::pair{x, y}, true, 1.0f);
    // Only loops go into the voices table; one-shots are tracked only in their entry's list.
    if (id != 0) voices[id] = LoopVoice{name, false};
    return id;
}

void SoundSystem::setVoicePosition(int voiceId, double x, double y) {
    const auto it = voices.find(voiceId);
    if (it == voices.end() || it->second.stopping) return;
    const float g = listener.gainAt(x, y);
    // Out of hearing range the loop is faded out and marked stopping, not muted, so it does not
    // return when the source comes back.
    if (g > 0) {
        const auto sound = sounds.find(it->second.name);
        const float volume = sound == sounds.end() ? 1.0f : sound->second.options.volume;
        backend->setGain(voiceId, g * volume);
        return;
    }
    it->second.stopping = true;
    backend->fadeOut(voiceId, kLoopFadeMs);
}

bool SoundSystem::isPlaying(int voiceId) {
    const auto it = voices.find(voiceId);
    // A voice that is fading out counts as stopped even though the backend still plays it.
    return it != voices.end() && !it->second.stopping && backend->isPlaying(voiceId);
}

void SoundSystem::stopVoice(int voiceId) {
    const auto it = voices.find(voiceId);
    if (it == voices.end() || it->second.stopping) return;
    it->second.stopping = true;
    backend->fadeOut(voiceId, kLoopFadeMs);
}

void SoundSystem::update() {
    for (auto& [name, entry] : sounds)
        std::erase_if(entry.voices, [this](int id) { return !backend->isPlaying(id); });
    // Loops leave the table, whether stopping or not, once the backend reports them finished.
    std::erase_if(voices, [this](const auto& voice) { return !backend->isPlaying(voice.first); });
    music.update(clock->now());
}

void SoundSystem::applyMasterGain() { backend->setMasterGain(muted ? 0.0f : volume); }

void SoundSystem::setVolume(float v) {
    volume = v;
    applyMasterGain();
}

void SoundSystem::setMuted(bool m) {
    muted = m;
    applyMasterGain();
}

void SoundSystem::setInBackground(bool b) {
    inBackground = b;
    // Music quiets only when both flags are set; sound effects are not affected.
    music.setBackground(quietInBackground && b);
}

void SoundSystem::setQuietInBackground(bool q) {
    quietInBackground = q;
    music.setBackground(q && inBackground);
}

void SoundSystem::applySettings(const AudioSettings& s) {
    // Master volume and mute set the backend's master gain, which scales the music too.
    setVolume(s.volume);
    setMuted(s.muted);
    music.setVolume(s.musicVolume);
    music.setMuted(s.musicMuted);
    setQuietInBackground(s.quietInBackground);
}

AudioSettings SoundSystem::currentSettings() const {
    return {volume, muted, music.musicVolume(), music.isMuted(), quietInBackground};
}

void SoundSystem::saveSettings(const std::filesystem::path& path) const {
    if (auto saved = saveAudioSettings(path, currentSettings()); !saved)
        core::log(core::kWarn, "audio settings: " + saved.error());
}

}  // namespace talmire::audio
