#pragma once
// Replays the inputs kept for a fuzz target (its seeds and every input it ever found failing).

#include <filesystem>
#include <string_view>

#include <gtest/gtest.h>

#include "core/Files.h"

namespace talmire::game::testing {

// Calls replay(bytes, file) for every file kept for the fuzz target and returns how many there were.
template <class Replay>
int replayKeptInputs(std::string_view target, Replay&& replay) {
    const auto folder = std::filesystem::path(TALMIRE_TEST_DATA) / "fuzz" / target;
    int replayed = 0;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
        if (!entry.is_regular_file()) continue;
        const auto bytes = core::readFileBytes(entry.path());
        if (!bytes) {
            ADD_FAILURE() << "cannot read " << entry.path();
            continue;
        }
        ++replayed;
        replay(std::string_view(bytes->data(), bytes->size()), entry.path());
    }
    return replayed;
}

// The check the shared fuzz bodies call for each rule: a test failure naming the rule and the input.
inline auto expectHolds(const std::filesystem::path& file) {
    return [&file](bool holds, std::string_view what) { EXPECT_TRUE(holds) << what << ' ' << file; };
}

}  // namespace talmire::game::testing
