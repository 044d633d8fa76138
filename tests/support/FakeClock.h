#pragma once

#include <atomic>
#include <cstdint>

#include "core/Clock.h"

namespace talmire::testsupport {

// Time that moves only when a test says so. Safe to read from worker threads while the test
// moves it.
class FakeClock final : public core::Clock {
public:
    explicit FakeClock(std::int64_t startMs = 1'000'000) : time(startMs) {}

    std::int64_t now() const override { return time.load(std::memory_order_acquire); }
    void set(std::int64_t ms) { time.store(ms, std::memory_order_release); }
    void advance(std::int64_t ms) { time.fetch_add(ms, std::memory_order_acq_rel); }

private:
    std::atomic<std::int64_t> time;
};

}  // namespace talmire::testsupport
