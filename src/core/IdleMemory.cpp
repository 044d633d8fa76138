/*
 * Keeps the one process-wide release hook in an atomic pointer, so it can be set while threads
 * call it; until set, calls do nothing.
 */
#include "core/IdleMemory.h"

#include <atomic>

namespace talmire::core {

namespace {

constinit std::atomic<IdleMemoryRelease> idleRelease = nullptr;

}  // namespace

IdleMemoryRelease setIdleMemoryRelease(IdleMemoryRelease release) {
    return idleRelease.exchange(release, std::memory_order_acq_rel);
}

void releaseIdleMemory(IdleRelease how) {
    if (const IdleMemoryRelease release = idleRelease.load(std::memory_order_acquire)) release(how);
}

}  // namespace talmire::core
