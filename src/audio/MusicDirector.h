#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "audio/MusicPlayer.h"
#include "audio/TrackSource.h"
#include "audio/ZonePlaylist.h"
#include "core/Clock.h"

namespace talmire::audio {

// Decides what the music player plays: the login theme on the front-end screens, and in the
// world the current zone's playlist, in order or shuffled, with a random silent gap between
// tracks and cross-fades when the zone's music changes. Does nothing without real audio
// output. Main thread only; times are clock milliseconds.
class MusicDirector {
public:
    enum class State : int { Idle = 0, LoginTheme = 1, ZoneTrack = 2 };

    MusicDirector(MusicPlayer& player, std::mt19937 rng, const core::Clock& clock);

    void playLoginTheme(const std::filesystem::path& path);
    // The theme ends after its current pass and is not started again.
    void leaveLoginTheme();
    // Not owned; set null before the source goes away.
    void setTrackSource(TrackSource* source);
    // The zone's playlist, or nothing when the zone has no music.
    void setZonePlaylist(std::optional<ZonePlaylist> playlist);
    void update(std::int64_t now);

    State currentState() const { return state; }
    const std::optional<PlaylistTrack>& currentZoneTrack() const { return currentTrack; }

private:
    void startLoginTheme(std::int64_t fadeMs);
    bool startNextZoneTrack(std::int64_t now);
    std::vector<std::size_t> candidateOrder(std::int64_t now);
    void requestPlaylistTracks();
    void rememberPrevious(std::int64_t until);
    static std::optional<std::size_t> indexOf(const ZonePlaylist& playlist, const std::string& id);

    MusicPlayer& player;
    std::mt19937 rng;
    const core::Clock* clock;
    TrackSource* trackSource = nullptr;
    std::filesystem::path loginThemePath;
    bool loginThemeWanted = false;
    bool loginThemeAwaitsOutput = false;  // asked for while there was no output (a device still opening)
    std::optional<ZonePlaylist> playlist;
    State state = State::Idle;
    std::optional<PlaylistTrack> currentTrack;
    std::optional<PlaylistTrack> previousTrack;
    std::int64_t previousUntil = 0;
    bool startWhenReady = false;
    std::optional<std::int64_t> nextStartAt;
    std::int64_t retryAt = 0;
    std::size_t position = 0;
    std::string lastTrackId;
};

}  // namespace talmire::audio
