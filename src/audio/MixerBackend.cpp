/*
 * Implements the audio backend over SDL_mixer. openAudioDevice brings up SDL audio and the mixer
 * device. It returns a maker for a MixerBackend at the accepted rate, or for a NullBackend after a
 * warning. Sounds are chunks keyed by sound id. Voices borrow allocated channels, with voices and
 * channelOwner cross-checked so a stale id never controls a reused channel. Streams live in a
 * StreamMixer fed by the music hook; per-id calls try streams first, then voices.
 */
#include "audio/MixerBackend.h"

#include <cmath>
#include <string>
#include <thread>

#include <SDL.h>
#include <SDL_mixer.h>

#include "audio/NullBackend.h"
#include "core/Log.h"

namespace talmire::audio {

namespace {

constexpr int kRequestedRate = 48000;
constexpr int kOutputChannels = 2;
constexpr int kBufferFrames = 1024;

void mixMusic(void* mixer, Uint8* stream, int length) {
    // SDL_mixer hands the buffer over silenced; the music goes in before the sound channels.
    auto* streamMixer = static_cast<StreamMixer*>(mixer);
    // `length` is in bytes. Dividing by channels times sizeof(float) gives frames: 8192 bytes of
    // float stereo is 1024 frames.
    const int frameBytes = streamMixer->channelCount() * static_cast<int>(sizeof(float));
    streamMixer->mix(reinterpret_cast<float*>(stream), length / frameBytes);
}

int mixVolume(float gain) {
    const float g = sanitizeGain(gain);
    // Maps a linear gain onto SDL_mixer's integer scale; with MIX_MAX_VOLUME at 128, a gain of 0.5
    // gives 64.
    return g >= 1.0f ? MIX_MAX_VOLUME : static_cast<int>(std::lround(g * MIX_MAX_VOLUME));
}

Mix_Chunk* decodeChunk(std::string_view bytes) {
    // Empty input, or a size that does not fit SDL's int length, is refused before SDL sees it.
    if (bytes.empty() || bytes.size() > static_cast<std::size_t>(INT32_MAX)) return nullptr;
    SDL_RWops* io = SDL_RWFromConstMem(bytes.data(), static_cast<int>(bytes.size()));
    if (io == nullptr) return nullptr;
    // Closed here: SDL_mixer leaks the stream on some failures when asked to close it itself.
    Mix_Chunk* chunk = Mix_LoadWAV_RW(io, 0);
    SDL_RWclose(io);
    return chunk;
}

}  // namespace

BackendMaker openAudioDevice() {
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) == 0) {
        // Codec libraries that fail to load only cost those formats; WAV and our own Vorbis
        // streaming need none of them.
        Mix_Init(MIX_INIT_OGG | MIX_INIT_MP3);
        // The mixing format stays 32-bit float stereo (SDL converts for the device when it
        // differs); only the rate may follow the device.
        if (Mix_OpenAudioDevice(kRequestedRate, AUDIO_F32SYS, kOutputChannels, kBufferFrames, nullptr,
                                SDL_AUDIO_ALLOW_FREQUENCY_CHANGE) == 0) {
            int rate = kRequestedRate;
            Uint16 format = 0;
            int channels = 0;
            Mix_QuerySpec(&rate, &format, &channels);
            return [rate] { return std::make_unique<MixerBackend>(rate); };
        }
        // Report the device's error, not one raised while shutting the library down.
        const std::string deviceError = SDL_GetError();
        Mix_Quit();
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        SDL_SetError("%s", deviceError.c_str());
    }
    core::log(core::kWarn, std::string("audio disabled: ") + SDL_GetError());
    return [] { return std::make_unique<NullBackend>(); };
}

std::unique_ptr<AudioBackend> createAudioBackend() { return openAudioDevice()(); }

MixerBackend::MixerBackend(int sampleRate)
    : streams(std::make_unique<StreamMixer>(sampleRate, kOutputChannels)) {
    const int allocated = Mix_AllocateChannels(kChannels);
    // Sized to the channels SDL_mixer actually allocated, which may be fewer than kChannels. If
    // allocation fails there are no channels, and playSound returns 0.
    channelOwner.assign(static_cast<std::size_t>(allocated > 0 ? allocated : 0), 0);
    // Hooked last, once `streams` exists, because the audio thread may call mixMusic as soon as
    // the hook is set.
    Mix_HookMusic(mixMusic, streams.get());
}

MixerBackend::~MixerBackend() {
    Mix_HaltChannel(-1);
    Mix_HookMusic(nullptr, nullptr);  // returns once the audio thread no longer mixes streams
    for (auto& [id, chunk] : sounds) Mix_FreeChunk(chunk);
    Mix_CloseAudio();
    Mix_Quit();
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

int MixerBackend::loadSound(std::string_view bytes) {
    Mix_Chunk* chunk = decodeChunk(bytes);
    if (chunk == nullptr) return 0;
    // Pre-increment keeps 0 free as the failure id, and ids are never reused.
    sounds[++nextSoundId] = chunk;
    return nextSoundId;
}

bool MixerBackend::canDecode(std::string_view bytes) {
    Mix_Chunk* chunk = decodeChunk(bytes);
    if (chunk != nullptr) Mix_FreeChunk(chunk);
    // SDL keeps per-thread data (its error text) that it frees only for threads it made itself.
    if (std::this_thread::get_id() != ownerThread) SDL_TLSCleanup();
    return chunk != nullptr;
}

int MixerBackend::channelOf(int id) const {
    const auto it = voices.find(id);
    if (it == voices.end()) return -1;
    // A voice whose channel was taken by a newer voice counts as gone: the owner must still be
    // this id.
    return channelOwner[static_cast<std::size_t>(it->second)] == id ? it->second : -1;
}

void MixerBackend::sweepVoices() {
    for (auto it = voices.begin(); it != voices.end();) {
        const int channel = it->second;
        // Finished entries are dropped, and the owner is cleared only if it still names this
        // voice.
        if (Mix_Playing(channel) == 0) {
            if (channelOwner[static_cast<std::size_t>(channel)] == it->first)
                channelOwner[static_cast<std::size_t>(channel)] = 0;
            it = voices.erase(it);
        } else {
            ++it;
        }
    }
}

int MixerBackend::playSound(int soundId, float gain, bool loop) {
    const auto sound = sounds.find(soundId);
    if (sound == sounds.end()) return 0;
    sweepVoices();

    int channel = -1;
    for (std::size_t c = 0; c < channelOwner.size(); ++c) {
        // Takes the first channel that has no tracked owner and is idle. With none free, the sound
        // is dropped and 0 returned.
        if (channelOwner[c] == 0 && Mix_Playing(static_cast<int>(c)) == 0) {
            channel = static_cast<int>(c);
            break;
        }
    }
    if (channel < 0) return 0;

    Mix_Volume(channel, mixVolume(gain));
    // -1 loops without end and 0 plays once; a play id is spent only after the play succeeded.
    if (Mix_PlayChannel(channel, sound->second, loop ? -1 : 0) < 0) return 0;
    const int id = ++nextPlayId;
    channelOwner[static_cast<std::size_t>(channel)] = id;
    voices[id] = channel;
    return id;
}

StreamResult MixerBackend::playStream(const std::filesystem::path& path, float gain) {
    streams->removeEnded();
    auto stream = VorbisStream::open(path, streams->sampleRate(), streams->channelCount());
    // On failure, the error from VorbisStream::open becomes the status, with id 0.
    if (!stream) return {0, stream.error()};
    const int id = ++nextPlayId;
    streams->add(id, std::move(*stream), gain);
    return {id, StreamStatus::Started};
}

void MixerBackend::setGain(int id, float gain) {
    if (streams->contains(id)) {
        streams->setGain(id, gain);
        return;
    }
    if (const int channel = channelOf(id); channel >= 0) Mix_Volume(channel, mixVolume(gain));
}

void MixerBackend::setLooping(int id, bool loop) { streams->setLooping(id, loop); }

bool MixerBackend::isPlaying(int id) {
    if (streams->contains(id)) {
        if (streams->isPlaying(id)) return true;
        // A finished stream is removed the first time it is asked about, so later calls on that id
        // fall through to the voices and return false.
        streams->remove(id);
        return false;
    }
    const int channel = channelOf(id);
    return channel >= 0 && Mix_Playing(channel) != 0;
}

void MixerBackend::stop(int id) {
    if (streams->remove(id)) return;
    if (const int channel = channelOf(id); channel >= 0) Mix_HaltChannel(channel);
}

void MixerBackend::fadeOut(int id, int ms) {
    const int channel = channelOf(id);
    // Not a live voice: a stream or unknown id is stopped at once, as the interface describes.
    if (channel < 0) {
        stop(id);
        return;
    }
    if (ms > 0)
        Mix_FadeOutChannel(channel, ms);
    else
        Mix_HaltChannel(channel);
}

void MixerBackend::setMasterGain(float gain) {
    Mix_MasterVolume(mixVolume(gain));
    streams->setMasterGain(gain);
}

bool MixerBackend::available() { return true; }

}  // namespace talmire::audio
