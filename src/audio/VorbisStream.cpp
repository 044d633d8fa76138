/*
 * Plays one Ogg Vorbis file by pulling float frames from an stb_vorbis decoder and pushing them
 * through an SDL audio stream that converts them to the mixer's rate and channel count. read
 * drains the converter and calls decodeMore whenever it runs dry. When decoding stops, the
 * converter is flushed once, and the stream is finished as soon as that remainder is gone. open
 * holds both handles until they pass to the object, whose destructor frees them.
 */
#include "audio/VorbisStream.h"

#include <algorithm>

#include <SDL.h>
#define STB_VORBIS_HEADER_ONLY
#include <stb_vorbis.h>

#include "audio/AudioBackend.h"

namespace talmire::audio {

namespace {

constexpr int kDecodeFrames = 2048;
constexpr int kBytesPerSample = static_cast<int>(sizeof(float));

}  // namespace

std::expected<std::unique_ptr<VorbisStream>, StreamStatus> VorbisStream::open(const std::filesystem::path& path,
                                                                     int outRate, int outChannels) {
    int error = 0;
    stb_vorbis* decoder = stb_vorbis_open_filename(path.string().c_str(), &error, nullptr);
    if (decoder == nullptr) return std::unexpected(StreamStatus::CannotOpen);
    const stb_vorbis_info info = stb_vorbis_get_info(decoder);
    // The rate is cast to int for the converter, so a rate past the largest int is refused, as are
    // zero channels or a zero rate.
    if (info.channels < 1 || info.sample_rate < 1 || info.sample_rate > 0x7fffffffu) {
        stb_vorbis_close(decoder);
        return std::unexpected(StreamStatus::CannotOpen);
    }
    SDL_AudioStream* converter = SDL_NewAudioStream(AUDIO_F32SYS, static_cast<Uint8>(info.channels),
                                                    static_cast<int>(info.sample_rate), AUDIO_F32SYS,
                                                    static_cast<Uint8>(outChannels), outRate);
    if (converter == nullptr) {
        stb_vorbis_close(decoder);
        return std::unexpected(StreamStatus::CannotStart);
    }
    return std::unique_ptr<VorbisStream>(new VorbisStream(decoder, converter, info.channels, outChannels));
}

// The decode buffer holds kDecodeFrames frames in the file's own channel count; for stereo that is
// 2048 × 2 = 4096 floats.
VorbisStream::VorbisStream(stb_vorbis* decoder, _SDL_AudioStream* converter, int inChannels, int outChannels)
    : decoder(decoder),
      converter(converter),
      inChannels(inChannels),
      outChannels(outChannels),
      decodeBuffer(static_cast<std::size_t>(kDecodeFrames * inChannels)) {}

VorbisStream::~VorbisStream() {
    SDL_FreeAudioStream(converter);
    stb_vorbis_close(decoder);
}

bool VorbisStream::decodeMore() {
    for (;;) {
        const int frames = stb_vorbis_get_samples_float_interleaved(decoder, inChannels, decodeBuffer.data(),
                                                                    static_cast<int>(decodeBuffer.size()));
        if (frames > 0) {
            decodedSinceRestart = true;
            // The bytes handed to the converter are frames × channels × 4, so 2048 stereo frames
            // are 16384 bytes. A failed put ends decoding just as the end of the file does.
            return SDL_AudioStreamPut(converter, decodeBuffer.data(), frames * inChannels * kBytesPerSample) == 0;
        }
        // End of the file, or a page that does not decode. A looping stream starts over, unless
        // nothing at all decoded since the last start (that would spin for ever).
        if (!looping || !decodedSinceRestart || stb_vorbis_seek_start(decoder) == 0) return false;
        // Cleared after a seek, so a restart that decodes nothing returns false on the next pass
        // instead of seeking again.
        decodedSinceRestart = false;
    }
}

int VorbisStream::read(float* out, int frames) {
    const int frameBytes = outChannels * kBytesPerSample;
    int produced = 0;
    while (produced < frames && !finished) {
        // Only whole frames count here; a partial frame left in the converter counts as none.
        const int available = SDL_AudioStreamAvailable(converter) / frameBytes;
        if (available > 0) {
            const int wanted = std::min(available, frames - produced);
            const int got = SDL_AudioStreamGet(converter, out + produced * outChannels, wanted * frameBytes);
            if (got <= 0) {
                finished = true;
                break;
            }
            produced += got / frameBytes;
            continue;
        }
        if (flushed) {
            finished = true;
            break;
        }
        if (!decodeMore()) {
            // Let the converter hand out what it still holds, then end.
            SDL_AudioStreamFlush(converter);
            flushed = true;
        }
    }
    return produced;
}

}  // namespace talmire::audio
