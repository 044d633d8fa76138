// Replays the world fuzzer's seeds and every input it ever found failing: each result applies with
// a code, counts as malformed exactly when it reports so, and the world still ticks.
#include <filesystem>

#include <gtest/gtest.h>

#include "game/FuzzReplay.h"
#include "game/WorldTestSupport.h"
#include "fuzz/GameWorldInput.h"

namespace talmire::game {
namespace {

TEST(WorldFuzzInputs, ReplayKeptInputs) {
    int applied = 0;
    ::testing::internal::CaptureStderr();
    testing::replayKeptInputs("game_world_fuzz", [&](std::string_view bytes, const std::filesystem::path& file) {
        const auto input = splitWorldInput(bytes);
        if (!input) return;
        testing::BootstrappedWorld fixture;
        feedWorldInput(fixture.world, *input, testing::expectHolds(file));
        ++applied;
    });
    ::testing::internal::GetCapturedStderr();
    EXPECT_GE(applied, 93);
}

}  // namespace
}  // namespace talmire::game
