#pragma once

#include <malloc.h>
#include <unistd.h>

#include <cstdint>
#include <fstream>

#if defined(__has_feature)
#if __has_feature(address_sanitizer)
#define TALMIRE_SUPPORT_UNDER_ASAN 1
#endif
#endif
#if defined(__SANITIZE_ADDRESS__)
#define TALMIRE_SUPPORT_UNDER_ASAN 1
#endif
#ifdef TALMIRE_SUPPORT_UNDER_ASAN
#include <sanitizer/allocator_interface.h>
#endif

namespace talmire::testsupport {

// Resident memory of this process in bytes, after returning what the allocator can; under
// AddressSanitizer, whose quarantine keeps freed blocks resident for a while, the bytes the
// program holds.
inline std::int64_t residentBytes() {
#ifdef TALMIRE_SUPPORT_UNDER_ASAN
    return static_cast<std::int64_t>(__sanitizer_get_current_allocated_bytes());
#else
    malloc_trim(0);
    std::ifstream statm("/proc/self/statm");
    long long size = 0, resident = 0;
    statm >> size >> resident;
    return resident * sysconf(_SC_PAGESIZE);
#endif
}

}  // namespace talmire::testsupport
