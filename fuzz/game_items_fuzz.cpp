// Every item and loot result into the readers and the bag (see GameItemsInput.h); a broken bag
// rule stops the run like a crash.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "GameItemsInput.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    talmire::game::feedItemsInput(std::string_view(reinterpret_cast<const char*>(data), size),
                                  [](bool holds, std::string_view) {
                                      if (!holds) __builtin_trap();
                                  });
    return 0;
}
