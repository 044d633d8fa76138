#pragma once

#include <expected>
#include <filesystem>
#include <memory>
#include <vector>

#include "audio/AudioBackend.h"

struct stb_vorbis;
struct _SDL_AudioStream;

namespace talmire::audio {

// One Ogg Vorbis file decoded a piece at a time while it plays, converted to the mixer's
// rate and channel count. Not thread-safe: the stream mixer serialises every call.
class VorbisStream {
public:
    // The error is CannotOpen when the file cannot be opened or is not Ogg Vorbis, CannotStart
    // when no converter can be made for it.
    static std::expected<std::unique_ptr<VorbisStream>, StreamStatus> open(const std::filesystem::path& path,
                                                                  int outRate, int outChannels);
    ~VorbisStream();
    VorbisStream(const VorbisStream&) = delete;
    VorbisStream& operator=(const VorbisStream&) = delete;

    // Writes up to `frames` interleaved float frames; fewer only when the file has ended.
    int read(float* out, int frames);

    // A looping stream starts again at the end instead of ending.
    void setLooping(bool loop) { looping = loop; }
    bool ended() const { return finished; }

private:
    VorbisStream(stb_vorbis* decoder, _SDL_AudioStream* converter, int inChannels, int outChannels);
    bool decodeMore();

    stb_vorbis* decoder;
    _SDL_AudioStream* converter;
    int inChannels;
    int outChannels;
    bool looping = false;
    bool flushed = false;
    bool finished = false;
    bool decodedSinceRestart = false;
    std::vector<float> decodeBuffer;
};

}  // namespace talmire::audio
