#pragma once

#include <cstdint>
#include <filesystem>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "audio/AudioBackend.h"
#include "OggEncoder.h"
#include "core/Clock.h"
#include "support/FakeClock.h"
#include "support/TempDir.h"

namespace talmire::audio::testing {

using testsupport::FakeClock;
using testsupport::TempDir;

// A backend that plays nothing and remembers everything it was asked. Bytes "bad" do not
// decode; a stream path listed in streamStatus answers that status.
class RecordingBackend final : public AudioBackend {
public:
    int loadSound(std::string_view bytes) override;
    bool canDecode(std::string_view bytes) override { return bytes != "bad"; }
    int playSound(int soundId, float gain, bool loop) override;
    StreamResult playStream(const std::filesystem::path& path, float gain) override;
    void setGain(int id, float gain) override;
    void setLooping(int id, bool loop) override { looping[id] = loop; }
    bool isPlaying(int id) override { return playing.contains(id); }
    void stop(int id) override;
    void fadeOut(int id, int ms) override;
    void setMasterGain(float gain) override { masterGains.push_back(gain); }
    bool available() override { return isAvailable; }

    // Ends a voice or stream as if it had played out.
    void finish(int id) { playing.erase(id); }

    bool isAvailable = true;
    std::map<std::string, StreamStatus> streamStatus;
    std::set<int> playing;
    std::map<int, float> gains;          // latest gain per play id
    std::map<int, int> setGainCalls;     // how often setGain was called per id
    std::map<int, bool> looping;
    std::map<int, int> fades;            // fadeOut ms per id
    std::vector<int> stopped;
    std::vector<float> masterGains;
    std::map<int, std::string> streamPaths;  // play id -> path
    struct Voice {
        int soundId;
        float gain;
        bool loop;
    };
    std::map<int, Voice> voices;
    int nextSoundId = 0;
    int nextPlayId = 0;
};

// A sine tone of `frames` frames; every channel carries the same signal.
std::vector<float> tone(double frequency, int frames, int channels, int rate, float amplitude);
// 16-bit PCM WAV bytes.
std::string wavBytes(const std::vector<float>& samples, int channels, int rate);

void writeFile(const std::filesystem::path& path, const std::string& bytes);
std::optional<std::string> readBytes(const std::filesystem::path& path);

}  // namespace talmire::audio::testing
