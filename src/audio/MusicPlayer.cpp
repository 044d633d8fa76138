/*
 * Keeps at most two music streams on the backend, a current one and one fading out, and turns
 * every play, fade, volume, mute or background change into per-voice gains. play and fadeOut move
 * a track from the current slot to the fading slot, startStream opens new streams, and applyGains
 * recomputes both gains and sends only values that changed. update forgets tracks whose voices
 * ended and has to run each frame so that ramps advance and finished fade-outs are stopped.
 */
#include "audio/MusicPlayer.h"

#include <algorithm>
#include <cmath>

#include "core/Log.h"

namespace talmire::audio {

namespace {

constexpr std::int64_t kBackgroundFadeMs = 500;

}  // namespace

MusicPlayer::MusicPlayer(AudioBackend* backend, const core::Clock& clock) : backend(backend), clock(&clock) {}

float MusicPlayer::trackGain(const PlayingTrack& track, std::int64_t now) const {
    // Mute zeroes the level before the clamp, and the fade and background factors multiply after
    // it; example: level 0.5, fade 0.5, background 0.2 gives 0.5 x 0.5 x 0.8 = 0.2.
    const float level = std::clamp(dbToGain(track.gainDb) * (muted ? 0.0f : volume), 0.0f, 1.0f);
    return track.fade.valueAt(now) * level * (1.0f - background.valueAt(now));
}

void MusicPlayer::applyGains(std::int64_t now) {
    // A fade-out that has reached its end is stopped here, before the loop, so it is never sent
    // another gain.
    if (fading && now >= fading->fade.endMs()) dropFading();
    for (auto* track : {&current, &fading}) {
        if (!*track) continue;
        const float g = trackGain(**track, now);
        // Any difference counts, a NaN included, so the backend never keeps a stale gain.
        if (!(g == (*track)->lastGain)) {
            backend->setGain((*track)->voiceId, g);
            (*track)->lastGain = g;
        }
    }
}

void MusicPlayer::dropFading() {
    if (!fading) return;
    backend->stop(fading->voiceId);
    fading.reset();
}

MusicStatus MusicPlayer::play(const std::filesystem::path& path, const std::string& name, float gainDb,
                      std::int64_t fadeMs) {
    const std::int64_t now = clock->now();
    // Same name as the current track: no new stream is opened; its ramp turns back toward full
    // from wherever it stands.
    if (current && current->name == name) {
        current->fade = restartRamp(current->fade, 1.0f, now, fadeMs);
        return MusicStatus::Started;
    }
    // The fading track is swapped back into the current slot and raised again, while the old
    // current track, now in the fading slot, fades out instead.
    if (fading && fading->name == name) {
        std::swap(current, fading);
        current->fade = restartRamp(current->fade, 1.0f, now, fadeMs);
        // After the swap the fading slot holds the old current track, which may be empty.
        if (fading) fading->fade = restartRamp(fading->fade, 0.0f, now, fadeMs);
        applyGains(now);
        return MusicStatus::Started;
    }
    // There are only two slots, so an older fade-out is stopped at once to make room for the
    // current track to fade.
    if (current && fading) dropFading();

    std::optional<PlayingTrack> started;
    const MusicStatus status = startStream(path, name, gainDb, fadeMs, started);
    // On failure the current track keeps playing untouched.
    if (status != MusicStatus::Started) return status;

    if (current) {
        current->fade = restartRamp(current->fade, 0.0f, now, fadeMs);
        fading = std::move(current);
    }
    current = std::move(started);
    applyGains(now);
    return MusicStatus::Started;
}

MusicStatus MusicPlayer::startStream(const std::filesystem::path& path, const std::string& name, float gainDb,
                             std::int64_t fadeMs, std::optional<PlayingTrack>& out) {
    const std::int64_t now = clock->now();
    PlayingTrack track{0, name, gainDb, {}, -1};
    // With fadeMs above 0 the ramp starts from silence and rises; otherwise it starts at full.
    const GainRamp start{fadeMs > 0 ? 0.0f : 1.0f, fadeMs > 0 ? 0.0f : 1.0f, now, 0};
    track.fade = restartRamp(start, 1.0f, now, fadeMs > 0 ? fadeMs : 0);
    // The starting gain goes to playStream, so the stream does not begin at the wrong level.
    const float g = trackGain(track, now);
    const StreamResult result = backend->playStream(path, g);
    if (result.status == StreamStatus::CannotOpen) {
        const std::string text = path.string();
        // Each unopenable path is warned about once, keyed by its string.
        if (unopenable.insert(text).second) core::log(core::kWarn, "audio: cannot open music " + text);
        return MusicStatus::CannotOpen;
    }
    if (result.status != StreamStatus::Started) {
        // A start failure is logged once until some stream starts again, which clears the flag.
        if (!startFailureReported) {
            core::log(core::kWarn, "audio: cannot start music " + path.string());
            startFailureReported = true;
        }
        return MusicStatus::CannotStart;
    }
    startFailureReported = false;
    track.voiceId = result.id;
    // Recording the gain already sent lets applyGains skip resending it.
    track.lastGain = g;
    out = std::move(track);
    return MusicStatus::Started;
}

void MusicPlayer::fadeOut(std::int64_t ms) {
    if (!current) return;
    const std::int64_t now = clock->now();
    // Any earlier fade-out is stopped at once because the fading slot is about to take the current
    // track.
    dropFading();
    current->fade = restartRamp(current->fade, 0.0f, now, ms);
    fading = std::move(current);
    current.reset();
    applyGains(now);
}

void MusicPlayer::setLooping(bool loop) {
    if (current) backend->setLooping(current->voiceId, loop);
}

void MusicPlayer::setVolume(float v) {
    volume = v;
    applyGains(clock->now());
}

void MusicPlayer::setMuted(bool m) {
    muted = m;
    applyGains(clock->now());
}

void MusicPlayer::setBackground(bool quiet) {
    const float target = quiet ? 1.0f : 0.0f;
    // A repeated call with the same target leaves a ramp that is in progress alone.
    if (target == backgroundTarget) return;
    backgroundTarget = target;
    background = restartRamp(background, target, clock->now(), kBackgroundFadeMs);
}

void MusicPlayer::update(std::int64_t now) {
    // Tracks whose voices have ended are forgotten before gains are applied; with a backend that
    // never reports playing, this happens on the first update.
    if (current && !backend->isPlaying(current->voiceId)) current.reset();
    if (fading && !backend->isPlaying(fading->voiceId)) fading.reset();
    applyGains(now);
}

}  // namespace talmire::audio
