#pragma once

#include <atomic>
#include <functional>
#include <future>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>

#include "audio/AudioBackend.h"

namespace talmire::audio {

// The backend of a playback device that is opened on a thread of its own, so that a sound server
// that is slow to answer, or never does, holds up no frame. Until the open returns it is silent:
// nothing plays and it is not available, but the sounds it is given are kept and loaded into the
// device once it is there, and the master gain is passed on. From then on it hands everything to
// the device's backend, which it makes on the main thread at the first call that finds the open
// done. Its sound ids are its own; play ids are the device's.
//
// Main thread only, except canDecode (true while the device is opening).
class OpeningBackend final : public AudioBackend {
public:
    // Blocks while the device opens, on the opening thread; returns what makes the backend.
    using Open = std::function<BackendMaker()>;

    // Starts the open on a new thread, or, when no thread can be started, opens here.
    explicit OpeningBackend(Open open);
    // Waits for the open to return.
    ~OpeningBackend() override;
    OpeningBackend(const OpeningBackend&) = delete;
    OpeningBackend& operator=(const OpeningBackend&) = delete;

    // Whether the device is there, without waiting for it.
    bool opened() { return device() != nullptr; }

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
    // The device's backend once the open has returned, else null.
    AudioBackend* device();
    void takeOver(BackendMaker make);

    std::future<BackendMaker> opening;
    std::unique_ptr<AudioBackend> owned;
    std::atomic<AudioBackend*> ready{nullptr};  // `owned`, for canDecode on other threads
    std::unordered_map<int, int> deviceSoundIds;      // own sound id -> the device's, 0 if undecodable
    std::unordered_map<int, std::string> waitingSounds;  // given while the device was opening
    std::optional<float> masterGain;
    int nextSoundId = 0;
};

}  // namespace talmire::audio
