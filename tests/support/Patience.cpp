#include "support/Patience.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <thread>

namespace talmire::testsupport {
namespace {

constexpr std::chrono::seconds kPatience{180};

// Read once: every wait of a run has the same patience.
std::chrono::milliseconds readPatience() {
    double scale = 1;
    if (const char* text = std::getenv("TALMIRE_TEST_PATIENCE_SCALE"); text && *text) {
        char* end = nullptr;
        const double given = std::strtod(text, &end);
        // A setting that is not a positive number is a mistake in the setting, not a wish for
        // no patience at all; the suite waits as if it were unset.
        if (end && *end == '\0' && std::isfinite(given) && given > 0) scale = given;
    }
    const double ms = std::chrono::duration<double, std::milli>(kPatience).count() * scale;
    // Far beyond any run, and still a span that steady_clock can add to now.
    constexpr double kLongest = 7.0 * 24 * 3600 * 1000;
    return std::chrono::milliseconds(static_cast<std::int64_t>(std::max(1.0, std::min(ms, kLongest))));
}

}  // namespace

std::chrono::milliseconds patience() {
    static const std::chrono::milliseconds span = readPatience();
    return span;
}

bool waitUntil(const std::function<bool()>& done, const std::function<void()>& step,
               std::chrono::milliseconds pause) {
    const auto deadline = std::chrono::steady_clock::now() + patience();
    while (!done()) {
        if (std::chrono::steady_clock::now() >= deadline) return false;
        if (step) step();
        std::this_thread::sleep_for(pause);
    }
    return true;
}

void watchFor(std::chrono::milliseconds span, const std::function<void()>& step, std::chrono::milliseconds pause) {
    const auto end = std::chrono::steady_clock::now() + span;
    do {
        if (step) step();
        std::this_thread::sleep_for(pause);
    } while (std::chrono::steady_clock::now() < end);
}

}  // namespace talmire::testsupport
