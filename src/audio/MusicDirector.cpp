/*
 * Decides which music plays: a looping login theme, a zone playlist in order or shuffled with
 * random gaps, or nothing. update must be called regularly with the clock. It notices when the
 * player's track has ended, schedules the next start, and starts tracks the track source reports
 * ready. A track being faded out is remembered for a while, so a quick return to its playlist
 * resumes it first.
 */
#include "audio/MusicDirector.h"

#include <algorithm>
#include <limits>
#include <utility>

namespace talmire::audio {

namespace {

constexpr std::int64_t kLoginThemeFadeMs = 1500;
constexpr std::int64_t kDefaultFadeOutMs = 1500;
constexpr std::int64_t kRetryDelayMs = 1000;
const std::string kLoginThemeName = "@login_theme";

// Playlist times come from the server; a hostile value must not overflow the clock arithmetic.
std::int64_t later(std::int64_t now, std::int64_t delay) {
    if (delay > 0 && now > std::numeric_limits<std::int64_t>::max() - delay)
        return std::numeric_limits<std::int64_t>::max();
    if (delay < 0 && now < std::numeric_limits<std::int64_t>::min() - delay)
        return std::numeric_limits<std::int64_t>::min();
    return now + delay;
}

}  // namespace

MusicDirector::MusicDirector(MusicPlayer& player, std::mt19937 rng, const core::Clock& clock)
    : player(player), rng(std::move(rng)), clock(&clock) {}

void MusicDirector::startLoginTheme(std::int64_t fadeMs) {
    // Without output the theme is deferred; update starts it once available() turns true.
    if (!player.audioBackend().available()) {
        loginThemeAwaitsOutput = true;
        return;
    }
    // A zone track being left is remembered until the fade ends, so a quick return resumes it.
    if (state == State::ZoneTrack) rememberPrevious(later(clock->now(), kLoginThemeFadeMs));
    currentTrack.reset();
    if (player.play(loginThemePath, kLoginThemeName, 0.0f, fadeMs) == MusicStatus::Started) {
        player.setLooping(true);
        state = State::LoginTheme;
        return;
    }
    // If the theme cannot play, the wish is dropped and whatever still sounds fades, leaving the
    // director idle.
    loginThemeWanted = false;
    player.fadeOut(kLoginThemeFadeMs);
    state = State::Idle;
}

void MusicDirector::playLoginTheme(const std::filesystem::path& path) {
    loginThemePath = path;
    loginThemeWanted = true;
    playlist.reset();
    startWhenReady = false;
    nextStartAt.reset();
    startLoginTheme(kLoginThemeFadeMs);
}

void MusicDirector::leaveLoginTheme() {
    loginThemeWanted = false;
    loginThemeAwaitsOutput = false;
    // Looping off lets the theme end. update then finds no track and, with the wish cleared,
    // leaves it idle.
    if (state == State::LoginTheme) player.setLooping(false);
}

void MusicDirector::setTrackSource(TrackSource* source) {
    trackSource = source;
    requestPlaylistTracks();
}

void MusicDirector::setZonePlaylist(std::optional<ZonePlaylist> p) {
    const std::int64_t now = clock->now();
    loginThemeAwaitsOutput = false;
    if (!p) {
        const std::int64_t fade = playlist ? playlist->fadeOutMs : kDefaultFadeOutMs;
        if (state == State::ZoneTrack) rememberPrevious(later(now, fade));
        player.fadeOut(fade);
        playlist.reset();
        state = State::Idle;
        currentTrack.reset();
        startWhenReady = false;
        nextStartAt.reset();
        return;
    }
    const bool same = playlist && playlist->playlistId == p->playlistId;
    std::optional<std::size_t> found;
    // If the playing track is also in the new list, play continues after it there instead of
    // restarting.
    if (state == State::ZoneTrack && currentTrack) found = indexOf(*p, currentTrack->id);
    if (found) {
        startWhenReady = false;
        position = *found + 1;
    } else if (!same) {
        startWhenReady = true;
        nextStartAt.reset();
        position = 0;
    }
    playlist = std::move(p);
    // Keeps position inside a shorter list: position 5 in a 3-track list becomes 2.
    if (!playlist->tracks.empty()) position %= playlist->tracks.size();
    requestPlaylistTracks();
}

void MusicDirector::requestPlaylistTracks() {
    if (trackSource == nullptr || !playlist) return;
    const std::size_t n = playlist->tracks.size();
    std::vector<std::string> files;
    files.reserve(n);
    // Files are requested in play order from position, so the next track comes first: position 2
    // of 4 gives 2, 3, 0, 1.
    for (std::size_t i = 0; i < n; ++i) files.push_back(playlist->tracks[(position + i) % n].file);
    trackSource->setWanted(files);
}

void MusicDirector::rememberPrevious(std::int64_t until) {
    previousTrack = currentTrack;
    previousUntil = until;
}

std::optional<std::size_t> MusicDirector::indexOf(const ZonePlaylist& list, const std::string& id) {
    for (std::size_t i = 0; i < list.tracks.size(); ++i)
        if (list.tracks[i].id == id) return i;
    return std::nullopt;
}

std::vector<std::size_t> MusicDirector::candidateOrder(std::int64_t now) {
    const auto& tracks = playlist->tracks;
    const std::size_t n = tracks.size();
    std::vector<bool> ready(n);
    for (std::size_t i = 0; i < n; ++i) ready[i] = trackSource->trackPath(tracks[i].file).has_value();

    std::vector<std::size_t> order;
    std::optional<std::size_t> resumed;
    // Resuming applies only to a fresh start before previousUntil. The resumed index is skipped
    // below so it is not listed twice.
    if (startWhenReady && previousTrack && now < previousUntil) {
        resumed = indexOf(*playlist, previousTrack->id);
        if (resumed && ready[*resumed]) order.push_back(*resumed);
    }

    if (playlist->shuffle) {
        std::size_t usable = 0;
        for (const auto& track : tracks)
            if (!trackSource->isFailed(track.file)) ++usable;
        std::vector<std::size_t> pool;
        for (std::size_t i = 0; i < n; ++i) {
            if (!ready[i] || i == resumed) continue;
            if (usable > 1 && tracks[i].id == lastTrackId) continue;
            pool.push_back(i);
        }
        for (std::size_t i = pool.size(); i > 1; --i) {
            std::uniform_int_distribution<std::size_t> pick(0, i - 1);
            std::swap(pool[i - 1], pool[pick(rng)]);
        }
        order.insert(order.end(), pool.begin(), pool.end());
    } else {
        for (std::size_t k = 0; k < n; ++k) {
            const std::size_t i = (position + k) % n;
            if (ready[i] && i != resumed) order.push_back(i);
        }
    }
    return order;
}

bool MusicDirector::startNextZoneTrack(std::int64_t now) {
    for (const std::size_t index : candidateOrder(now)) {
        const PlaylistTrack track = playlist->tracks[index];
        const auto path = trackSource->trackPath(track.file);
        if (!path) continue;
        const MusicStatus status = player.play(*path, track.id, track.gainDb, playlist->fadeInMs);
        // CannotStart points at the device, not the file: stop here and try the list again after 1
        // s.
        if (status == MusicStatus::CannotStart) {
            retryAt = later(now, kRetryDelayMs);
            return false;
        }
        if (status == MusicStatus::CannotOpen) {
            trackSource->markBroken(track.file);
            continue;
        }
        if (state == State::ZoneTrack && currentTrack) rememberPrevious(later(now, playlist->fadeInMs));
        currentTrack = track;
        state = State::ZoneTrack;
        position = (index + 1) % playlist->tracks.size();
        return true;
    }
    return false;
}

void MusicDirector::update(std::int64_t now) {
    if (!player.audioBackend().available()) return;
    if (loginThemeAwaitsOutput) {
        loginThemeAwaitsOutput = false;
        if (state == State::Idle && loginThemeWanted) startLoginTheme(kLoginThemeFadeMs);
    }
    // The player has no track, so the theme or the zone track has ended or faded.
    if (state != State::Idle && !player.currentTrack()) {
        if (state == State::LoginTheme) {
            state = State::Idle;
            if (loginThemeWanted) startLoginTheme(0);
        } else {
            state = State::Idle;
            if (currentTrack) {
                lastTrackId = currentTrack->id;
                currentTrack.reset();
            }
            if (playlist) {
                std::uniform_int_distribution<std::int64_t> gap(playlist->gapMinMs,
                                                                std::max(playlist->gapMinMs, playlist->gapMaxMs));
                nextStartAt = later(now, gap(rng));
            }
        }
    }
    if (!playlist || trackSource == nullptr || now < retryAt) return;
    if (startWhenReady) {
        // startWhenReady stays set until a track actually starts, so a playlist whose files are
        // not ready yet starts as soon as one is.
        if (startNextZoneTrack(now)) startWhenReady = false;
    } else if (state == State::Idle && nextStartAt && now >= *nextStartAt) {
        if (startNextZoneTrack(now)) nextStartAt.reset();
    }
}

}  // namespace talmire::audio
