// Any text into the update feed reader: an offered release must name a safe package at an
// allowed address, with a version that compares.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "windows/UpdateFeed.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const auto release = talmire::windows::parseUpdateFeed(
        std::string_view(reinterpret_cast<const char*>(data), size), "https://play.talmire.example/downloads/linux/");
    if (!release || !*release) return 0;
    const auto& offered = **release;
    if (!talmire::windows::isPackageFileName(offered.fileName) || offered.sha256.size() != 64 ||
        !talmire::windows::checkUpdateAddress(offered.url) || !talmire::windows::parseVersion(offered.version))
        std::abort();
    return 0;
}
