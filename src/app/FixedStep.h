#pragma once

#include <cstdint>

#include "core/Clock.h"

namespace talmire::app {

// Game time in fixed steps, whatever the frame rate. Elapsed time is owed in thousandths of
// a step (milliseconds times steps per second); at most maxSteps run in one frame and whole
// steps beyond that are dropped, so a stall is never caught up.
struct FixedStep {
    const core::Clock* clock = nullptr;
    int stepsPerSecond = 30;
    int maxSteps = 5;
    std::int64_t lastMs = 0;
    std::int64_t accumulator = 0;

    FixedStep(const core::Clock& clock, int stepsPerSecond = 30, int maxSteps = 5);

    // Reads the clock and returns how many steps this frame runs. A clock that stands still
    // or goes backwards adds nothing.
    int advance();
    double stepMs() const { return 1000.0 / stepsPerSecond; }
};

}  // namespace talmire::app
