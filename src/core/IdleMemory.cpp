#include "core/IdleMemory.h"

#include <atomic>

namespace talmire::core {

namespace {

constinit std::atomic<IdleMemoryRelease> idleRelease = nullptr;

}  // namespace

void setIdleMemoryRelease(IdleMemoryRelease release) { idleRelease.store(release, std::memory_order_release); }

void releaseIdleMemory() {
    if (const IdleMemoryRelease release = idleRelease.load(std::memory_order_acquire)) release();
}

}  // namespace talmire::core
