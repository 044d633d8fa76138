#pragma once

#include <cstdint>

namespace talmire::testsupport {

// Heap allocations made by the whole process so far. Linked only into the programs that list
// AllocationCounter.cpp among their sources, since it replaces the global allocation functions
// (under AddressSanitizer it hooks the sanitizer's allocator instead, which keeps its checks).
long allocationCount();

// Bytes the calling thread has asked the heap for so far, freed or not: what one thread's work
// allocated is the difference of two readings on that thread.
std::int64_t threadAllocatedBytes();

}  // namespace talmire::testsupport
