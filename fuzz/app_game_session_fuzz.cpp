// Server events of every model kind, as values and as JSON text, through the game session's
// routing into the World.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "app/SessionFeed.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    talmire::app::testing::SessionFeed feed;
    talmire::app::testing::feedFuzzInput(feed, std::string_view(reinterpret_cast<const char*>(data), size));
    return 0;
}
