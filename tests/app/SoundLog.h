#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "audio/NullBackend.h"

namespace talmire::app::testing {

// The tests' silent audio backend: it plays nothing, as the null backend, and keeps every
// sound it was asked to start, so a test that loads a sound under bytes of its choosing hears
// when and how loud the scene starts it.
class SoundLog : public audio::AudioBackend {
public:
    struct Start {
        std::string bytes;  // what the started sound was loaded from
        float gain = 0;
    };

    int loadSound(std::string_view bytes) override {
        loads.emplace_back(bytes);
        return static_cast<int>(loads.size());
    }
    bool canDecode(std::string_view bytes) override { return silent.canDecode(bytes); }
    int playSound(int soundId, float gain, bool loop) override {
        if (soundId >= 1 && static_cast<std::size_t>(soundId) <= loads.size())
            starts.push_back({loads[static_cast<std::size_t>(soundId) - 1], gain});
        return silent.playSound(soundId, gain, loop);
    }
    audio::StreamResult playStream(const std::filesystem::path& path, float gain) override {
        return silent.playStream(path, gain);
    }
    void setGain(int id, float gain) override { silent.setGain(id, gain); }
    void setLooping(int id, bool loop) override { silent.setLooping(id, loop); }
    bool isPlaying(int id) override { return silent.isPlaying(id); }
    void stop(int id) override { silent.stop(id); }
    void fadeOut(int id, int ms) override { silent.fadeOut(id, ms); }
    void setMasterGain(float gain) override { silent.setMasterGain(gain); }
    bool available() override { return silent.available(); }

    // The bytes of the sounds started, in order.
    std::vector<std::string> started() const {
        std::vector<std::string> out;
        for (const Start& start : starts) out.push_back(start.bytes);
        return out;
    }

    std::vector<std::string> loads;  // by sound id - 1
    std::vector<Start> starts;

private:
    audio::NullBackend silent;
};

}  // namespace talmire::app::testing
