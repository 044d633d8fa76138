#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <unordered_set>

#include "audio/AudioBackend.h"
#include "audio/GainRamp.h"
#include "core/Clock.h"

namespace talmire::audio {

// A music file the player has started.
struct PlayingTrack {
    int voiceId = 0;       // the backend's play id of the stream
    std::string name;      // "@login_theme", or the playlist track's id
    float gainDb = 0;      // the track's own loudness
    GainRamp fade;         // its fade-in or fade-out
    float lastGain = -1;   // gain last sent to the backend; -1 so the first real gain differs
};

enum class MusicStatus : int { Started = 0, CannotOpen = 1, CannotStart = 2 };

// Plays at most two music streams: the current track (fading in or playing) and the fading
// track (fading out). A track's gain is its fade x its loudness x the music volume (0 when
// muted), clamped to 0..1, x the quiet-in-background factor. The backend's master gain applies
// on top. Main thread only; times are clock milliseconds.
class MusicPlayer {
public:
    MusicPlayer(AudioBackend* backend, const core::Clock& clock);

    // 0 started or continued, 1 cannot open, 2 cannot start. Playing the current name again
    // only brings it back to full level; playing the fading name takes that track back.
    MusicStatus play(const std::filesystem::path& path, const std::string& name, float gainDb, std::int64_t fadeMs);
    void fadeOut(std::int64_t ms);
    void setLooping(bool loop);
    void setVolume(float volume);
    void setMuted(bool muted);
    // Ramps the music towards silence (quiet) or back over 500 ms for a full change.
    void setBackground(bool quiet);
    void update(std::int64_t now);

    const std::optional<PlayingTrack>& currentTrack() const { return current; }
    const std::optional<PlayingTrack>& fadingTrack() const { return fading; }
    float musicVolume() const { return volume; }
    bool isMuted() const { return muted; }
    AudioBackend& audioBackend() const { return *backend; }

    float trackGain(const PlayingTrack& track, std::int64_t now) const;

private:
    void applyGains(std::int64_t now);
    MusicStatus startStream(const std::filesystem::path& path, const std::string& name, float gainDb,
                    std::int64_t fadeMs, std::optional<PlayingTrack>& out);
    void dropFading();

    AudioBackend* backend;
    const core::Clock* clock;
    std::optional<PlayingTrack> current;
    std::optional<PlayingTrack> fading;
    float volume = 0.7f;
    bool muted = false;
    GainRamp background;
    float backgroundTarget = 0;
    std::unordered_set<std::string> unopenable;
    bool startFailureReported = false;
};

}  // namespace talmire::audio
