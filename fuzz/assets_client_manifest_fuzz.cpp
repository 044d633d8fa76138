// Any text into the client manifest reader: every kept entry must be well formed.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "assets/ClientManifest.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const auto manifest =
        talmire::assets::parseClientManifest(std::string_view(reinterpret_cast<const char*>(data), size));
    if (!manifest) return 0;
    for (const auto& [path, file] : manifest->files) {
        if (path.empty() || file.size < 0 || file.sha256.size() != 64) std::abort();
    }
    return 0;
}
