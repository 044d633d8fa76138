// Any bytes into the bounded parse of peer text, checked against nlohmann's parse (CoreJsonInput.h).
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string_view>

#include "CoreJsonInput.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const auto disagreement =
        talmire::core::jsonParseDisagreement(std::string_view(reinterpret_cast<const char*>(data), size));
    if (disagreement) {
        std::fprintf(stderr, "%s\n", disagreement->c_str());
        std::abort();
    }
    return 0;
}
