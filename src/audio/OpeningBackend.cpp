/*
 * Opens the device through the given function on an async thread and, until that returns, answers
 * every call as silent while keeping loaded sounds and the master gain. device() polls the future
 * without waiting; the first call that finds it ready runs takeOver, which makes the backend on
 * the main thread, falls back to a NullBackend, loads the kept sounds, applies the gain and
 * publishes the pointer for canDecode. The sound ids it hands out are its own and are mapped to
 * the device's; play ids pass through unchanged.
 */
#include "audio/OpeningBackend.h"

#include <chrono>
#include <exception>
#include <string>
#include <system_error>
#include <utility>

#include <SDL.h>

#include "audio/NullBackend.h"
#include "core/Log.h"

namespace talmire::audio {

OpeningBackend::OpeningBackend(Open open) {
    try {
        opening = std::async(std::launch::async, [open] {
            BackendMaker make = open();
            // SDL keeps per-thread data (its error text) that it frees only for threads it made.
            SDL_TLSCleanup();
            return make;
        });
    } catch (const std::system_error&) {
        // No thread to be had: the device is opened here, and the caller waits for it.
        takeOver(open());
    }
}

OpeningBackend::~OpeningBackend() {
    // Nothing pending: either the open ran inline or its result was already taken.
    if (!opening.valid()) return;
    // A device that opened but was never taken over is closed by its backend, so it is made now.
    opening.wait();
    device();
}

AudioBackend* OpeningBackend::device() {
    if (owned) return owned.get();
    // wait_for with zero only polls, so a slow open never blocks a frame; once get() has run,
    // owned is set and the early return above applies.
    if (!opening.valid() || opening.wait_for(std::chrono::seconds(0)) != std::future_status::ready) return nullptr;
    BackendMaker make;
    try {
        make = opening.get();
    } catch (const std::exception& error) {
        // An exception from the open leaves make empty, so takeOver installs a NullBackend.
        core::log(core::kWarn, std::string("audio disabled: ") + error.what());
    }
    takeOver(std::move(make));
    return owned.get();
}

void OpeningBackend::takeOver(BackendMaker make) {
    owned = make ? make() : nullptr;
    if (!owned) owned = std::make_unique<NullBackend>();
    // Each kept sound stores the device's id, which is 0 when it cannot be decoded.
    for (auto& [id, bytes] : waitingSounds) deviceSoundIds[id] = owned->loadSound(bytes);
    waitingSounds.clear();
    if (masterGain) owned->setMasterGain(*masterGain);
    // The release pairs with the acquire in canDecode, so other threads see a fully built backend.
    ready.store(owned.get(), std::memory_order_release);
}

int OpeningBackend::loadSound(std::string_view bytes) {
    const int id = ++nextSoundId;
    if (AudioBackend* out = device()) {
        const int deviceId = out->loadSound(bytes);
        // The own id is used up even when the device refuses the bytes.
        if (deviceId == 0) return 0;
        deviceSoundIds[id] = deviceId;
    } else {
        waitingSounds.emplace(id, std::string(bytes));
    }
    return id;
}

bool OpeningBackend::canDecode(std::string_view bytes) {
    AudioBackend* out = ready.load(std::memory_order_acquire);
    // While the device is opening, every sound is reported as decodable.
    return out == nullptr || out->canDecode(bytes);
}

int OpeningBackend::playSound(int soundId, float gain, bool loop) {
    AudioBackend* out = device();
    if (out == nullptr) return 0;
    const auto it = deviceSoundIds.find(soundId);
    // Kept sounds that failed to decode map to 0 and never play.
    return it == deviceSoundIds.end() || it->second == 0 ? 0 : out->playSound(it->second, gain, loop);
}

StreamResult OpeningBackend::playStream(const std::filesystem::path& path, float gain) {
    AudioBackend* out = device();
    return out != nullptr ? out->playStream(path, gain) : StreamResult{0, StreamStatus::CannotStart};
}

void OpeningBackend::setGain(int id, float gain) {
    if (AudioBackend* out = device()) out->setGain(id, gain);
}

void OpeningBackend::setLooping(int id, bool loop) {
    if (AudioBackend* out = device()) out->setLooping(id, loop);
}

bool OpeningBackend::isPlaying(int id) {
    AudioBackend* out = device();
    return out != nullptr && out->isPlaying(id);
}

void OpeningBackend::stop(int id) {
    if (AudioBackend* out = device()) out->stop(id);
}

void OpeningBackend::fadeOut(int id, int ms) {
    if (AudioBackend* out = device()) out->fadeOut(id, ms);
}

void OpeningBackend::setMasterGain(float gain) {
    masterGain = gain;
    if (AudioBackend* out = device()) out->setMasterGain(gain);
}

bool OpeningBackend::available() {
    AudioBackend* out = device();
    return out != nullptr && out->available();
}

}  // namespace talmire::audio
