#pragma once

#include <cstdint>

#include "core/Clock.h"

namespace talmire::app {

// Time that moves only when a test says so.
class FakeClock final : public core::Clock {
public:
    std::int64_t now() const override { return ms; }
    void advance(std::int64_t by) { ms += by; }

    std::int64_t ms = 1000;
};

}  // namespace talmire::app
