// Replays the item fuzzer's seeds and every input it ever found failing: each must read or give
// an error, and applying what was read must keep the bag within its rules.
#include <filesystem>

#include <gtest/gtest.h>

#include "game/FuzzReplay.h"
#include "fuzz/GameItemsInput.h"

namespace talmire::game {
namespace {

TEST(FuzzInputs, ItemResults) {
    const int replayed = testing::replayKeptInputs(
        "game_items_fuzz", [](std::string_view bytes, const std::filesystem::path& file) {
            feedItemsInput(bytes, testing::expectHolds(file));
        });
    EXPECT_GT(replayed, 0);
}

}  // namespace
}  // namespace talmire::game
