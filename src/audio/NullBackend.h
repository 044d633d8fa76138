#pragma once

#include "audio/AudioBackend.h"

namespace talmire::audio {

// The silent backend used when no audio device can be opened: every sound "loads", nothing
// ever plays.
class NullBackend final : public AudioBackend {
public:
    int loadSound(std::string_view bytes) override;
    bool canDecode(std::string_view bytes) override;
    int playSound(int soundId, float gain, bool loop) override;
    StreamResult playStream(const std::filesystem::path& path, float gain) override;
    void setGain(int id, float gain) override;
    void setLooping(int id, bool loop) override;
    bool isPlaying(int id) override;
    void stop(int id) override;
    void fadeOut(int id, int ms) override;
    void setMasterGain(float gain) override;
    bool available() override;

private:
    int nextSoundId = 0;
};

}  // namespace talmire::audio
