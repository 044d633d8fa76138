// Replays the trade fuzzer's seeds and every input it ever found failing through the market,
// merchant and station readers and models: each must read or give an error, never crash, and the
// models must keep their limits.
#include <filesystem>

#include <gtest/gtest.h>

#include "game/FuzzReplay.h"
#include "fuzz/GameTradeInput.h"

namespace talmire::game {
namespace {

TEST(FuzzInputs, TradeResults) {
    const int replayed = testing::replayKeptInputs(
        "game_trade_fuzz", [](std::string_view bytes, const std::filesystem::path& file) {
            feedTradeInput(bytes, testing::expectHolds(file));
        });
    EXPECT_GT(replayed, 0);
}

}  // namespace
}  // namespace talmire::game
