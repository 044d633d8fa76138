#pragma once

#include <string>
#include <vector>

namespace talmire::audio::testing {

// Encodes interleaved float samples as an Ogg Vorbis file, for test and benchmark music.
std::string encodeOggVorbis(const std::vector<float>& samples, int channels, int rate);

}  // namespace talmire::audio::testing
