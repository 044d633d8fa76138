#pragma once

#include <map>
#include <memory>
#include <mutex>
#include <vector>

#include "audio/VorbisStream.h"

namespace talmire::audio {

// Our own music mixer: sums the playing streams, each with its gain, times the master gain,
// into the device buffer. The mixer backend hooks `mix` into the audio thread; everything else
// runs on the main thread. One mutex guards the table; it is held while a buffer is mixed.
class StreamMixer {
public:
    StreamMixer(int sampleRate, int channels);

    int sampleRate() const { return rate; }
    int channelCount() const { return channels; }

    void add(int id, std::unique_ptr<VorbisStream> stream, float gain);
    // Whether the id was known.
    bool remove(int id);
    bool contains(int id) const;
    // False for a stream that has ended or an unknown id.
    bool isPlaying(int id) const;
    void setGain(int id, float gain);
    void setLooping(int id, bool loop);
    void setMasterGain(float gain);
    // Forgets every stream that has ended.
    void removeEnded();

    // Adds `frames` interleaved float frames of every stream to `out`. A gain change is spread
    // over the buffer so it never clicks.
    void mix(float* out, int frames);

private:
    struct Entry {
        std::unique_ptr<VorbisStream> stream;
        float gain = 0;
        float appliedGain = 0;  // gain x master at the end of the last buffer
    };

    int rate;
    int channels;
    mutable std::mutex mutex;
    std::map<int, Entry> streams;
    float masterGain = 1.0f;
    std::vector<float> scratch;
};

// Negative and non-finite gains count as silence.
float sanitizeGain(float gain);

}  // namespace talmire::audio
