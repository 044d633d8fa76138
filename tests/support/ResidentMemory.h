#pragma once

#include <cstdint>

namespace talmire::testsupport {

// The memory this process takes, in bytes: its resident pages, which with the shipped allocator
// (it keeps what it frees for reuse until it has lain unused for seconds) is the most it has held
// over the last few seconds; under AddressSanitizer, whose quarantine keeps freed blocks for a
// while, the bytes the program holds.
std::int64_t residentBytes();

}  // namespace talmire::testsupport
