/*
 * Makes no sound: each load gets the next nonzero id, so callers see it as decoded, while every
 * play returns 0 or a CannotStart stream and nothing is ever reported as playing.
 */
#include "audio/NullBackend.h"

namespace talmire::audio {

int NullBackend::loadSound(std::string_view) { return ++nextSoundId; }

bool NullBackend::canDecode(std::string_view) { return true; }

int NullBackend::playSound(int, float, bool) { return 0; }

StreamResult NullBackend::playStream(const std::filesystem::path&, float) { return {0, StreamStatus::CannotStart}; }

void NullBackend::setGain(int, float) {}

void NullBackend::setLooping(int, bool) {}

bool NullBackend::isPlaying(int) { return false; }

void NullBackend::stop(int) {}

void NullBackend::fadeOut(int id, int) { stop(id); }

void NullBackend::setMasterGain(float) {}

bool NullBackend::available() { return false; }

}  // namespace talmire::audio
