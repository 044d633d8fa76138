// Any bytes into the readers of the big game-server payloads (see GameReadersInput.h).
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "GameReadersInput.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    talmire::game::feedReadersInput(std::string_view(reinterpret_cast<const char*>(data), size));
    return 0;
}
