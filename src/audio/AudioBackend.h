#pragma once

#include <filesystem>
#include <functional>
#include <memory>
#include <string_view>

namespace talmire::audio {

// CannotOpen: the file is missing or not Ogg Vorbis; CannotStart: it cannot be played here.
enum class StreamStatus : int { Started = 0, CannotOpen = 1, CannotStart = 2 };

// What playStream reports. `id` is 0 unless the stream started.
struct StreamResult {
    int id = 0;
    StreamStatus status = StreamStatus::Started;
};

// All audio output of the client. It knows nothing of sound names, positions or settings:
// it turns encoded bytes into sound ids and starts voices (plays of a loaded sound) and
// streams (plays of a music file) that are then changed, queried and stopped by play id.
//
// Ids are never reused during a backend's life and 0 always means none or failed. Sound ids
// and play ids are separate counters; voices and streams share the play-id counter. Gains
// are linear (1.0 leaves the signal unchanged). Unknown ids are ignored.
//
// Main thread only, except canDecode, which the asset workers call.
class AudioBackend {
public:
    virtual ~AudioBackend() = default;

    // Decodes a whole sound into memory; its sound id, or 0.
    virtual int loadSound(std::string_view bytes) = 0;
    // Whether the bytes decode as a sound. Thread-safe: touches no state of the backend.
    virtual bool canDecode(std::string_view bytes) = 0;
    // Starts a voice of a loaded sound; its play id, or 0.
    virtual int playSound(int soundId, float gain, bool loop) = 0;
    // Plays a file once, decoding it while it plays.
    virtual StreamResult playStream(const std::filesystem::path& path, float gain) = 0;
    virtual void setGain(int id, float gain) = 0;
    // Streams only; a voice id is ignored.
    virtual void setLooping(int id, bool loop) = 0;
    virtual bool isPlaying(int id) = 0;
    virtual void stop(int id) = 0;
    // Voices fade; a stream stops at once (music fades are done with gains).
    virtual void fadeOut(int id, int ms) = 0;
    // Applies on top of everything the backend plays, music included.
    virtual void setMasterGain(float gain) = 0;
    // Whether real output exists.
    virtual bool available() = 0;
};

// Makes a backend on the thread that will use it. Never returns null.
using BackendMaker = std::function<std::unique_ptr<AudioBackend>()>;

// Opens the default playback device and returns what makes the mixer backend over it, or, when
// the device cannot start, a silent backend after the warning "audio disabled: <reason>". The
// open blocks for as long as the sound server takes to answer (libpulse gives one that accepts
// but never answers 30 s), so it may run on any thread; the maker runs on the main thread.
BackendMaker openAudioDevice();

// openAudioDevice and its maker, one after the other on the calling thread. Never null.
std::unique_ptr<AudioBackend> createAudioBackend();

}  // namespace talmire::audio
