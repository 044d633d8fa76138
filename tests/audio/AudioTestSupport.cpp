/*
 * Implements the recording audio backend and sound-making helpers for tests. RecordingBackend
 * hands out sound ids and play ids from two counters that start at 1, and records gains, stops,
 * fades and voices in public maps for tests to read. tone makes a sine signal and wavBytes wraps
 * it as 16-bit PCM WAV; writeFile and readBytes move bytes to and from disk.
 */
#include "AudioTestSupport.h"

#include <algorithm>

#include <cmath>
#include <cstring>
#include <fstream>
#include <numbers>
#include <stdexcept>

#include "core/Files.h"

namespace talmire::audio::testing {

int RecordingBackend::loadSound(std::string_view bytes) {
    // Empty bytes and the text "bad" fail with 0 and use up no id.
    if (bytes.empty() || bytes == "bad") return 0;
    return ++nextSoundId;
}

int RecordingBackend::playSound(int soundId, float gain, bool loop) {
    // Only ids already handed out by loadSound play; 0 or any larger id gives 0 and uses no play
    // id.
    if (soundId <= 0 || soundId > nextSoundId) return 0;
    // Voices and streams share this counter, so a sound played and then a stream get ids 1 and 2.
    const int id = ++nextPlayId;
    voices[id] = {soundId, gain, loop};
    playing.insert(id);
    return id;
}

StreamResult RecordingBackend::playStream(const std::filesystem::path& path, float gain) {
    // A path listed with any status other than Started fails with id 0 and that status; an
    // unlisted path, or one listed as Started, plays.
    if (const auto it = streamStatus.find(path.string()); it != streamStatus.end() && it->second != StreamStatus::Started)
        return {0, it->second};
    const int id = ++nextPlayId;
    streamPaths[id] = path.string();
    gains[id] = gain;
    playing.insert(id);
    return {id, StreamStatus::Started};
}

// Records the gain even for ids that were never played or were already stopped.
void RecordingBackend::setGain(int id, float gain) {
    gains[id] = gain;
    ++setGainCalls[id];
}

void RecordingBackend::stop(int id) {
    stopped.push_back(id);
    // Stopping an unknown id is still recorded in stopped.
    playing.erase(id);
}

// Only the fade time is kept; the id stays playing until finish or stop.
void RecordingBackend::fadeOut(int id, int ms) { fades[id] = ms; }

std::vector<float> tone(double frequency, int frames, int channels, int rate, float amplitude) {
    std::vector<float> samples(static_cast<std::size_t>(frames) * static_cast<std::size_t>(channels));
    for (int f = 0; f < frames; ++f) {
        // Frame f holds amplitude × sin(2π × frequency × f / rate), so frame 0 is always 0.
        const float v = amplitude * static_cast<float>(std::sin(2 * std::numbers::pi * frequency * f / rate));
        for (int c = 0; c < channels; ++c) samples[static_cast<std::size_t>(f * channels + c)] = v;
    }
    return samples;
}

std::string wavBytes(const std::vector<float>& samples, int channels, int rate) {
    auto u32 = [](std::string& s, std::uint32_t v) {
        for (int i = 0; i < 4; ++i) s.push_back(static_cast<char>((v >> (8 * i)) & 0xff));
    };
    auto u16 = [](std::string& s, std::uint16_t v) {
        s.push_back(static_cast<char>(v & 0xff));
        s.push_back(static_cast<char>(v >> 8));
    };
    // Two bytes per sample: 1200 mono samples give 2400 data bytes and a RIFF size field of 2436.
    const auto dataBytes = static_cast<std::uint32_t>(samples.size() * 2);
    std::string out = "RIFF";
    u32(out, 36 + dataBytes);
    out += "WAVEfmt ";
    u32(out, 16);
    u16(out, 1);
    u16(out, static_cast<std::uint16_t>(channels));
    u32(out, static_cast<std::uint32_t>(rate));
    // Byte rate and block align for 16-bit samples: rate × channels × 2 and channels × 2.
    u32(out, static_cast<std::uint32_t>(rate * channels * 2));
    u16(out, static_cast<std::uint16_t>(channels * 2));
    u16(out, 16);
    out += "data";
    u32(out, dataBytes);
    for (const float s : samples) {
        // Clamping to [-1, 1] before scaling by 32767 keeps the value inside int16, so 1.0 becomes
        // 32767 and -1.0 becomes -32767; bytes go out low first.
        const auto v = static_cast<std::int16_t>(std::lround(std::clamp(s, -1.0f, 1.0f) * 32767.0f));
        u16(out, static_cast<std::uint16_t>(v));
    }
    return out;
}

void writeFile(const std::filesystem::path& path, const std::string& bytes) {
    // No folders are made, so the parent must already exist.
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

std::optional<std::string> readBytes(const std::filesystem::path& path) { return core::readFileBytes(path); }

}  // namespace talmire::audio::testing
