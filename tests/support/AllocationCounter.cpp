#include "support/AllocationCounter.h"

#include <atomic>
#include <cstdlib>
#include <new>

#if defined(__has_feature)
#if __has_feature(address_sanitizer)
#define TALMIRE_COUNT_THROUGH_SANITIZER 1
#endif
#endif
#if defined(__SANITIZE_ADDRESS__)
#define TALMIRE_COUNT_THROUGH_SANITIZER 1
#endif

#if TALMIRE_COUNT_THROUGH_SANITIZER
#include <sanitizer/allocator_interface.h>
#endif

namespace {

std::atomic<long> allocationTotal{0};
thread_local std::int64_t threadAllocated = 0;

void countAllocation(std::size_t size) {
    allocationTotal.fetch_add(1, std::memory_order_relaxed);
    threadAllocated += static_cast<std::int64_t>(size);
}

}  // namespace

#if TALMIRE_COUNT_THROUGH_SANITIZER
// The sanitizer's own operator new stays, with its new/delete mismatch checks; its hook sees
// every allocation, malloc's as well as new's.
namespace {

void onMalloc(const volatile void*, std::size_t size) { countAllocation(size); }
void onFree(const volatile void*) {}
[[maybe_unused]] const int kHooked = __sanitizer_install_malloc_and_free_hooks(onMalloc, onFree);

}  // namespace
#else
// Counting replacements of the global allocation functions. GCC 12 mistakes the malloc/free
// pair inside them for a mismatched new/delete.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
void* operator new(std::size_t size) {
    countAllocation(size);
    if (void* p = std::malloc(size ? size : 1)) return p;
    throw std::bad_alloc();
}
void operator delete(void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
#pragma GCC diagnostic pop
#endif

long talmire::testsupport::allocationCount() { return allocationTotal.load(std::memory_order_relaxed); }

std::int64_t talmire::testsupport::threadAllocatedBytes() { return threadAllocated; }
