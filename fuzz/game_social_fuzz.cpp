// Quest, collection, chat, faction and guild results and typed chat lines (see GameSocialInput.h);
// a broken chat rule stops the run like a crash.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "GameSocialInput.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    talmire::game::feedSocialInput(std::string_view(reinterpret_cast<const char*>(data), size),
                                   [](bool holds, std::string_view) {
                                       if (!holds) __builtin_trap();
                                   });
    return 0;
}
