#pragma once

#include <cstdint>
#include <optional>
#include <set>
#include <string>
#include <string_view>

#include "core/Log.h"

namespace talmire::core {

// Warnings a peer can make repeat without end: the first of each kind is written whole, and the
// repeats after it are summed into one line at most once an interval, so a flood costs a line a
// second however fast it comes. One thread only; the owner calls flush now and then (once a
// frame) so that the last repeats are written too.
class RepeatedWarnings {
public:
    // The summary line is `prefix` + the repeats not yet written + `suffix`.
    RepeatedWarnings(std::string prefix, std::string suffix, std::int64_t intervalMs = 1000);

    // Writes the warning `text()` makes when it is the first of `kind`; a repeat is counted
    // instead, without making its text, and the summary written when it is due.
    template <class MakeText>
    void warn(std::string_view kind, std::int64_t now, MakeText&& text) {
        if (!kindsWritten.contains(kind)) {
            kindsWritten.emplace(kind);
            log(kWarn, text());
            return;
        }
        ++unwritten;
        flush(now);
    }
    // Writes the summary of the repeats not yet written, unless one was written less than an
    // interval ago.
    void flush(std::int64_t now);

private:
    std::string prefix;
    std::string suffix;
    std::int64_t intervalMs;
    std::set<std::string, std::less<>> kindsWritten;
    std::int64_t unwritten = 0;
    std::optional<std::int64_t> summaryAt;
};

}  // namespace talmire::core
