/*
 * Writes the counted repeats as one summary line at most once an interval.
 */
#include "core/RepeatedWarnings.h"

#include <utility>

namespace talmire::core {

RepeatedWarnings::RepeatedWarnings(std::string prefix, std::string suffix, std::int64_t intervalMs)
    : prefix(std::move(prefix)), suffix(std::move(suffix)), intervalMs(intervalMs) {}

void RepeatedWarnings::flush(std::int64_t now) {
    if (unwritten == 0) return;
    // With a 1000 ms interval and a summary at 500, repeats wait for a call at 1500 or later.
    if (summaryAt && now - *summaryAt < intervalMs) return;
    log(kWarn, prefix + std::to_string(unwritten) + suffix);
    unwritten = 0;
    summaryAt = now;
}

}  // namespace talmire::core
