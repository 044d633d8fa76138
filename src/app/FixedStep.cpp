/*
 * Turns elapsed clock milliseconds into whole fixed steps, carrying the remainder between frames.
 */
#include "app/FixedStep.h"

#include <algorithm>

namespace talmire::app {

FixedStep::FixedStep(const core::Clock& clock, int stepsPerSecond, int maxSteps)
    : clock(&clock), stepsPerSecond(stepsPerSecond), maxSteps(maxSteps), lastMs(clock.now()) {}

int FixedStep::advance() {
    const std::int64_t now = clock->now();
    if (now > lastMs) accumulator += (now - lastMs) * stepsPerSecond;
    lastMs = now;
    // At 30 steps per second, 50 ms adds 1500: one step is owed and 500 carry over.
    const std::int64_t owed = accumulator / 1000;
    accumulator %= 1000;
    return static_cast<int>(std::min<std::int64_t>(owed, maxSteps));
}

}  // namespace talmire::app
