#pragma once

#include <chrono>
#include <functional>

namespace talmire::testsupport {

// How long any test waits for something that must happen before calling it a failure: far past
// what the busiest machine needs, so that a wait that ends as soon as its condition holds costs a
// passing run nothing and a failure means it never came. TALMIRE_TEST_PATIENCE_SCALE (a positive
// number, 1 when unset) multiplies it, for a machine slower still or for quicker failures while
// debugging.
std::chrono::milliseconds patience();

// Calls `step` and pauses `pause`, over and over, until `done` holds; false once the patience has
// run out.
bool waitUntil(const std::function<bool()>& done, const std::function<void()>& step = {},
               std::chrono::milliseconds pause = std::chrono::milliseconds(5));

// Calls `step` (at least once) and pauses `pause`, over and over, for `span` of real time: a
// window in which to see that something does not happen, or what a peer sends unasked. It gives
// no verdict.
void watchFor(std::chrono::milliseconds span, const std::function<void()>& step = {},
              std::chrono::milliseconds pause = std::chrono::milliseconds(5));

}  // namespace talmire::testsupport
