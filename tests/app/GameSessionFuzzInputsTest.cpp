// Replays the game session fuzzer's seeds and every input it ever found failing: each must pass
// through the routing into the World without harm, and the session keep bootstrapping.
#include <filesystem>

#include <gtest/gtest.h>

#include "SessionFeed.h"
#include "core/Files.h"

namespace talmire::app {
namespace {

TEST(GameSessionFuzzInputs, EveryKeptInputRoutesSafely) {
    const std::filesystem::path dir = std::filesystem::path(TALMIRE_TEST_DATA) / "fuzz" / "app_game_session_fuzz";
    int replayed = 0;
    for (const auto& entry : std::filesystem::directory_iterator(dir)) {
        const auto bytes = core::readFileBytes(entry.path());
        ASSERT_TRUE(bytes) << entry.path();
        testing::SessionFeed feed;
        testing::feedFuzzInput(feed, *bytes);
        EXPECT_NE(feed.session().connection.state(), net::GameConnection::State::Ended) << entry.path();
        ++replayed;
    }
    EXPECT_GE(replayed, 2);
}

// The seed that bootstraps a world: the entry follows once the own character is known.
TEST(GameSessionFuzzInputs, BootstrapSeedEntersTheWorld) {
    const auto bytes = core::readFileBytes(std::filesystem::path(TALMIRE_TEST_DATA) / "fuzz" /
                                           "app_game_session_fuzz" / "bootstrap_and_moves.bin");
    ASSERT_TRUE(bytes);
    testing::SessionFeed feed;
    testing::feedFuzzInput(feed, *bytes);
    auto& game = feed.session();
    EXPECT_EQ(game.connection.state(), net::GameConnection::State::InWorld);
    EXPECT_NE(game.world.myCharacter(), nullptr);
    EXPECT_EQ(game.world.zoneChangeCount, 1);
    EXPECT_EQ(game.world.malformedCount, 0);
}

}  // namespace
}  // namespace talmire::app
