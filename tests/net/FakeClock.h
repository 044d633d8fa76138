#pragma once

#include <cstdint>

#include "core/Clock.h"

namespace talmire::net::testing {

// A clock that moves only when the test says so.
class FakeClock final : public core::Clock {
public:
    std::int64_t now() const override { return time; }
    void advance(std::int64_t ms) { time += ms; }
    void set(std::int64_t ms) { time = ms; }

private:
    std::int64_t time = 1'000'000;
};

}  // namespace talmire::net::testing
