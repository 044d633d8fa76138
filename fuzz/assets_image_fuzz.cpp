// Any bytes into the image decoder: an error or a whole image, never a crash.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "assets/Image.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const auto image = talmire::assets::decodeImage(std::string_view(reinterpret_cast<const char*>(data), size));
    if (image && image->pixels.size() != static_cast<std::size_t>(image->width) * image->height * 4) std::abort();
    return 0;
}
