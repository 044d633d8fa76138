#pragma once

#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "audio/AudioBackend.h"
#include "audio/AudioSettings.h"
#include "audio/MusicPlayer.h"
#include "audio/SoundCooldown.h"
#include "audio/SoundListener.h"
#include "core/Clock.h"

namespace talmire::audio {

// Given when a sound is loaded.
struct SoundOptions {
    float volume = 1.0f;    // the sound's own gain factor
    bool cooldown = false;  // start at most once per 50 ms
};

// One named sound.
struct SoundEntry {
    SoundOptions options;     // from the first load of the name
    int backendId = 0;        // 0 when the bytes do not decode
    std::vector<int> voices;  // play ids still playing at the last update, plus those started since
};

// A looping voice started with startLoopAt.
struct LoopVoice {
    std::string name;
    bool stopping = false;  // a fade-out was asked for
};

// Undecodable: the sound was loaded but its bytes could not be decoded.
enum class SoundState : int { Unknown = 0, Loaded = 1, Undecodable = 2 };

// How many voices of one sound may play at once: 3 for positional starts, 6 otherwise.
int maxVoicesPerSound(bool positional);

// The client's one entry point for sound effects: named sounds, flat or at a world position,
// once or looping, with cooldowns and voice limits; the master volume and mute; and the music
// player, which it forwards the music settings and the per-frame update to. Owns the backend.
// Main thread only.
class SoundSystem {
public:
    SoundSystem(std::unique_ptr<AudioBackend> backend, const core::Clock& clock);
    SoundSystem(const SoundSystem&) = delete;
    SoundSystem& operator=(const SoundSystem&) = delete;

    // Loads a name once; later loads of the same name are ignored.
    void loadSound(const std::string& name, std::string_view bytes, const SoundOptions& options);
    SoundState soundState(const std::string& name) const;

    bool play(const std::string& name);
    bool playAt(const std::string& name, double x, double y, float gain);
    // A looping positional voice; its play id, or 0.
    int startLoopAt(const std::string& name, double x, double y);
    void setVoicePosition(int voiceId, double x, double y);
    bool isPlaying(int voiceId);
    // Fades a looping voice out over 55 ms.
    void stopVoice(int voiceId);

    void update();

    void setVolume(float volume);
    void setMuted(bool muted);
    void setQuietInBackground(bool quiet);
    void setInBackground(bool inBackground);
    void applySettings(const AudioSettings& settings);
    AudioSettings currentSettings() const;
    // Saves the settings in force; a failure is logged.
    void saveSettings(const std::filesystem::path& path) const;

    // The sound loader's validator calls canDecode on it from worker threads.
    AudioBackend& audioBackend() const { return *backend; }

private:
    int startVoice(const std::string& name, std::optional<std::pair<double, double>> position, bool loop,
                   float gain);
    void applyMasterGain();

    std::unique_ptr<AudioBackend> backend;
    const core::Clock* clock;

public:
    MusicPlayer music;

private:
    SoundCooldown cooldown;
    std::unordered_map<std::string, SoundEntry> sounds;
    std::unordered_map<int, LoopVoice> voices;

public:
    SoundListener listener;     // written each frame by whoever follows the player's character
    bool windowHidden = false;  // written by the application: no new sound starts while set

private:
    bool quietInBackground = false;
    bool inBackground = false;
    float volume = 1.0f;
    bool muted = false;
};

}  // namespace talmire::audio
