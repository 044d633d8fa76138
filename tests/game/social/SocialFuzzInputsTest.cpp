// Replays the social fuzzer's seeds and every input it ever found failing: each must read or give
// an error, typed lines keep within the message limit, and the chat log within its tab limit.
#include <filesystem>

#include <gtest/gtest.h>

#include "game/FuzzReplay.h"
#include "fuzz/GameSocialInput.h"

namespace talmire::game {
namespace {

TEST(FuzzInputs, SocialResultsAndTypedLines) {
    const int replayed = testing::replayKeptInputs(
        "game_social_fuzz", [](std::string_view bytes, const std::filesystem::path& file) {
            feedSocialInput(bytes, testing::expectHolds(file));
        });
    EXPECT_GT(replayed, 0);
}

}  // namespace
}  // namespace talmire::game
