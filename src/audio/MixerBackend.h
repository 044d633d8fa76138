#pragma once

#include <memory>
#include <thread>
#include <unordered_map>
#include <vector>

#include "audio/AudioBackend.h"
#include "audio/StreamMixer.h"

struct Mix_Chunk;

namespace talmire::audio {

// Plays through SDL_mixer on the default playback device. Sounds are predecoded chunks played
// on numbered channels; a voice's play id maps to its channel, and a channel remembers which
// play id owns it so that a reused channel never answers for an old id. Music streams go
// through our own StreamMixer, hooked in as SDL_mixer's music callback, so that two tracks
// can play (and cross-fade) at once while both are streamed from their files.
//
// SDL_mixer's state is process-wide: at most one MixerBackend exists at a time. Made on the main
// thread by the maker openAudioDevice returns once the device is open; the backend closes it.
class MixerBackend final : public AudioBackend {
public:
    static constexpr int kChannels = 64;

    explicit MixerBackend(int sampleRate);
    ~MixerBackend() override;
    MixerBackend(const MixerBackend&) = delete;
    MixerBackend& operator=(const MixerBackend&) = delete;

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
    // The channel of a live voice id, or -1.
    int channelOf(int id) const;
    void sweepVoices();

    const std::thread::id ownerThread = std::this_thread::get_id();  // the main thread
    std::unique_ptr<StreamMixer> streams;
    std::unordered_map<int, Mix_Chunk*> sounds;
    std::unordered_map<int, int> voices;  // play id -> channel
    std::vector<int> channelOwner;        // channel -> play id of its last voice, 0 for none
    int nextSoundId = 0;
    int nextPlayId = 0;
};

}  // namespace talmire::audio
