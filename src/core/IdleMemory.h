#pragma once

#include <chrono>

namespace talmire::core {

// A thread that has freed much and goes quiet calls releaseIdleMemory, on itself, so that the
// process's allocator can give back what that thread freed: some allocators give back what lies
// free among a thread's live allocations only when that thread asks. The program's allocator
// policy sets the release once, before any thread calls it; until then, and in libraries' own
// tests without a policy, it does nothing. A release may walk the thread's whole heap, so call
// it after large work, not after each small piece of it. Setting one returns the one it replaces.
//
// Quiet: the thread has just run out of work; what it freed lately may still be kept for the
// allocator's delay. Settled: all the thread freed has waited out kIdleMemoryDelay since, so all
// of it may go, even what lies among allocations the thread still holds; the allocator may then
// start the thread's heap afresh, so ask for it once, at the end of a quiet spell.
enum class IdleRelease { Quiet, Settled };
using IdleMemoryRelease = void (*)(IdleRelease how);
IdleMemoryRelease setIdleMemoryRelease(IdleMemoryRelease release);
void releaseIdleMemory(IdleRelease how);

// How long the allocator keeps what was freed before it may give it back: a burst that the next
// one of much the same size follows within this reuses it without faulting pages in again.
inline constexpr std::chrono::seconds kIdleMemoryDelay{5};

}  // namespace talmire::core
