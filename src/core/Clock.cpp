/*
 * Reads the steady clock and the system clock, and truncates each one's time since its epoch to
 * whole milliseconds.
 */
#include "core/Clock.h"

#include <chrono>

namespace talmire::core {

std::int64_t RealClock::now() const {
    using namespace std::chrono;
    return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

std::int64_t WallClock::now() const {
    using namespace std::chrono;
    return duration_cast<milliseconds>(system_clock::now().time_since_epoch()).count();
}

}  // namespace talmire::core
