/*
 * Mixes every stream in a table keyed by id into a shared output buffer. The main thread adds,
 * removes and retunes entries, while mix reads each stream into scratch and adds it to the output,
 * scaled by its gain times the master gain. Every method takes the one mutex, so a table change
 * never lands in the middle of a buffer. Each entry's appliedGain carries the gain reached at the
 * end of the previous buffer, and mix ramps from it.
 */
#include "audio/StreamMixer.h"

#include <cmath>

namespace talmire::audio {

// NaN and the infinities fail isfinite, so -0.5, NaN and infinity all become 0, while 0.7 passes
// unchanged.
float sanitizeGain(float gain) { return std::isfinite(gain) && gain > 0 ? gain : 0.0f; }

StreamMixer::StreamMixer(int sampleRate, int channels) : rate(sampleRate), channels(channels) {}

void StreamMixer::add(int id, std::unique_ptr<VorbisStream> stream, float gain) {
    std::lock_guard lock(mutex);
    const float g = sanitizeGain(gain);
    // appliedGain starts at the target, so a new stream plays at full gain in its first buffer,
    // with no ramp.
    streams[id] = Entry{std::move(stream), g, g * masterGain};
}

bool StreamMixer::remove(int id) {
    std::unique_ptr<VorbisStream> removed;  // closed outside the lock
    std::lock_guard lock(mutex);
    const auto it = streams.find(id);
    if (it == streams.end()) return false;
    removed = std::move(it->second.stream);
    streams.erase(it);
    return true;
}

bool StreamMixer::contains(int id) const {
    std::lock_guard lock(mutex);
    return streams.contains(id);
}

bool StreamMixer::isPlaying(int id) const {
    std::lock_guard lock(mutex);
    const auto it = streams.find(id);
    return it != streams.end() && !it->second.stream->ended();
}

void StreamMixer::setGain(int id, float gain) {
    std::lock_guard lock(mutex);
    if (const auto it = streams.find(id); it != streams.end()) it->second.gain = sanitizeGain(gain);
}

void StreamMixer::setLooping(int id, bool loop) {
    std::lock_guard lock(mutex);
    if (const auto it = streams.find(id); it != streams.end()) it->second.stream->setLooping(loop);
}

void StreamMixer::setMasterGain(float gain) {
    std::lock_guard lock(mutex);
    masterGain = sanitizeGain(gain);
}

void StreamMixer::removeEnded() {
    // Declared before the lock guard, so the removed streams are destroyed after the mutex is
    // released and their teardown stays out of the time mix waits.
    std::vector<std::unique_ptr<VorbisStream>> removed;
    std::lock_guard lock(mutex);
    for (auto it = streams.begin(); it != streams.end();) {
        if (it->second.stream->ended()) {
            removed.push_back(std::move(it->second.stream));
            it = streams.erase(it);
        } else {
            ++it;
        }
    }
}

void StreamMixer::mix(float* out, int frames) {
    if (frames <= 0) return;
    std::lock_guard lock(mutex);
    const std::size_t samples = static_cast<std::size_t>(frames) * static_cast<std::size_t>(channels);
    if (scratch.size() < samples) scratch.resize(samples);
    for (auto& [id, entry] : streams) {
        if (entry.stream->ended()) continue;
        // The stream is read even when it will be silent, so a muted stream keeps its place in the
        // file.
        const int got = entry.stream->read(scratch.data(), frames);
        const float from = entry.appliedGain;
        const float to = entry.gain * masterGain;
        entry.appliedGain = to;
        if (from == to) {
            if (to == 0) continue;
            const std::size_t n = static_cast<std::size_t>(got) * static_cast<std::size_t>(channels);
            for (std::size_t i = 0; i < n; ++i) out[i] += scratch[i] * to;
            continue;
        }
        // The ramp reaches the target exactly on the last frame of a full buffer. From 0 to 1 over
        // 4 frames, the step is 0.25 and the gains are 0.25, 0.5, 0.75 and 1.0.
        const float step = (to - from) / static_cast<float>(frames);
        for (int f = 0; f < got; ++f) {
            const float g = from + step * static_cast<float>(f + 1);
            float* frameOut = out + static_cast<std::size_t>(f) * static_cast<std::size_t>(channels);
            const float* frameIn = scratch.data() + static_cast<std::size_t>(f) * static_cast<std::size_t>(channels);
            for (int c = 0; c < channels; ++c) frameOut[c] += frameIn[c] * g;
        }
    }
}

}  // namespace talmire::audio
