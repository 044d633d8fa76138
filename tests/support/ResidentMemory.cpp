/*
 * Reports the process's memory in bytes, from the sanitizer allocator's count under
 * AddressSanitizer and otherwise from resident pages.
 */
#include "support/ResidentMemory.h"

#include <unistd.h>

#include <fstream>

#if defined(__has_feature)
#if __has_feature(address_sanitizer)
#define TALMIRE_HELD_BY_SANITIZER 1
#endif
#endif
#if defined(__SANITIZE_ADDRESS__)
#define TALMIRE_HELD_BY_SANITIZER 1
#endif
#if TALMIRE_HELD_BY_SANITIZER
#include <sanitizer/allocator_interface.h>
#endif

std::int64_t talmire::testsupport::residentBytes() {
#if TALMIRE_HELD_BY_SANITIZER
    return static_cast<std::int64_t>(__sanitizer_get_current_allocated_bytes());
#else
    std::ifstream statm("/proc/self/statm");
    long long size = 0, resident = 0;
    // The second field of statm is resident pages; 2000 pages of 4096 bytes give 8,192,000.
    statm >> size >> resident;
    return resident * sysconf(_SC_PAGESIZE);
#endif
}
