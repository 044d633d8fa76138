// Market, merchant and station results into the models and the station store (see
// GameTradeInput.h); a broken model rule stops the run like a crash.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "GameTradeInput.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    talmire::game::feedTradeInput(std::string_view(reinterpret_cast<const char*>(data), size),
                                  [](bool holds, std::string_view) {
                                      if (!holds) __builtin_trap();
                                  });
    return 0;
}
